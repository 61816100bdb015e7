#pragma once

#include "embedder/encodable_value.h"

#include <string>

namespace korvane::embedder {

// The one answer to a method call. Only the first reply counts; later ones are ignored.
class MethodResult {
public:
    virtual ~MethodResult() = default;

    void success(const EncodableValue& value = EncodableValue());
    void error(const std::string& code, const std::string& message = std::string(),
        const EncodableValue& details = EncodableValue());
    void notImplemented();

    bool hasReplied() const { return m_replied; }

protected:
    virtual void successInternal(const EncodableValue& value) = 0;
    virtual void errorInternal(const std::string& code, const std::string& message, const EncodableValue& details) = 0;
    virtual void notImplementedInternal() = 0;

private:
    bool claimReply();

    bool m_replied = false;
};

} // namespace korvane::embedder

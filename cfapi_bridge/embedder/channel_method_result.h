#pragma once

#include "embedder/binary_messenger.h"
#include "embedder/method_result.h"

namespace korvane::embedder {

// Encodes the answer to one incoming call and hands it to the messenger's reply. A call dropped
// without an answer is answered with not-implemented, so the caller is never left waiting.
class ChannelMethodResult : public MethodResult {
public:
    explicit ChannelMethodResult(BinaryReply reply)
        : m_reply(std::move(reply))
    {
    }
    ~ChannelMethodResult() override;

protected:
    void successInternal(const EncodableValue& value) override;
    void errorInternal(const std::string& code, const std::string& message, const EncodableValue& details) override;
    void notImplementedInternal() override;

private:
    BinaryReply m_reply;
};

} // namespace korvane::embedder

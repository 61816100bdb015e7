#pragma once

#include "embedder/binary_messenger.h"
#include "embedder/method_call.h"
#include "embedder/method_reply.h"
#include "embedder/method_result.h"

#include <functional>
#include <memory>
#include <string>

namespace korvane::embedder {

using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;
using MethodReplyHandler = std::function<void(const MethodReply& reply)>;

// A named channel of method calls in the standard method codec over a binary messenger.
class MethodChannel {
public:
    MethodChannel(BinaryMessenger* messenger, std::string name);
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const std::string& name() const { return m_name; }

    // `onReply` (optional) receives the decoded answer; an undecodable answer arrives as the error
    // "MALFORMED_REPLY".
    void invokeMethod(
        const std::string& method, const EncodableValue& arguments, MethodReplyHandler onReply = nullptr) const;
    // Calls that cannot be decoded are answered with the error "MALFORMED_CALL" and never reach
    // the handler. An empty handler removes it.
    void setMethodCallHandler(MethodCallHandler handler);

private:
    BinaryMessenger* m_messenger;
    std::string m_name;
    bool m_handlerSet = false;
};

} // namespace korvane::embedder

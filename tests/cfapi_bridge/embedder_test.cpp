/*
 * Sends method calls between an application channel and a plug-in channel that share one engine
 * and one channel name, and checks the replies that come back. The plug-in is installed through
 * the registrar handle, so calls and answers pass through the C interface on their way. Replies
 * are expected before the sending function returns, which is why the tests read them straight
 * afterwards.
 */
#include "embedder/engine_messenger.h"
#include "embedder/engine_registrar.h"
#include "embedder/method_channel.h"
#include "embedder/plugin_registrar_manager.h"
#include "embedder/standard_method_codec.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvane::embedder;

namespace {

// A plug-in answering "echo" with its arguments, "fail" with an error, dropping "drop" unanswered
// and calling the application back on "ping".
class EchoPlugin : public Plugin {
public:
    EchoPlugin(BinaryMessenger* messenger, bool* destroyed)
        : m_channel(messenger, "test/echo")
        , m_destroyed(destroyed)
    {
        m_channel.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            if (call.method == "echo") {
                result->success(call.arguments);
                result->error("LATE", "ignored"); // only the first answer counts
            } else if (call.method == "fail") {
                result->error("BAD", "message", EncodableValue(std::int32_t(3)));
            } else if (call.method == "ping") {
                // Calls the application before answering, so this call runs inside the one the
                // application is still waiting on.
                m_channel.invokeMethod("pong", call.arguments);
                result->success();
            } else if (call.method != "drop") {
                result->notImplemented();
            }
        });
    }
    ~EchoPlugin() override { *m_destroyed = true; }

private:
    MethodChannel m_channel;
    bool* m_destroyed;
};

// The registrar is declared after the engine it was built on, and so is destroyed before it.
struct Host {
    EngineMessenger engine;
    MethodChannel application { &engine, "test/echo" };
    std::unique_ptr<EngineRegistrar> registrar = std::make_unique<EngineRegistrar>(engine);
    bool destroyed = false;

    Host()
    {
        // Turns the C handle back into the C++ registrar. addPlugin takes ownership, which ties
        // the plug-in's life to that registrar.
        PluginRegistrar* pluginSide = PluginRegistrarManager::instance().getRegistrar(registrar->handle());
        pluginSide->addPlugin(std::make_unique<EchoPlugin>(pluginSide->messenger(), &destroyed));
    }

    MethodReply call(const std::string& method, const EncodableValue& arguments = {})
    {
        MethodReply answer;
        // Stays in place if no reply arrives. The callback writes to a local variable by
        // reference, so it must run before invokeMethod returns.
        answer.errorCode = "NO_REPLY";
        application.invokeMethod(method, arguments, [&answer](const MethodReply& reply) { answer = reply; });
        return answer;
    }
};

} // namespace

class EmbedderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void repliesOfEveryKindCrossTheCBoundary()
    {
        Host host;
        // 1 << 40 does not fit in 32 bits, so the test would notice an integer narrowed on the
        // way.
        const EncodableValue arguments(EncodableMap { { "n", std::int64_t(1) << 40 }, { "x", 0.5 } });
        MethodReply reply = host.call("echo", arguments);
        QCOMPARE(reply.kind, MethodReply::Kind::Success);
        QVERIFY(reply.value == arguments);

        reply = host.call("fail");
        QCOMPARE(reply.kind, MethodReply::Kind::Error);
        QCOMPARE(reply.errorCode, std::string("BAD"));
        QCOMPARE(reply.errorMessage, std::string("message"));
        QVERIFY(reply.errorDetails == EncodableValue(std::int32_t(3)));

        QCOMPARE(host.call("other").kind, MethodReply::Kind::NotImplemented);
        // A result dropped without an answer still answers, as not implemented.
        reply = host.call("drop");
        QCOMPARE(reply.kind, MethodReply::Kind::NotImplemented);
        // Counted after all four kinds of call, including the dropped one: none may leave a
        // response waiting.
        QCOMPARE(host.engine.pendingResponses(), std::size_t(0));
    }

    void malformedCallsAndUnknownChannels()
    {
        Host host;
        MethodReply answer;
        // An int32 type byte with one of its four value bytes, so not even the method name can be
        // read. It goes through the engine directly because a channel would encode a well-formed
        // call.
        const std::uint8_t garbage[] = { 0x03, 0x01 };
        host.engine.send("test/echo", garbage, sizeof garbage, [&answer](const std::uint8_t* data, std::size_t size) {
            answer = *StandardMethodCodec::decodeEnvelope(data, size);
        });
        QCOMPARE(answer.kind, MethodReply::Kind::Error);
        QCOMPARE(answer.errorCode, std::string("MALFORMED_CALL"));

        MethodChannel nobody(&host.engine, "test/nobody");
        MethodReply unanswered;
        unanswered.errorCode = "NO_REPLY";
        nobody.invokeMethod("x", {}, [&unanswered](const MethodReply& reply) { unanswered = reply; });
        QCOMPARE(unanswered.kind, MethodReply::Kind::NotImplemented);
    }

    void pluginCallsReachTheApplication()
    {
        Host host;
        std::vector<MethodCall> received;
        host.application.setMethodCallHandler(
            [&received](const MethodCall& call, std::unique_ptr<MethodResult> result) {
                received.push_back(call);
                result->success();
            });
        // Success shows that the plug-in went on to answer ping after its nested pong call had
        // been handled.
        QCOMPARE(host.call("ping", "hello").kind, MethodReply::Kind::Success);
        QCOMPARE(received.size(), std::size_t(1));
        QCOMPARE(received[0].method, std::string("pong"));
        QVERIFY(received[0].arguments == EncodableValue("hello"));
    }

    void destroyingTheRegistrarDestroysItsPlugins()
    {
        Host host;
        // Checked first so that the later negative result proves a removal rather than a handler
        // that was never there.
        QVERIFY(host.engine.pluginHandles("test/echo"));
        // Only the registrar goes; the engine and the application's channel live on, so the last
        // call still gets a reply.
        host.registrar.reset();
        QVERIFY(host.destroyed);
        // The plug-in's channel let go of its handler as it went.
        QVERIFY(!host.engine.pluginHandles("test/echo"));
        QCOMPARE(host.call("echo").kind, MethodReply::Kind::NotImplemented);
    }
};

KORVANE_TEST(EmbedderTest)
#include "embedder_test.moc"

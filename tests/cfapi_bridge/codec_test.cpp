/*
 * Pins down the byte format of the standard message and method codecs by comparing encoded output
 * with literal hex, then decoding it back. Table-driven slots take their rows from the slot of the
 * same name ending in _data. Other slots feed damaged, truncated or very deeply nested input and
 * expect a refusal. The helpers convert between hex and bytes, build nested lists and check where
 * doubles land in a message.
 */
#include "embedder/standard_message_codec.h"
#include "embedder/standard_method_codec.h"
#include "support/test_registry.h"

#include <QTest>
#include <bit>
#include <cstring>

using namespace korvane::embedder;

// Lets EncodableValue be a QTest column type and be read by QFETCH. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(korvane::embedder::EncodableValue)

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the test strings
// do no harm.
std::vector<std::uint8_t> fromHex(const char* hex)
{
    const QByteArray bytes = QByteArray::fromHex(QByteArray(hex));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Gives lower-case digits with one space between bytes; expected strings must be written the same
// way to compare equal.
QByteArray toHex(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())).toHex(' ');
}

// Every float64 in `encoded` that holds `number` must start on a multiple of 8 counted from the
// start of the message, with only zero padding between its type byte and its value.
void verifyDoublesAligned(const std::vector<std::uint8_t>& encoded, double number, int expectedCount)
{
    std::uint8_t pattern[8];
    const auto bits = std::bit_cast<std::uint64_t>(number);
    // Lays the number out least significant byte first whatever the host's byte order, so 1.0
    // becomes 00 00 00 00 00 00 f0 3f.
    for (int i = 0; i < 8; ++i)
        pattern[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    int found = 0;
    // Adding 8 to the index, rather than subtracting it from the size, keeps the unsigned
    // arithmetic from wrapping on messages shorter than 8 bytes.
    for (std::size_t at = 0; at + 8 <= encoded.size(); ++at) {
        if (std::memcmp(encoded.data() + at, pattern, 8) != 0)
            continue;
        ++found;
        QCOMPARE(at % 8, std::size_t(0));
        // Steps back over the zero padding to the first non-zero byte, which must be the float64
        // type byte. With that byte at offset 6 the value starts at 8 after one byte of padding.
        std::size_t typeAt = at - 1;
        while (encoded[typeAt] == 0)
            --typeAt;
        QCOMPARE(encoded[typeAt], std::uint8_t(StandardMessageCodec::Float64));
        // One type byte and at most seven bytes of padding make 8 the largest distance.
        QVERIFY(at - typeAt <= 8);
    }
    // Without the count, a message in which the number was never found would pass.
    QCOMPARE(found, expectedCount);
}

// Wraps the value in depth lists: depth 1 gives [inner], depth 3 gives [[[inner]]]. The last list
// is added by the return, so the loop runs depth - 1 times.
EncodableList nested(EncodableValue inner, int depth)
{
    for (int i = 1; i < depth; ++i)
        inner = EncodableList { inner };
    return EncodableList { inner };
}

} // namespace

// Q_OBJECT inside a .cpp file is why the generated .moc file is included at the end.
class StandardCodecTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodesEveryKind_data()
    {
        QTest::addColumn<EncodableValue>("value");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("null") << EncodableValue() << QByteArray("00");
        QTest::newRow("true") << EncodableValue(true) << QByteArray("01");
        QTest::newRow("false") << EncodableValue(false) << QByteArray("02");
        QTest::newRow("int32") << EncodableValue(std::int32_t(0x12345678)) << QByteArray("03 78 56 34 12");
        QTest::newRow("negative int32") << EncodableValue(std::int32_t(-2)) << QByteArray("03 fe ff ff ff");
        QTest::newRow("int64") << EncodableValue(std::int64_t(0x0102030405060708))
                               << QByteArray("04 08 07 06 05 04 03 02 01");
        // The type byte sits at offset 0, so seven zero bytes follow and the value begins at
        // offset 8.
        QTest::newRow("float64") << EncodableValue(1.0)
                                 << QByteArray("06 00 00 00 00 00 00 00 00 00 00 00 00 00 f0 3f");
        // The size counts UTF-8 bytes, not characters: h takes one and the accented letter two,
        // hence 03.
        QTest::newRow("string") << EncodableValue("h\xc3\xa9") << QByteArray("07 03 68 c3 a9");
        QTest::newRow("empty string") << EncodableValue("") << QByteArray("07 00");
        QTest::newRow("bytes") << EncodableValue(std::vector<std::uint8_t> { 1, 2, 255 })
                               << QByteArray("08 03 01 02 ff");
        QTest::newRow("list") << EncodableValue(EncodableList { std::int32_t(1), "a" })
                              << QByteArray("0c 02 03 01 00 00 00 07 01 61");
        // The integer key is written first although it is listed second: output follows the map's
        // key order, not the order of insertion.
        QTest::newRow("map") << EncodableValue(EncodableMap { { "k", EncodableValue() }, { std::int32_t(7), false } })
                             << QByteArray("0d 02 03 07 00 00 00 02 07 01 6b 00");
    }

    void encodesEveryKind()
    {
        QFETCH(EncodableValue, value);
        QFETCH(QByteArray, hex);
        const auto encoded = StandardMessageCodec::encode(value);
        QCOMPARE(toHex(encoded), hex);
        std::string error;
        const auto decoded = StandardMessageCodec::decode(encoded.data(), encoded.size(), &error);
        QVERIFY2(decoded.has_value(), error.c_str());
        QVERIFY(*decoded == value);
    }

    // Depth adds two bytes per list and the prefix one byte per character, so the rows move the
    // doubles through different offsets and padding lengths.
    void alignsNestedDoublesFromTheMessageStart_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("prefix");
        for (int depth : { 1, 2, 3, 7, 9 }) {
            for (int prefix : { 0, 1, 5 })
                QTest::addRow("depth %d, prefix %d", depth, prefix) << depth << prefix;
        }
    }

    // The same value lands at different offsets inside a value, a call and an envelope; every
    // double is aligned to the message, not to the value that holds it.
    void alignsNestedDoublesFromTheMessageStart()
    {
        QFETCH(int, depth);
        QFETCH(int, prefix);
        // None of the eight bytes of this number is zero, so padding cannot be mistaken for part
        // of it.
        const double number = 3.141592653589793;
        EncodableList holder { std::string(static_cast<std::size_t>(prefix), 'x'), nested(number, depth),
            EncodableMap { { "d", number } } };
        const EncodableValue value(holder);

        // At depth 1 with no prefix the first float64 type byte is at offset 6 and its value at 8.
        // The call puts three bytes (07 01 6d) in front, giving 9 and 16; the envelope puts one,
        // giving 7 and 8 with no padding.
        const auto asValue = StandardMessageCodec::encode(value);
        // Two doubles are expected: one in the nested list, one in the map.
        verifyDoublesAligned(asValue, number, 2);
        const auto asCall = StandardMethodCodec::encodeMethodCall(MethodCall { "m", value });
        verifyDoublesAligned(asCall, number, 2);
        const auto asEnvelope = StandardMethodCodec::encodeSuccessEnvelope(value);
        verifyDoublesAligned(asEnvelope, number, 2);

        QVERIFY(*StandardMessageCodec::decode(asValue.data(), asValue.size()) == value);
        QVERIFY(StandardMethodCodec::decodeMethodCall(asCall.data(), asCall.size())->arguments == value);
        QVERIFY(StandardMethodCodec::decodeEnvelope(asEnvelope.data(), asEnvelope.size())->value == value);
    }

    // Sizes up to 253 fit in one byte. From 254 to 65535 the byte fe precedes a 16-bit size, and
    // from 65536 the byte ff precedes a 32-bit one, both low byte first.
    void encodesSizesAtTheirBoundaries_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("sizeHex");
        QTest::newRow("253") << 253 << QByteArray("fd");
        QTest::newRow("254") << 254 << QByteArray("fe fe 00");
        QTest::newRow("65535") << 65535 << QByteArray("fe ff ff");
        QTest::newRow("65536") << 65536 << QByteArray("ff 00 00 01 00");
    }

    void encodesSizesAtTheirBoundaries()
    {
        QFETCH(int, size);
        QFETCH(QByteArray, sizeHex);
        const auto count = static_cast<std::size_t>(size);
        // Parentheses matter here: they ask for count copies, where braces could build a container
        // holding the two arguments as elements.
        const std::vector<EncodableValue> values {
            EncodableValue(std::string(count, 'a')),
            EncodableValue(std::vector<std::uint8_t>(count, 7)),
            EncodableValue(EncodableList(count, EncodableValue())),
        };
        for (const auto& value : values) {
            const auto encoded = StandardMessageCodec::encode(value);
            // Skips the type byte and takes as many bytes as sizeHex describes. A hex string of n
            // bytes has 3n - 1 characters, so "fe fe 00" with 8 gives (8 + 1) / 3 = 3.
            const QByteArray head
                = toHex(std::vector<std::uint8_t>(encoded.begin() + 1, encoded.begin() + 1 + (sizeHex.size() + 1) / 3));
            QCOMPARE(head, sizeHex);
            QVERIFY(*StandardMessageCodec::decode(encoded.data(), encoded.size()) == value);
        }
        // A map's size counts entries, not bytes.
        EncodableMap map;
        // Distinct integer keys give the map exactly size entries; equal keys would collapse into
        // one.
        for (int i = 0; i < size; ++i)
            map.emplace(std::int32_t(i), EncodableValue());
        const auto encoded = StandardMessageCodec::encode(map);
        QCOMPARE(encoded[0], std::uint8_t(StandardMessageCodec::Map));
        QVERIFY(*StandardMessageCodec::decode(encoded.data(), encoded.size()) == EncodableValue(map));
    }

    void methodCallsAndEnvelopes()
    {
        const MethodCall call { "setPlaceholder", EncodableMap { { "size", std::int64_t(5) } } };
        // A call is its name as a string value followed directly by the arguments value. Here 07
        // 0e announces a 14-byte name, and 0d 01 a map with one entry.
        const auto encoded = StandardMethodCodec::encodeMethodCall(call);
        QCOMPARE(toHex(encoded),
            QByteArray("07 0e 73 65 74 50 6c 61 63 65 68 6f 6c 64 65 72 0d 01 07 04 73 69 7a 65 "
                       "04 05 00 00 00 00 00 00 00"));
        QVERIFY(*StandardMethodCodec::decodeMethodCall(encoded.data(), encoded.size()) == call);

        // An error envelope is the byte 01 followed by three values: code, message and details.
        // Null details still take their own 00.
        const auto error = StandardMethodCodec::encodeErrorEnvelope("CODE", "msg", EncodableValue());
        QCOMPARE(toHex(error), QByteArray("01 07 04 43 4f 44 45 07 03 6d 73 67 00"));
        const auto reply = StandardMethodCodec::decodeEnvelope(error.data(), error.size());
        QVERIFY(reply);
        QCOMPARE(reply->kind, MethodReply::Kind::Error);
        QCOMPARE(reply->errorCode, std::string("CODE"));
        QCOMPARE(reply->errorMessage, std::string("msg"));

        // A null message is accepted and read as an empty string.
        const auto nullMessage = fromHex("01 07 01 43 00 00");
        QCOMPARE(
            StandardMethodCodec::decodeEnvelope(nullMessage.data(), nullMessage.size())->errorMessage, std::string());
        // A reply of zero length is valid and means not implemented, whereas the value and call
        // decoders refuse empty input.
        QCOMPARE(StandardMethodCodec::decodeEnvelope(nullptr, 0)->kind, MethodReply::Kind::NotImplemented);
    }

    // Each row but the empty ones breaks one rule, and the decoder column selects which entry
    // point must refuse it.
    void rejectsMalformedInput_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<int>("decoder"); // 0 value, 1 method call, 2 envelope
        QTest::newRow("empty value") << QByteArray("") << 0;
        QTest::newRow("truncated int32") << QByteArray("03 78 56") << 0;
        QTest::newRow("truncated int64") << QByteArray("04 01 02 03 04 05 06 07") << 0;
        QTest::newRow("float64 without padding") << QByteArray("06 00 00") << 0;
        // Seven bytes of padding bring the value to offset 8, where only three of its eight bytes
        // are left.
        QTest::newRow("float64 cut in its value") << QByteArray("06 00 00 00 00 00 00 00 00 00 f0") << 0;
        QTest::newRow("short string") << QByteArray("07 05 61 62") << 0;
        QTest::newRow("truncated 16-bit size") << QByteArray("07 fe 01") << 0;
        QTest::newRow("truncated 32-bit size") << QByteArray("08 ff 00 00 01") << 0;
        // The size claims 4294967295 bytes while one remains.
        QTest::newRow("huge byte array") << QByteArray("08 ff ff ff ff ff 00") << 0;
        QTest::newRow("huge list") << QByteArray("0c ff ff ff ff ff 00 00") << 0;
        QTest::newRow("list missing an element") << QByteArray("0c 02 00") << 0;
        QTest::newRow("map missing a value") << QByteArray("0d 01 00") << 0;
        QTest::newRow("unsupported type 5") << QByteArray("05 00") << 0;
        QTest::newRow("unsupported type 9") << QByteArray("09 00") << 0;
        QTest::newRow("unknown type") << QByteArray("ee") << 0;
        QTest::newRow("trailing bytes") << QByteArray("00 00") << 0;
        // A whole int32 and a null argument follow each other correctly; only the kind of the name
        // is wrong.
        QTest::newRow("call name not a string") << QByteArray("03 01 00 00 00 00") << 1;
        QTest::newRow("call without arguments") << QByteArray("07 01 6d") << 1;
        QTest::newRow("call with trailing bytes") << QByteArray("07 01 6d 00 00") << 1;
        QTest::newRow("empty call") << QByteArray("") << 1;
        QTest::newRow("unknown envelope") << QByteArray("02 00") << 2;
        QTest::newRow("success without value") << QByteArray("00") << 2;
        QTest::newRow("error code not a string") << QByteArray("01 00 00 00") << 2;
        // The message may be a string or null; 01 is the boolean true.
        QTest::newRow("error message of the wrong kind") << QByteArray("01 07 01 43 01 00") << 2;
        QTest::newRow("error without details") << QByteArray("01 07 01 43 00") << 2;
        QTest::newRow("envelope with trailing bytes") << QByteArray("00 00 00") << 2;
    }

    void rejectsMalformedInput()
    {
        QFETCH(QByteArray, hex);
        QFETCH(int, decoder);
        const auto bytes = fromHex(hex.constData());
        std::string error;
        bool decoded = true;
        if (decoder == 0)
            decoded = StandardMessageCodec::decode(bytes.data(), bytes.size(), &error).has_value();
        else if (decoder == 1)
            decoded = StandardMethodCodec::decodeMethodCall(bytes.data(), bytes.size(), &error).has_value();
        else
            decoded = StandardMethodCodec::decodeEnvelope(bytes.data(), bytes.size(), &error).has_value();
        QVERIFY(!decoded);
        // A refusal must also explain itself through the error parameter.
        QVERIFY(!error.empty());
    }

    // Each prefix lives in a buffer of exactly its length, so a read past the end is caught.
    void rejectsEveryTruncationOfAMessage()
    {
        // The 300-byte array needs a 16-bit size and the 70000-byte string a 32-bit one, so cuts
        // fall inside both long forms.
        const EncodableValue value(EncodableMap { { "path", "C:\\racine\\f.txt" }, { "offset", std::int64_t(4096) },
            { "list", EncodableList { 2.5, std::vector<std::uint8_t>(300, 1), std::string(70000, 'z') } } });
        const auto call = StandardMethodCodec::encodeMethodCall(MethodCall { "transferData", value });
        // Tries each length up to 400, which takes in both long size fields, then moves on in
        // steps of 997 through the rest of a message of more than 70000 bytes.
        for (std::size_t length = 0; length < call.size(); length += (length < 400 ? 1 : 997)) {
            std::vector<std::uint8_t> prefix(call.begin(), call.begin() + static_cast<std::ptrdiff_t>(length));
            QVERIFY(!StandardMethodCodec::decodeMethodCall(prefix.data(), prefix.size()));
        }
        // The whole message decodes, which shows that the refusals above came from the cut.
        QVERIFY(StandardMethodCodec::decodeMethodCall(call.data(), call.size()));
    }

    void refusesNestingBeyondTheLimit()
    {
        // Builds 100000 one-element lists, each inside the previous one, around a null. A decoder
        // that recursed without a limit could run out of stack here.
        std::vector<std::uint8_t> deep;
        for (int i = 0; i < 100000; ++i) {
            deep.push_back(StandardMessageCodec::List);
            deep.push_back(1);
        }
        deep.push_back(StandardMessageCodec::Null);
        std::string error;
        QVERIFY(!StandardMessageCodec::decode(deep.data(), deep.size(), &error));
        QCOMPARE(error, std::string("nesting too deep"));

        // The limit is inclusive: exactly kMaxDepth lists must still decode.
        const auto allowed = StandardMessageCodec::encode(nested(EncodableValue(), StandardMessageCodec::kMaxDepth));
        QVERIFY(StandardMessageCodec::decode(allowed.data(), allowed.size()));
    }

    void mapKeysOfEveryKindAreOrdered()
    {
        // NaN is neither less than, greater than nor equal to itself under the usual operators, so
        // it works as a map key only if the values define their own total order.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        EncodableMap map { { nan, 1 }, { 0.0, 2 }, { -0.0, 3 }, { EncodableList { 1 }, 4 },
            { EncodableMap { { 1, 2 } }, 5 }, { std::vector<std::uint8_t> { 1 }, 6 } };
        // Six entries means that 0.0 and -0.0 count as different keys.
        QCOMPARE(map.size(), std::size_t(6));
        QVERIFY(map.count(nan) == 1);
        const auto encoded = StandardMessageCodec::encode(map);
        // The NaN key must compare equal to its decoded copy for this to hold.
        QVERIFY(*StandardMessageCodec::decode(encoded.data(), encoded.size()) == EncodableValue(map));
    }
};

KORVANE_TEST(StandardCodecTest)
#include "codec_test.moc"

/*
 * Checks a whole mapping file as strict JSON in one forward pass, without building a tree. A
 * cursor moves over the caller's bytes: the top-level loop hands "mappings" to its own routine,
 * which decodes each path and id and passes them to the visitor, and keeps the other members as
 * raw text. A routine that returns false may leave the cursor anywhere, so a failure is passed
 * straight up and ends the read. The gathering overload at the end is a visitor that collects the
 * pairs in a vector.
 */
#include "core/local_sync/mapping_file_reader.h"

#include <QLatin1StringView>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace korvane {

namespace {

// Deeper than any file the mirror writes; a deeper one is taken as broken rather than let
// run down the stack.
constexpr int kMaxJsonDepth = 512;

// Good for one read, since the cursor is never put back. It keeps pointers into the text and a
// reference to the visitor, so both must outlive it.
class MappingJsonReader {
public:
    MappingJsonReader(QByteArrayView text, const MappingFileVisitor& visitor)
        : m_at(text.data())
        , m_end(text.data() + text.size())
        , m_visitor(visitor)
    {
    }

    std::optional<MappingFileOutline> read();

private:
    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }
    // Skips white space first, so callers need not do so before a punctuation mark. On a mismatch
    // the space stays consumed but the other byte does not, which lets a caller try something else
    // there.
    bool take(char expected)
    {
        skipSpace();
        if (m_at < m_end && *m_at == expected) {
            ++m_at;
            return true;
        }
        return false;
    }
    // With a null target the string is checked just as strictly but not decoded.
    bool readString(QString* decoded);
    void skipPlainBytes();
    bool readEscape(QByteArray& utf8);
    bool readHex4(char32_t& value);
    bool skipUtf8Sequence();
    bool skipValue(int depth);
    bool skipNumber();
    bool tinyNumber(const char* start, const char* exponent) const;
    bool skipLiteral(const char* word);
    bool readMappings();

    // Stays between the start of the text and m_end; the text need not end in a zero byte, so each
    // read is preceded by a length check.
    const char* m_at;
    const char* const m_end;
    const MappingFileVisitor& m_visitor;
    // Each path and id is decoded into these, whose room is kept from one to the next.
    QString m_path;
    QString m_itemId;
};

// Past the bytes that need no second look, eight at a time: neither a quote, a backslash,
// a control character nor a byte outside ASCII.
void MappingJsonReader::skipPlainBytes()
{
    constexpr std::uint64_t ones = 0x0101'0101'0101'0101ULL;
    constexpr std::uint64_t highs = 0x8080'8080'8080'8080ULL;
    // Sets the top bit of a byte that is zero: 0x00 - 0x01 borrows to 0xFF, and ~0x00 keeps its
    // top bit. The borrow can also mark the byte above, but only when a real zero lies below it,
    // so a non-zero result is still right as a yes or no.
    const auto hasZero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    while (m_end - m_at >= 8) {
        std::uint64_t bytes;
        // Copied rather than cast, because the cursor may stand at an unaligned address.
        std::memcpy(&bytes, m_at, sizeof bytes);
        // The XOR turns a wanted character into zero for hasZero. The third term marks bytes under
        // 0x20 by the same borrow, the last one bytes from 0x80 up.
        const std::uint64_t special = hasZero(bytes ^ (ones * '"')) | hasZero(bytes ^ (ones * '\\'))
            | ((bytes - ones * 0x20) & ~bytes & highs) | (bytes & highs);
        // The cursor stays at the start of the block, not at the byte found; readString steps up
        // to it one byte at a time.
        if (special)
            return;
        m_at += 8;
    }
}

// At the byte after the opening quote; leaves m_at after the closing one.
bool MappingJsonReader::readString(QString* decoded)
{
    const char* const start = m_at;
    bool ascii = true;
    // Filled only once an escape is met: the text before it, then each piece decoded.
    QByteArray utf8;
    bool escaped = false;
    const char* piece = start;
    while (m_at < m_end) {
        skipPlainBytes();
        // The text ended before a closing quote, so the string is refused below.
        if (m_at >= m_end)
            break;
        const auto byte = static_cast<unsigned char>(*m_at);
        if (byte == '"') {
            if (decoded) {
                if (escaped) {
                    *decoded = QString::fromUtf8(utf8.append(piece, m_at - piece));
                } else if (ascii) {
                    // Widened where the last text was: no allocation once there is room.
                    decoded->resize(m_at - start);
                    // QChar is 16 bits wide, and an ASCII byte has the same value as its UTF-16
                    // unit, so widening each byte is the whole conversion.
                    char16_t* out = reinterpret_cast<char16_t*>(decoded->data());
                    for (const char* in = start; in < m_at; ++in)
                        *out++ = char16_t(static_cast<unsigned char>(*in));
                } else {
                    *decoded = QString::fromUtf8(start, m_at - start);
                }
            }
            ++m_at;
            return true;
        }
        // JSON allows control characters in a string only as escapes.
        if (byte < 0x20)
            return false;
        if (byte == '\\') {
            if (decoded) {
                // Saves the run before the backslash. For a\nb this appends "a", readEscape
                // appends the line feed, piece moves to "b", and the closing quote appends that
                // last run.
                utf8.append(piece, m_at - piece);
                escaped = true;
            }
            ++m_at;
            // Called even when nothing is decoded, since a bad escape must still fail the file;
            // what it appends is then left unread.
            if (!readEscape(utf8))
                return false;
            piece = m_at;
            continue;
        }
        if (byte >= 0x80) {
            ascii = false;
            if (!skipUtf8Sequence())
                return false;
            continue;
        }
        ++m_at;
    }
    return false;
}

bool MappingJsonReader::readHex4(char32_t& value)
{
    if (m_end - m_at < 4)
        return false;
    // Each digit shifts the value by four bits: "00e9" goes 0, 0, 0xE, 0xE9.
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = *m_at++;
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= char32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            value |= char32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value |= char32_t(c - 'A' + 10);
        else
            return false;
    }
    return true;
}

// At the byte after the backslash.
bool MappingJsonReader::readEscape(QByteArray& utf8)
{
    if (m_at >= m_end)
        return false;
    const char kind = *m_at++;
    char plain = 0;
    switch (kind) {
    case '"':
    case '\\':
    case '/':
        plain = kind;
        break;
    case 'b':
        plain = '\b';
        break;
    case 'f':
        plain = '\f';
        break;
    case 'n':
        plain = '\n';
        break;
    case 'r':
        plain = '\r';
        break;
    case 't':
        plain = '\t';
        break;
    case 'u': {
        char32_t code = 0;
        if (!readHex4(code))
            return false;
        // A low surrogate met first has no high one before it and names no character.
        if (code >= 0xDC00 && code <= 0xDFFF)
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            // A high surrogate stands only with the low one that follows it.
            char32_t low = 0;
            if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u')
                return false;
            m_at += 2;
            if (!readHex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            // Joins the two ten-bit halves: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        char encoded[4];
        int length = 0;
        // Written as UTF-8 so that it joins the raw pieces around it before one final conversion.
        // U+00E9 takes two bytes: 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
        if (code < 0x80) {
            encoded[length++] = char(code);
        } else if (code < 0x800) {
            encoded[length++] = char(0xC0 | (code >> 6));
            encoded[length++] = char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            encoded[length++] = char(0xE0 | (code >> 12));
            encoded[length++] = char(0x80 | ((code >> 6) & 0x3F));
            encoded[length++] = char(0x80 | (code & 0x3F));
        } else {
            encoded[length++] = char(0xF0 | (code >> 18));
            encoded[length++] = char(0x80 | ((code >> 12) & 0x3F));
            encoded[length++] = char(0x80 | ((code >> 6) & 0x3F));
            encoded[length++] = char(0x80 | (code & 0x3F));
        }
        utf8.append(encoded, length);
        return true;
    }
    default:
        return false;
    }
    utf8.append(plain);
    return true;
}

// The well-formed sequences of RFC 3629, nothing else: no overlong form, no surrogate,
// nothing past U+10FFFF.
bool MappingJsonReader::skipUtf8Sequence()
{
    const auto at = [this](int i) { return static_cast<unsigned char>(m_at[i]); };
    const auto within = [](unsigned char byte, unsigned char low, unsigned char high) {
        return byte >= low && byte <= high;
    };
    const unsigned char lead = at(0);
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0xC0 and 0xC1 could start only overlong forms, and 0x80 to 0xBF are continuation
    // bytes, so neither group has a branch.
    if (within(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (within(lead, 0xE0, 0xEF)) {
        length = 3;
        // The limits on the second byte do the finer checks: after 0xE0 a floor of 0xA0 bars
        // overlong forms, and after 0xED a ceiling of 0x9F bars surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (within(lead, 0xF0, 0xF4)) {
        length = 4;
        // In the same way 0xF0 needs at least 0x90 to avoid an overlong form, and 0xF4 at most
        // 0x8F to stay within U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return false;
    }
    // The length is tested first, as the second byte may lie past the end.
    if (m_end - m_at < length || !within(at(1), low, high))
        return false;
    for (int i = 2; i < length; ++i) {
        if (!within(at(i), 0x80, 0xBF))
            return false;
    }
    m_at += length;
    return true;
}

bool MappingJsonReader::skipLiteral(const char* word)
{
    const auto length = std::ptrdiff_t(std::strlen(word));
    // Looks no further than the word itself: in "truex" the "x" is left for the caller, which
    // finds no comma or closing bracket there and fails.
    if (m_end - m_at < length || std::memcmp(m_at, word, std::size_t(length)) != 0)
        return false;
    m_at += length;
    return true;
}

bool MappingJsonReader::skipNumber()
{
    const char* const start = m_at;
    const auto digits = [this] {
        const char* from = m_at;
        while (m_at < m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
        return m_at - from;
    };
    if (m_at < m_end && *m_at == '-')
        ++m_at;
    // A leading zero stands alone: for "01" the cursor stops at "1", which the caller then
    // refuses.
    if (m_at < m_end && *m_at == '0')
        ++m_at;
    else if (digits() == 0)
        return false;
    bool integral = true;
    if (m_at < m_end && *m_at == '.') {
        ++m_at;
        integral = false;
        if (digits() == 0)
            return false;
    }
    const char* exponent = nullptr;
    if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
        ++m_at;
        integral = false;
        if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
            ++m_at;
        exponent = m_at;
        if (digits() == 0)
            return false;
    }
    // An integer of 64 bits at most is kept as one; anything else is read as a double,
    // and one too large for a double is refused, as the JSON library refuses it.
    if (integral && m_at - start <= 19)
        return true;
    double value = 0;
    // The grammar is already checked, so this conversion settles just the range.
    const std::from_chars_result parsed = std::from_chars(start, m_at, value);
    // The same error code covers too large and too small, hence the second look by tinyNumber.
    if (parsed.ec != std::errc::result_out_of_range)
        return parsed.ec == std::errc();
    return tinyNumber(start, exponent);
}

// Whether an out-of-range number is too small for a double (it then reads as zero, which
// stands) rather than too large: by the place of its first significant digit.
bool MappingJsonReader::tinyNumber(const char* start, const char* exponent) const
{
    // The place is the power of ten of the first non-zero digit. In 0.0012e-400 it is -3 before
    // the exponent and -403 after, so the number is tiny; 1e400 gives 400 and is refused.
    const char* at = start + (*start == '-' ? 1 : 0);
    long long place = 0;
    bool seen = false;
    bool fraction = false;
    for (; at < m_at && *at != 'e' && *at != 'E'; ++at) {
        if (*at == '.') {
            fraction = true;
            continue;
        }
        if (!seen && *at == '0') {
            if (fraction)
                --place;
            continue;
        }
        if (!seen) {
            seen = true;
            if (fraction)
                --place;
            continue;
        }
        if (!fraction)
            ++place;
    }
    if (exponent) {
        // exponent points at its first digit, so the byte before it is either the sign or the "e".
        const bool negative = exponent[-1] == '-';
        long long power = 0;
        // Stopping at a million keeps a very long exponent from overflowing; its exact size no
        // longer matters by then.
        for (const char* digit = exponent; digit < m_at && power < 1'000'000; ++digit)
            power = power * 10 + (*digit - '0');
        place += negative ? -power : power;
    }
    return place < 0;
}

bool MappingJsonReader::skipValue(int depth)
{
    skipSpace();
    // A top-level member's value has depth 1 and each nesting adds one, so depth 512 still passes
    // and 513 fails.
    if (m_at >= m_end || depth > kMaxJsonDepth)
        return false;
    switch (*m_at) {
    case '"':
        ++m_at;
        return readString(nullptr);
    case '{':
        ++m_at;
        // The empty object is settled here, so that after a comma a quote is required and {"a":1,}
        // fails.
        if (take('}'))
            return true;
        do {
            if (!take('"') || !readString(nullptr) || !take(':') || !skipValue(depth + 1))
                return false;
        } while (take(','));
        return take('}');
    case '[':
        ++m_at;
        // Likewise for arrays: after a comma a "]" is no value, and skipNumber refuses it.
        if (take(']'))
            return true;
        do {
            if (!skipValue(depth + 1))
                return false;
        } while (take(','));
        return take(']');
    case 't':
        return skipLiteral("true");
    case 'f':
        return skipLiteral("false");
    case 'n':
        return skipLiteral("null");
    default:
        // Any other first byte must begin a number; skipNumber fails on one that does not.
        return skipNumber();
    }
}

// At the byte after the object's opening brace.
bool MappingJsonReader::readMappings()
{
    if (take('}'))
        return true;
    do {
        if (!take('"') || !readString(&m_path) || !take(':'))
            return false;
        skipSpace();
        // An entry whose value is not a string is checked but not reported, and does not fail the
        // file.
        if (m_at < m_end && *m_at == '"') {
            ++m_at;
            if (!readString(&m_itemId))
                return false;
            // Called before the rest of the text is checked, so a visitor may have received
            // entries from a file that is refused in the end. Unlike restart, this callback is not
            // tested first and must be set.
            m_visitor.mapping(m_path, m_itemId);
        } else if (!skipValue(2)) {
            return false;
        }
    } while (take(','));
    return take('}');
}

std::optional<MappingFileOutline> MappingJsonReader::read()
{
    if (m_end - m_at >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0)
        m_at += 3;
    if (!take('{'))
        return std::nullopt;
    MappingFileOutline text;
    bool mappingsSeen = false;
    if (!take('}')) {
        do {
            QString name;
            if (!take('"') || !readString(&name) || !take(':'))
                return std::nullopt;
            // Compared after decoding, so a name spelled with escapes matches too.
            if (name == QLatin1StringView("mappings")) {
                if (mappingsSeen && m_visitor.restart)
                    m_visitor.restart();
                mappingsSeen = true;
                // If no brace follows, nothing but space is consumed, and skipValue can still read
                // the value from its start.
                text.mappingsObject = take('{');
                if (text.mappingsObject ? !readMappings() : !skipValue(1))
                    return std::nullopt;
                // In a do-while this goes to the condition, so the comma after the member is still
                // taken.
                continue;
            }
            // Moves to the value first, so that the stored text carries no leading space.
            skipSpace();
            const char* const start = m_at;
            if (!skipValue(1))
                return std::nullopt;
            // A deep copy, so the outline does not depend on the caller's bytes; insert replaces
            // the value of an earlier member of that name.
            text.members.insert(name, QByteArray(start, m_at - start));
        } while (take(','));
        if (!take('}'))
            return std::nullopt;
    }
    skipSpace();
    // Anything but white space after the top-level object makes the text invalid.
    if (m_at != m_end)
        return std::nullopt;
    return text;
}

} // namespace

std::optional<MappingFileOutline> readMappingFile(QByteArrayView bytes, const MappingFileVisitor& visitor)
{
    MappingJsonReader reader(bytes, visitor);
    return reader.read();
}

std::optional<MappingFileText> readMappingFile(QByteArrayView bytes)
{
    std::vector<std::pair<QString, QString>> mappings;
    const MappingFileVisitor gather {
        .mapping = [&mappings](QStringView path, QStringView itemId) { mappings.emplace_back(path.toString(), itemId.toString()); },
        .restart = [&mappings] { mappings.clear(); },
    };
    std::optional<MappingFileOutline> outline = readMappingFile(bytes, gather);
    if (!outline)
        return std::nullopt;
    MappingFileText text;
    text.members = std::move(outline->members);
    // An empty object gives an empty list, while a missing member or one of another kind leaves
    // this unset.
    if (outline->mappingsObject)
        text.mappings = std::move(mappings);
    return text;
}

} // namespace korvane

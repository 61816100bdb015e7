#include "core/common/file_name_bytes.h"

#include <QChar>

#include <algorithm>

namespace korvane {

namespace {

constexpr qsizetype kMaxKeptExtension = 16;

qsizetype utf8Length(char32_t codePoint)
{
    if (codePoint < 0x80)
        return 1;
    if (codePoint < 0x800)
        return 2;
    if (codePoint < 0x10000)
        return 3;
    return 4;
}

QString withoutTrailingDotsAndBlanks(QString name)
{
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
    return name;
}

constexpr qsizetype kMaxShownCharacters = 1000;
constexpr int kMaxMarksPerBase = 3;
constexpr qsizetype kBreakRun = 12;
constexpr qsizetype kLongWord = 24;
constexpr qsizetype kMaxQuotedCharacters = 80;

bool isLineBreakOrTab(char32_t u)
{
    return u == 0x09 || u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028
        || u == 0x2029;
}

// Format characters that show nothing yet change what is shown, or hide text: marks of
// direction, zero-width spaces and joiners of words, the byte order mark, soft hyphens,
// and the fillers of Hangul that draw as blanks of a letter's width. The joiners of
// emoji sequences and of Persian and Indic scripts (U+200C, U+200D) and the tags of
// subdivision flags (U+E0020..U+E007F) stay: they only join.
bool isHiddenFormat(char32_t u)
{
    if (u == 0x200C || u == 0x200D || (u >= 0xE0020 && u <= 0xE007F))
        return false;
    if (u == 0x115F || u == 0x1160 || u == 0x3164 || u == 0xFFA0 || u == 0x034F)
        return true;
    return QChar::category(u) == QChar::Other_Format;
}

bool isMark(char32_t u)
{
    const QChar::Category category = QChar::category(u);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
        || category == QChar::Mark_SpacingCombining;
}

void appendCodePoint(QString& out, char32_t u)
{
    if (QChar::requiresSurrogates(u)) {
        out.append(QChar(QChar::highSurrogate(u)));
        out.append(QChar(QChar::lowSurrogate(u)));
    } else {
        out.append(QChar(char16_t(u)));
    }
}

// `text` within `maxLength` code units: as it is, or its start and its end (where the
// extension is) around "…". Neither part splits a pair of surrogates or leaves a mark
// without its base.
QString cutInTheMiddle(const QString& text, qsizetype maxLength)
{
    if (text.size() <= maxLength)
        return text;
    qsizetype head = maxLength * 5 / 8;
    const qsizetype tail = maxLength - head - 1;
    while (head > 0 && (text.at(head).isLowSurrogate() || isMark(text.at(head).unicode())))
        --head;
    qsizetype tailStart = text.size() - tail;
    while (tailStart < text.size() && (text.at(tailStart).isLowSurrogate() || isMark(text.at(tailStart).unicode())))
        ++tailStart;
    return text.left(head) + QChar(0x2026) + text.mid(tailStart);
}

} // namespace

bool isControlOrBidiControl(char32_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

namespace {

// Most names need nothing done. They are handed back as they are, shared rather than
// copied, since list models ask for them at every paint. Below U+0300 the only characters
// the rule touches are the controls, the soft hyphen and the no-break space (a blank).
bool shownAsItIs(const QString& name)
{
    if (name.size() > kMaxShownCharacters)
        return false;
    bool blank = true;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0xA0) || u == 0xAD || u >= 0x300)
            return false;
        blank = blank && u == u' ';
    }
    return !blank;
}

} // namespace

namespace {

// The display rule, for a name (one line: breaks and tabs become blanks) or for a longer
// text (its lines kept, a CR LF pair counting as one break).
QString shownText(const QString& name, bool keepLines)
{
    QString shown;
    shown.reserve(name.size());
    int marks = 0;
    bool base = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t u = name.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            u = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            u = 0xFFFD;
        }
        if (isHiddenFormat(u) && !isLineBreakOrTab(u))
            continue;
        if (isLineBreakOrTab(u)) {
            const bool lineBreak = u != 0x09;
            if (keepLines && u == 0x0D && i + 1 < name.size() && name.at(i + 1) == QLatin1Char('\n'))
                continue;
            u = keepLines && lineBreak ? QLatin1Char('\n').unicode() : QLatin1Char(' ').unicode();
        } else if (isControlOrBidiControl(u)) {
            // What is left of the controls is no direction control (dropped above, being
            // format characters) but a character that has no picture: it shows as one.
            u = 0xFFFD;
        }
        if (isMark(u)) {
            if (!base) {
                shown.append(QChar(0x25CC));
                base = true;
                marks = 0;
            }
            if (marks == kMaxMarksPerBase)
                continue;
            ++marks;
        } else {
            base = !QChar::isSpace(u);
            marks = 0;
        }
        appendCodePoint(shown, u);
    }
    return shown;
}

// Characters a name may hold that show nothing, or show otherwise than they are, in an
// edit field: direction controls and marks, hidden format characters, controls and
// line breaks.
bool isHiddenInAField(char32_t u)
{
    return isControlOrBidiControl(u) || isLineBreakOrTab(u) || isHiddenFormat(u);
}

} // namespace

QString displayName(const QString& name)
{
    if (shownAsItIs(name))
        return name;
    QString shown = shownText(name, false);
    if (!shown.isEmpty() && shown.trimmed().isEmpty()) {
        for (QChar& c : shown)
            c = QChar(0x2423);
    }
    return cutInTheMiddle(shown, kMaxShownCharacters);
}

QString displayText(const QString& text)
{
    bool asItIs = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != 0x0A) || (u >= 0x7F && u <= 0x9F) || u == 0xAD || u >= 0x300) {
            asItIs = false;
            break;
        }
    }
    return asItIs ? text : shownText(text, true);
}

QString editableName(const QString& name)
{
    QString shown;
    shown.reserve(name.size());
    int marks = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t u = name.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            u = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        // A pile of marks makes the line so tall that a field draws none of it.
        if (isMark(u)) {
            if (++marks > kMaxMarksPerBase)
                continue;
        } else {
            marks = 0;
        }
        appendCodePoint(shown, isHiddenInAField(u) ? char32_t(kHiddenCharacterMark) : u);
    }
    return shown;
}

QString nameFromEdit(const QString& realName, const QString& edited)
{
    const QString shown = editableName(realName);
    if (edited.trimmed() == shown.trimmed())
        return realName;
    // The marks stand for characters the field showed in place of hidden ones; a new
    // name keeps none of them, nor any hidden character typed or pasted.
    QString typed;
    typed.reserve(edited.size());
    for (qsizetype i = 0; i < edited.size(); ++i) {
        char32_t u = edited.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < edited.size() && edited.at(i + 1).isLowSurrogate()) {
            u = QChar::surrogateToUcs4(edited.at(i), edited.at(i + 1));
            ++i;
        }
        if (isHiddenInAField(u) || u == kHiddenCharacterMark)
            continue;
        appendCodePoint(typed, u);
    }
    return typed;
}

namespace {

QString withBreakOpportunities(const QString& shown);

} // namespace

QString displayNameWrapping(const QString& name)
{
    return withBreakOpportunities(displayName(name));
}

QString quotedName(const QString& name)
{
    return withBreakOpportunities(cutInTheMiddle(displayName(name), kMaxQuotedCharacters));
}

namespace {

QString withBreakOpportunities(const QString& shown)
{
    QString wrapped;
    wrapped.reserve(shown.size() + shown.size() / kBreakRun);
    qsizetype i = 0;
    while (i < shown.size()) {
        qsizetype end = i;
        while (end < shown.size() && !shown.at(end).isSpace())
            ++end;
        // A word of ordinary length wraps whole; a longer one may break every few
        // characters, never between the halves of a pair nor before a mark.
        const bool longWord = end - i > kLongWord;
        qsizetype run = 0;
        for (; i < end; ++i) {
            wrapped.append(shown.at(i));
            ++run;
            const bool keepsTogether = shown.at(i).isHighSurrogate()
                || (i + 1 < end && (shown.at(i + 1).isLowSurrogate() || isMark(shown.at(i + 1).unicode())));
            if (longWord && run >= kBreakRun && !keepsTogether && i + 1 < end) {
                wrapped.append(QChar(0x200B));
                run = 0;
            }
        }
        while (i < shown.size() && shown.at(i).isSpace())
            wrapped.append(shown.at(i++));
    }
    return wrapped;
}

} // namespace

QString leftUtf8Bytes(const QString& text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        // A lone surrogate is written as U+FFFD, three bytes.
        const qsizetype length = pair ? 4 : utf8Length(c.isSurrogate() ? 0xFFFD : c.unicode());
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

QString fileNameWithinUtf8Bytes(const QString& name, qsizetype maxBytes)
{
    if (name.toUtf8().size() <= maxBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype extensionLength = dot > 0 ? name.size() - dot : 0;
    if (extensionLength > 1 && extensionLength <= kMaxKeptExtension) {
        const QString extension = name.mid(dot);
        const QString stem
            = withoutTrailingDotsAndBlanks(leftUtf8Bytes(name.left(dot), maxBytes - extension.toUtf8().size()));
        if (!stem.isEmpty())
            return stem + extension;
    }
    return withoutTrailingDotsAndBlanks(leftUtf8Bytes(name, maxBytes));
}

} // namespace korvane

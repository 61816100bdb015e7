#pragma once

#include <QString>

namespace korvane {

// File systems bound a name in bytes (255 on Linux and macOS), not in characters: 120
// characters of Chinese or Japanese take 360 bytes of UTF-8. A name from outside is cut
// to a budget of UTF-8 bytes, never splitting a character encoded on two code units.

// The longest beginning of `text` whose UTF-8 form holds at most `maxBytes` bytes.
QString leftUtf8Bytes(const QString& text, qsizetype maxBytes);

// `name` within `maxBytes` bytes of UTF-8: as it is when it fits; else its stem is cut
// and an extension of up to 16 characters after the last dot is kept, so that the file
// still opens with the same program; else the whole name is cut. Trailing dots and
// blanks left by a cut are dropped.
QString fileNameWithinUtf8Bytes(const QString& name, qsizetype maxBytes);

// A control character (C0, DEL, C1) or a bidirectional embedding, override or isolate
// (U+202A..U+202E, U+2066..U+2069). The latter let a name show another extension than
// the one it has: "photo\u202Egpj.exe" reads "photoexe.jpg". A name written to disk
// keeps none of them.
bool isControlOrBidiControl(char32_t codePoint);

// Names and texts from the service or from other users, as they may be shown (never
// sent back: the item keeps its real name). Bidirectional controls and marks and other
// invisible format characters are dropped; line breaks and tabs become spaces, other
// control characters U+FFFD; a combining mark with nothing to sit on gets a dotted circle
// and a base keeps at most a few marks, so that no stack of them covers other lines; a
// name made only of blanks shows each as U+2423; beyond 1000 characters its middle gives
// way to "…". A name shown so reads as the characters it holds, in their order.
QString displayName(const QString& name);

// displayName(), where a word of more than 24 characters gets a break opportunity
// (U+200B) after every 12 of them, for tooltips and wrapped texts: a long name then wraps within its window (or the
// screen) instead of widening it past its edge or being clipped.
QString displayNameWrapping(const QString& name);

// A name quoted in a sentence (a confirmation, a snackbar) as displayNameWrapping()
// shows it, cut in its middle with "…" beyond 80 characters: its start and its
// extension stay in sight, and the sentence stays within its window.
QString quotedName(const QString& name);

// A longer text from the service or from other users (a description, a comment, a
// message) as it may be shown: the rule of displayName(), its lines kept (a CR LF pair
// or a line separator is one break), tabs as blanks, nothing cut.
QString displayText(const QString& text);

// What an edit field shows in place of a character it would hide or draw otherwise.
inline constexpr char16_t kHiddenCharacterMark = 0xFFFD;

// A name as an edit field holding it shows it: each direction control or mark, hidden
// format character, control or line break becomes kHiddenCharacterMark, so that the
// name reads in the order of its characters while it is edited; a base keeps at most a
// few combining marks, as displayName() shows it.
QString editableName(const QString& name);

// The name to send for what the user left in a field opened on editableName(realName):
// the real name when the text (trimmed) was not changed; otherwise the text without the
// marks standing for hidden characters and without any hidden character typed or
// pasted (a field may also turn those into marks as they come: editableName()).
QString nameFromEdit(const QString& realName, const QString& edited);

} // namespace korvane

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

} // namespace korvane

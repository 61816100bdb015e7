#pragma once

#include <QString>

namespace korvane {

// The one rule for a file this device writes under a name that came from the service or
// from another user, outside the mirrored sync folder (which has its own): downloads and
// cached copies, selection archives, saved versions, public link files. The result is
// always one harmless segment of the folder it is written in:
// - only the last component is kept ("../x", "a/b", "/etc/x" and "..\\x" name their
//   last part), so nothing climbs out or goes down into another folder;
// - controls (NUL, line breaks, DEL, C1), bidirectional embeddings, overrides and
//   isolates, and unpaired surrogates are dropped;
// - the characters Windows refuses (<>:"|?*) become "_";
// - blanks around it and trailing dots go (Windows drops them, "..." would be nothing);
// - a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, before its first dot, in
//   any case) gets a leading "_";
// - it is composed (NFC) and cut to `maxBytes` bytes of UTF-8, keeping a short extension;
// - what is left empty, "." or ".." gives `fallback`.
//
//   localFileName("../../etc/passwd", 240, "fichier.bin") == "passwd"
//   localFileName("con.txt", 240, "fichier.bin") == "_con.txt"
//   localFileName("..", 240, "fichier.bin") == "fichier.bin"
QString localFileName(const QString& name, qsizetype maxBytes, const QString& fallback);

} // namespace korvane

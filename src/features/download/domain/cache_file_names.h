#pragma once

#include <QString>

namespace korvane {

// Where one item's download lies in the cache folder.
struct CachePaths {
    QString finalPath;
    QString partialPath; // finalPath + ".part", while the download is written
};

// Names of the files of the download cache: "<item segment>__<safe name>". The item id
// and the name come from the service, so both are reduced to one harmless segment:
// no separator, no "." or "..", nothing a Windows file name refuses, bounded length,
// and two different items never share a file.
class CacheFileNames {
public:
    static constexpr int kMaxNameLength = 120;
    // What the segment (at most 65 bytes), "__" and ".part" leave of the 255 bytes a
    // file name may hold.
    static constexpr int kMaxNameBytes = 180;
    static constexpr int kMaxPlainIdLength = 64;
    static inline const QString kUnnamed = QStringLiteral("unnamed_file");
    static inline const QString kPartialSuffix = QStringLiteral(".part");

    CacheFileNames() = delete;

    // The id itself when it is made of lower-case letters, digits and '-' only (at most
    // 64 of them); otherwise "_" and the SHA-256 of its UTF-8 bytes in hexadecimal. Plain
    // segments never hold '_' and hashed ones start with it, so no two ids meet and the
    // "__" after the segment is never ambiguous; upper case is hashed because Windows
    // folders ignore letter case.
    static QString itemSegment(const QString& itemId);
    // The name by the rule of every name written here (localFileName: its last component,
    // no control or direction character, "_" for what Windows refuses), cut to
    // kMaxNameLength characters and kMaxNameBytes bytes of UTF-8 (keeping a short
    // extension); "unnamed_file" when nothing is left.
    static QString safeName(const QString& fileName);
    // The item's paths in the folder. Throws DownloadStateError in the event that the
    // result would not lie directly in the folder.
    static CachePaths pathsFor(const QString& cacheDir, const QString& itemId, const QString& fileName);
};

} // namespace korvane

/*
 * Computes a file's SHA-256 away from the caller's thread. sha256Hex() runs hashFileContent() on a
 * pool limited to one thread, awaits its future, then returns the digest or throws the failure
 * text as a DownloadFileError in the awaiting coroutine.
 */
#include "features/download/application/file_hasher.h"

#include "features/download/domain/download_errors.h"

#include <QCoroFuture>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <openssl/evp.h>
#include <variant>

namespace korvane {

namespace {

// Memory use stays at one block whatever the file's size: with full reads, 2.5 MiB takes three,
// and a fourth returns 0.
constexpr qint64 kHashBlockBytes = 1024 * 1024;

// Either the digest or the reason there is none: exceptions do not cross the thread.
using HashOutcome = std::variant<QString, std::string>;

HashOutcome hashFileContent(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::string("Lecture impossible du fichier telecharge: ") + file.errorString().toStdString();
    // The deleter frees the context on each of the early returns below.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::string("SHA-256 indisponible");
    QByteArray block(kHashBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(block.data(), block.size());
        // A negative count is a read error, not the end: taking it for the end would yield the
        // digest of a truncated content.
        if (read < 0)
            return std::string("Lecture impossible du fichier telecharge: ") + file.errorString().toStdString();
        // An empty file stops here at once and gets the digest of zero bytes, not an error.
        if (read == 0)
            break;
        if (EVP_DigestUpdate(context.get(), block.constData(), size_t(read)) != 1)
            return std::string("SHA-256 en echec");
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::string("SHA-256 en echec");
    // Only the first length bytes of the buffer are filled: 32 for SHA-256, hence 64 characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

} // namespace

FileHasher::FileHasher()
    : m_thread(std::make_unique<QThreadPool>())
{
    m_thread->setMaxThreadCount(1);
}

FileHasher::~FileHasher()
{
    // Blocks until the running and queued jobs are over, so destruction can take as long as the
    // hashing that remains.
    m_thread->waitForDone();
}

QCoro::Task<QString> FileHasher::sha256Hex(QString path)
{
    QFuture<HashOutcome> hashing = QtConcurrent::run(m_thread.get(), hashFileContent, path);
    const HashOutcome outcome = co_await hashing;
    if (const auto* failure = std::get_if<std::string>(&outcome))
        throw DownloadFileError(*failure);
    co_return std::get<QString>(outcome);
}

} // namespace korvane

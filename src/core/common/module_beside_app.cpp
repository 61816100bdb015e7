/*
 * Resolves one function from a library file on first demand and remembers the outcome, success or
 * failure, until setPath() resets it. One mutex guards path, flag and pointer, and is held during
 * loading, so a second thread waits for the result.
 */
#include "core/common/module_beside_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMutexLocker>

namespace korvane {

ModuleBesideApp::ModuleBesideApp(QString fileName, const char* entrySymbol, QString what, Category category)
    : m_fileName(std::move(fileName))
    , m_entrySymbol(entrySymbol)
    , m_what(std::move(what))
    , m_category(category)
{
}

QFunctionPointer ModuleBesideApp::entry()
{
    QMutexLocker lock(&m_mutex);
    if (m_tried)
        return m_entry;
    // Set before the attempt, so a failure is remembered too: later calls return null without
    // retrying or logging again.
    m_tried = true;
    QString path = m_path;
    if (path.isEmpty() && QCoreApplication::instance())
        path = QDir(QCoreApplication::applicationDirPath()).filePath(m_fileName);
    // A relative path is refused because QLibrary would hand a bare name to the system's library
    // search.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || !QFileInfo::exists(path)) {
        qCWarning(m_category) << qPrintable(m_what + QStringLiteral(" module missing:")) << path;
        return nullptr;
    }
    // Destroying a QLibrary does not unload the library, so the resolved pointer outlives this
    // local.
    QLibrary library(path);
    if (!library.load()) {
        qCWarning(m_category) << qPrintable(m_what + QStringLiteral(" module not loaded:")) << library.errorString();
        return nullptr;
    }
    m_entry = library.resolve(m_entrySymbol);
    if (!m_entry)
        qCWarning(m_category) << qPrintable(m_what + QStringLiteral(" module has no entry point"));
    return m_entry;
}

void ModuleBesideApp::setPath(const QString& absolutePath)
{
    QMutexLocker lock(&m_mutex);
    m_path = absolutePath;
    m_tried = false;
    m_entry = nullptr;
}

} // namespace korvane

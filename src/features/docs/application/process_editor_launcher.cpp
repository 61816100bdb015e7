#include "features/docs/application/process_editor_launcher.h"

#include "features/docs/application/editor_process_protocol.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace korvane {

namespace {

Q_LOGGING_CATEGORY(lcDocsEditorProcess, "korvane.docs.editor")

// What the process said of its window, line by line.
struct EditorProcessReports {
    QByteArray pending;
    bool shown = false;
    bool active = false;

    void take(const QByteArray& bytes)
    {
        pending.append(bytes);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end + 1);
            pending.remove(0, end + 1);
            if (line == kEditorWindowShownLine)
                shown = true;
            else if (line == kEditorWindowActiveLine)
                active = true;
            else if (line == kEditorWindowInactiveLine)
                active = false;
        }
        // Nothing longer is expected; what is not a line of the protocol is not kept.
        if (pending.size() > 64)
            pending.clear();
    }
};

class EditorProcessHandle final : public DesktopEditorHandle {
public:
    EditorProcessHandle(QProcess* process, std::chrono::milliseconds grace, std::shared_ptr<EditorProcessReports> reports)
        : m_process(process)
        , m_grace(grace)
        , m_reports(std::move(reports))
    {
    }

    bool isActive() const override
    {
        return m_process && m_process->state() != QProcess::NotRunning && m_reports->active;
    }

    void close() override
    {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return;
        m_process->write(kEditorWindowCloseLine);
        m_process->closeWriteChannel();
        QTimer::singleShot(m_grace, m_process.data(), [process = m_process] {
            if (process && process->state() != QProcess::NotRunning)
                process->kill();
        });
    }

private:
    QPointer<QProcess> m_process;
    std::chrono::milliseconds m_grace;
    std::shared_ptr<EditorProcessReports> m_reports;
};

} // namespace

ProcessEditorLauncher::ProcessEditorLauncher(QString programPath, QSet<QString> allowedEditorDomains)
    : m_programPath(std::move(programPath))
    , m_allowedEditorDomains(std::move(allowedEditorDomains))
{
}

bool ProcessEditorLauncher::isSupported() const
{
    const QFileInfo program(m_programPath);
    return !m_programPath.isEmpty() && program.isAbsolute() && program.isFile() && program.isExecutable();
}

std::unique_ptr<DesktopEditorHandle> ProcessEditorLauncher::open(
    std::function<void(EditorWindowEnd)> onEnded, const QString& title, const QUrl& url)
{
    if (!isSupported())
        return nullptr;
    // Owned by no one but itself: it goes once the window has ended, whoever held its
    // handle. Started without waiting for it, which would hold up the UI thread: a program
    // that cannot start ends as a window that never showed, which the caller opens in the
    // browser instead.
    auto* process = new QProcess;
    process->setProgram(m_programPath);
    process->setArguments({});
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto reported = std::make_shared<bool>(false);
    const auto report = [reported, onEnded = std::move(onEnded)](EditorWindowEnd end) {
        if (*reported)
            return;
        *reported = true;
        if (onEnded)
            onEnded(end);
    };
    // Queued: never from inside open(), before the caller holds the handle.
    QObject::connect(
        process, &QProcess::errorOccurred, process,
        [process, report](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return; // the end comes with finished()
            qCWarning(lcDocsEditorProcess) << "editor window process not started:" << process->errorString();
            process->deleteLater();
            report(EditorWindowEnd::neverShown);
        },
        Qt::QueuedConnection);
    process->start(QIODevice::ReadWrite);
    const QStringList domains(m_allowedEditorDomains.begin(), m_allowedEditorDomains.end());
    // Kept by the process until its input is open, ahead of anything written later.
    process->write(encodeEditorWindowRequest(EditorWindowRequest { title, url, domains }));

    auto reports = std::make_shared<EditorProcessReports>();
    const auto readOutput = [process, reports] { reports->take(process->readAllStandardOutput()); };
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, readOutput);
    QObject::connect(process, &QProcess::finished, process,
        [process, reports, readOutput, report](int exitCode, QProcess::ExitStatus status) {
            readOutput();
            if (!reports->shown)
                qCWarning(lcDocsEditorProcess) << "editor window process ended before its window showed:" << status
                                               << exitCode;
            process->deleteLater();
            report(reports->shown ? EditorWindowEnd::closed : EditorWindowEnd::neverShown);
        });
    return std::make_unique<EditorProcessHandle>(process, closeGrace, reports);
}

} // namespace korvane


// Start-up to the first painted frame and resident memory of korvane_app (showing the
// misconfigured-build screen) against a minimal Qt Widgets window, launched alternately
// in the same run. Both print "first-paint" once their first frame is painted.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <benchmark/benchmark.h>
#include <stdexcept>
#include <string>

namespace {

struct Launch {
    double secondsToFirstPaint = 0;
    double residentMiB = 0;
};

double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

Launch launch(const QString& program)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANE_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForStarted(10000))
        throw std::runtime_error("could not start " + program.toStdString());
    QByteArray out;
    while (!out.contains("first-paint")) {
        if (!process.waitForReadyRead(20000))
            throw std::runtime_error(program.toStdString() + " never reported its first paint");
        out += process.readAllStandardOutput();
    }
    Launch result;
    result.secondsToFirstPaint = timer.nsecsElapsed() / 1e9;
    result.residentMiB = residentMiB(process.processId());
    process.kill();
    process.waitForFinished(10000);
    return result;
}

void BM_StartupToFirstPaint(benchmark::State& state)
{
    const QString app = QStringLiteral(KORVANE_APP_PATH);
    const QString baseline = QStringLiteral(KORVANE_BASELINE_PATH);
    double appSeconds = 0, baselineSeconds = 0, appMiB = 0, baselineMiB = 0;
    for (auto _ : state) {
        const Launch a = launch(app);
        const Launch b = launch(baseline);
        state.SetIterationTime(a.secondsToFirstPaint);
        appSeconds += a.secondsToFirstPaint;
        baselineSeconds += b.secondsToFirstPaint;
        appMiB += a.residentMiB;
        baselineMiB += b.residentMiB;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["app_ms"] = appSeconds / n * 1000;
    state.counters["baseline_ms"] = baselineSeconds / n * 1000;
    state.counters["time_ratio"] = appSeconds / baselineSeconds;
    state.counters["app_rss_MiB"] = appMiB / n;
    state.counters["baseline_rss_MiB"] = baselineMiB / n;
    state.counters["rss_ratio"] = appMiB / baselineMiB;
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

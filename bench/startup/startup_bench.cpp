// Start-up of korvane_app to the screen the user waits for, against a minimal Qt Widgets
// main window with a table painted, launched alternately in the same run: on a fresh
// profile, the sign-in screen; on a profile that signed in and whose mirror ran
// (KORVANE_BENCH_SIGNED_IN_PROFILE, made by bench/startup/signed-in-start.sh), the list of
// the files, shown from the cache while the build's service address answers nothing.
// Resident memory and the shared objects mapped are read at that moment; the
// application's first paint of all (a splash, when there is one) is given for context.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Launch {
    double secondsToFirstPaint = 0;
    // To the paint of the screen awaited: the sign-in screen for the application (its
    // first paint may be the splash shown while the session is looked for).
    double secondsToScreen = 0;
    double residentMiB = 0;
    double peakMiB = 0;
    QSet<QString> sharedObjects;
};

double statusMiB(const QByteArray& status, const char* field)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

QByteArray procFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Distinct files mapped whose name holds ".so" (versioned names included).
QSet<QString> mappedSharedObjects(const QByteArray& maps)
{
    QSet<QString> objects;
    for (const QByteArray& line : maps.split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromUtf8(line.mid(slash));
        if (path.contains(QLatin1String(".so")))
            objects.insert(path);
    }
    return objects;
}

// The profile a launch runs on: nobody's (no settings, no database, no stored session),
// or a copy of the signed-in one, made afresh for each launch so that each starts from
// the same files.
QProcessEnvironment profileEnvironment(const QString& home, const QString& platform, const QString& awaitedClass)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Stopped at its paint, a program cannot load more before its memory is read.
    env.insert(QStringLiteral("KORVANE_REPORT_FIRST_PAINT"), QStringLiteral("stop"));
    if (!awaitedClass.isEmpty())
        env.insert(QStringLiteral("KORVANE_REPORT_PAINT_OF"), awaitedClass);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    return env;
}

void copySignedInProfile(const QString& to)
{
    const QString from = qEnvironmentVariable("KORVANE_BENCH_SIGNED_IN_PROFILE");
    QProcess copy;
    copy.start(QStringLiteral("cp"), { QStringLiteral("-a"), from + QStringLiteral("/."), to });
    if (!copy.waitForFinished(60000) || copy.exitCode() != 0)
        throw std::runtime_error("could not copy the signed-in profile " + from.toStdString());
}

Launch launch(const QString& program, const QString& platform, const QString& awaitedClass = {}, bool signedIn = false)
{
    QTemporaryDir home;
    if (!home.isValid())
        throw std::runtime_error("no temporary home");
    if (signedIn)
        copySignedInProfile(home.path());
    QProcess process;
    process.setProcessEnvironment(profileEnvironment(home.path(), platform, awaitedClass));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForStarted(10000))
        throw std::runtime_error("could not start " + program.toStdString());
    Launch result;
    QByteArray out;
    const QByteArray awaitedLine = awaitedClass.isEmpty() ? QByteArray("first-paint") : QByteArray("painted");
    while (!out.contains(awaitedLine)) {
        if (!process.waitForReadyRead(20000))
            throw std::runtime_error(program.toStdString() + " never reported its first paint");
        out += process.readAllStandardOutput();
        if (result.secondsToFirstPaint == 0 && out.contains("first-paint"))
            result.secondsToFirstPaint = timer.nsecsElapsed() / 1e9;
    }
    result.secondsToScreen = timer.nsecsElapsed() / 1e9;
    const QByteArray status = procFile(process.processId(), "status");
    result.residentMiB = statusMiB(status, "VmRSS:");
    result.peakMiB = statusMiB(status, "VmHWM:");
    result.sharedObjects = mappedSharedObjects(procFile(process.processId(), "maps"));
    process.kill();
    process.waitForFinished(10000);
    return result;
}

QString programPath(const char* variable, const char* builtIn)
{
    const QString given = qEnvironmentVariable(variable);
    return given.isEmpty() ? QString::fromUtf8(builtIn) : given;
}

// The median of the per-launch ratios (each application launch against the baseline
// launched right after it) and their range: the means above hide how much a loaded
// machine spreads them.
struct RatioSpread {
    double median = 0;
    double low = 0;
    double high = 0;
};

RatioSpread spreadOf(std::vector<double> ratios)
{
    if (ratios.empty())
        return {};
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    return { median, ratios.front(), ratios.back() };
}

void printExtraObjects(const Launch& app, const Launch& baseline)
{
    QStringList extra;
    for (const QString& path : app.sharedObjects) {
        if (!baseline.sharedObjects.contains(path))
            extra.append(QDir(path).dirName());
    }
    std::sort(extra.begin(), extra.end());
    std::fprintf(stderr, "shared objects at first paint: app %lld, baseline %lld; the app's own: %s\n",
        static_cast<long long>(app.sharedObjects.size()), static_cast<long long>(baseline.sharedObjects.size()),
        qPrintable(extra.join(QLatin1Char(' '))));
}

void startupToScreen(benchmark::State& state, const QString& platform, bool signedIn)
{
    // KORVANE_BENCH_APP runs another build of the application (an earlier one, for a
    // before-and-after comparison) against the same baseline.
    const QString app = programPath("KORVANE_BENCH_APP", KORVANE_APP_PATH);
    const QString baseline = QStringLiteral(KORVANE_BASELINE_PATH);
    const QString awaitedScreen
        = signedIn ? QStringLiteral("korvane::FilesListView") : QStringLiteral("korvane::LoginPage");
    double appFirstPaint = 0;
    double appSeconds = 0, baselineSeconds = 0, appMiB = 0, baselineMiB = 0, appPeak = 0, baselinePeak = 0;
    double appObjects = 0, baselineObjects = 0;
    Launch lastApp, lastBaseline;
    std::vector<double> timeRatios, peakRatios;
    for (auto _ : state) {
        lastApp = launch(app, platform, awaitedScreen, signedIn);
        lastBaseline = launch(baseline, platform);
        timeRatios.push_back(lastApp.secondsToScreen / lastBaseline.secondsToScreen);
        peakRatios.push_back(lastApp.peakMiB / lastBaseline.peakMiB);
        state.SetIterationTime(lastApp.secondsToScreen);
        appSeconds += lastApp.secondsToScreen;
        appFirstPaint += lastApp.secondsToFirstPaint;
        baselineSeconds += lastBaseline.secondsToScreen;
        appMiB += lastApp.residentMiB;
        baselineMiB += lastBaseline.residentMiB;
        appPeak += lastApp.peakMiB;
        baselinePeak += lastBaseline.peakMiB;
        appObjects += lastApp.sharedObjects.size();
        baselineObjects += lastBaseline.sharedObjects.size();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["app_ms"] = appSeconds / n * 1000;
    state.counters["app_first_paint_ms"] = appFirstPaint / n * 1000;
    state.counters["baseline_ms"] = baselineSeconds / n * 1000;
    state.counters["time_ratio"] = appSeconds / baselineSeconds;
    state.counters["app_rss_MiB"] = appMiB / n;
    state.counters["baseline_rss_MiB"] = baselineMiB / n;
    state.counters["rss_ratio"] = appMiB / baselineMiB;
    state.counters["peak_ratio"] = appPeak / baselinePeak;
    state.counters["app_so"] = appObjects / n;
    state.counters["baseline_so"] = baselineObjects / n;
    const RatioSpread time = spreadOf(timeRatios);
    const RatioSpread peak = spreadOf(peakRatios);
    state.counters["time_ratio_median"] = time.median;
    state.counters["time_ratio_min"] = time.low;
    state.counters["time_ratio_max"] = time.high;
    state.counters["peak_ratio_median"] = peak.median;
    state.counters["peak_ratio_min"] = peak.low;
    state.counters["peak_ratio_max"] = peak.high;
    printExtraObjects(lastApp, lastBaseline);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The offscreen platform's screen as a user's is (its own is 800x600, where the window
    // is made smaller than it opens on a desktop and the stored frame does not serve).
    QTemporaryDir screens;
    const QString screenFile = screens.filePath(QStringLiteral("screens.json"));
    {
        QFile file(screenFile);
        if (!screens.isValid() || !file.open(QIODevice::WriteOnly))
            return 1;
        file.write(R"({"windowFrameMargins": false, "screens": [{"name": "desktop", "x": 0, "y": 0,)"
                   R"( "width": 1440, "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    QStringList platforms { QStringLiteral("offscreen:configfile=") + screenFile };
    if (qEnvironmentVariableIsSet("DISPLAY"))
        platforms.prepend(QStringLiteral("xcb"));
    for (const QString& platform : platforms) {
        const QString name = platform.section(QLatin1Char(':'), 0, 0);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("BM_StartupToFirstPaint/") + name),
            [platform](benchmark::State& state) { startupToScreen(state, platform, false); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        // The start users make every day, once a profile was signed in.
        if (qEnvironmentVariableIsSet("KORVANE_BENCH_SIGNED_IN_PROFILE")) {
            benchmark::RegisterBenchmark(qPrintable(QStringLiteral("BM_SignedInStartToFiles/") + name),
                [platform](benchmark::State& state) { startupToScreen(state, platform, true); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

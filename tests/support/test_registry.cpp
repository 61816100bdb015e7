/*
 * Collects test classes during static initialization and later runs the selected ones, one after
 * another. Registration appends a name and a factory to a shared list; the run first checks the
 * names in both environment variables against that list, then creates, runs and destroys one test
 * object at a time. The result is 0 only if at least one class ran and none failed.
 */
#include "support/test_registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace korvane::test {

namespace {
struct Entry {
    const char* name;
    std::function<QObject*()> factory;
};

std::vector<Entry>& registry()
{
    // Built on first use, so static initializers in other source files can register whatever order
    // they run in.
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

int registerTest(const char* name, std::function<QObject*()> factory)
{
    registry().push_back({name, std::move(factory)});
    return static_cast<int>(registry().size());
}

namespace {
QStringList classList(const char* variable)
{
    // An unset variable gives an empty list, which the caller takes as no selection.
    return QString::fromLocal8Bit(qgetenv(variable)).split(u',', Qt::SkipEmptyParts);
}
} // namespace

int runRegisteredTests(int argc, char** argv)
{
    const QStringList only = classList("KORVANE_TEST_ONLY");
    const QStringList skip = classList("KORVANE_TEST_SKIP");
    // A misspelt name would otherwise run nothing, or everything, and pass.
    for (const QStringList* names : {&only, &skip}) {
        for (const QString& name : *names) {
            const bool known = std::any_of(registry().begin(), registry().end(),
                [&](const Entry& entry) { return name == QLatin1String(entry.name); });
            if (!known) {
                std::fprintf(stderr, "%s names no test class of this executable\n", qPrintable(name));
                return 1;
            }
        }
    }
    int failures = 0;
    int ran = 0;
    for (const Entry& entry : registry()) {
        const QString name = QLatin1String(entry.name);
        if ((!only.isEmpty() && !only.contains(name)) || skip.contains(name))
            continue;
        std::unique_ptr<QObject> test(entry.factory());
        failures += QTest::qExec(test.get(), argc, argv);
        ++ran;
    }
    if (ran == 0) {
        std::fprintf(stderr, "no test class is left to run in this executable\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace korvane::test

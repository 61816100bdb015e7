#include "support/test_registry.h"

#include <QByteArray>
#include <QStringList>
#include <QTest>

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
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

int registerTest(const char* name, std::function<QObject*()> factory)
{
    registry().push_back({name, std::move(factory)});
    return static_cast<int>(registry().size());
}

int runRegisteredTests(int argc, char** argv)
{
    const QByteArray only = qgetenv("KORVANE_TEST_ONLY");
    int failures = 0;
    int ran = 0;
    for (const Entry& entry : registry()) {
        if (!only.isEmpty() && only != entry.name)
            continue;
        std::unique_ptr<QObject> test(entry.factory());
        failures += QTest::qExec(test.get(), argc, argv);
        ++ran;
    }
    // A misspelt name would otherwise run nothing and pass.
    if (ran == 0) {
        if (only.isEmpty())
            std::fprintf(stderr, "no test class is registered in this executable\n");
        else
            std::fprintf(stderr, "KORVANE_TEST_ONLY=%s names no test class of this executable\n", only.constData());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace korvane::test

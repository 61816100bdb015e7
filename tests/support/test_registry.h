#pragma once

#include <QObject>

#include <functional>

// Registers a QtTest class with the area's shared test main:
//   class ApiRoutesTest : public QObject { Q_OBJECT ... };
//   KORVANE_TEST(ApiRoutesTest)
// Run some classes with KORVANE_TEST_ONLY=ApiRoutesTest,OtherTest, or all but some with
// KORVANE_TEST_SKIP=...; other arguments go to QtTest.
namespace korvane::test {
int registerTest(const char* name, std::function<QObject*()> factory);
int runRegisteredTests(int argc, char** argv);
} // namespace korvane::test

#define KORVANE_TEST(Class)                                                                                  \
    static const int korvaneTestRegistration_##Class = ::korvane::test::registerTest(#Class, [] {          \
        return static_cast<QObject*>(new Class);                                                             \
    });

/*
 * Exercises the service locator: lazy singletons are built at the first lookup and then shared,
 * factories give a new object per call, and misuse raises LocatorError. Builders receive the
 * locator and fetch their own dependencies through it, so looking up Canvas also builds Shape.
 * Small local types write their construction and destruction to one log, which lets lifetimes be
 * compared as a list.
 */
#include "core/locator/service_locator.h"

#include "support/test_registry.h"

#include <QStringList>
#include <QTest>

namespace korvane::test {

namespace {

struct Shape {
    virtual ~Shape() = default;
    virtual QString name() const = 0;
};

// Records construction and destruction order in a shared log.
struct Logged {
    // Not owned, yet written to from the destructor, so the list must outlive the logged objects.
    QStringList* log;
    QString label;
    Logged(QStringList* l, QString n) : log(l), label(std::move(n)) { log->append("+" + label); }
    ~Logged() { log->append("-" + label); }
};

struct Square final : Shape, Logged {
    using Logged::Logged;
    QString name() const override { return "square"; }
};

struct Canvas : Logged {
    // A plain reference keeps nothing alive: the shape has to be destroyed after the canvas.
    Shape& shape;
    Canvas(QStringList* l, Shape& s) : Logged(l, "canvas"), shape(s) {}
};

struct Brush {
    int size = 1;
};

struct Loop {};

} // namespace

class ServiceLocatorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lifetimesAndBindings()
    {
        QStringList log;
        {
            ServiceLocator locator;
            // Registered before the Shape it needs. That works because the builder runs only at
            // the first get, which is also why the built count below is still 0.
            locator.registerLazySingleton<Canvas>(
                [&log](ServiceLocator& l) { return std::make_shared<Canvas>(&log, l.get<Shape>()); });
            locator.registerLazySingleton<Shape>(
                [&log](ServiceLocator&) { return std::make_shared<Square>(&log, "square"); });
            locator.registerFactory<Brush>([](ServiceLocator&) { return std::make_unique<Brush>(); });
            QCOMPARE(locator.builtSingletonCount(), 0);

            Canvas& first = locator.get<Canvas>();
            QCOMPARE(&first, &locator.get<Canvas>());
            QCOMPARE(&first.shape, &locator.get<Shape>());
            QCOMPARE(first.shape.name(), QStringLiteral("square"));

            std::unique_ptr<Brush> a = locator.create<Brush>();
            std::unique_ptr<Brush> b = locator.create<Brush>();
            QVERIFY(a && b && a.get() != b.get());
            QVERIFY(locator.isRegistered<Brush>());
            QVERIFY(!locator.isRegistered<Loop>());
        }
        // Built dependency first, released last: the canvas never outlives its shape.
        QCOMPARE(log, (QStringList { "+square", "+canvas", "-canvas", "-square" }));
    }

    void programmingErrorsAreReported()
    {
        ServiceLocator locator;
        locator.registerFactory<Brush>([](ServiceLocator&) { return std::make_unique<Brush>(); });
        // This builder asks for the very type it is building; the inner get has to throw instead
        // of recursing without end.
        locator.registerLazySingleton<Loop>([](ServiceLocator& l) {
            l.get<Loop>();
            return std::make_shared<Loop>();
        });
        // In turn: a type that was not registered, a factory type asked for as a singleton, a
        // builder that needs itself, and a second registration of one type.
        QVERIFY_THROWS_EXCEPTION(LocatorError, locator.get<Shape>());
        QVERIFY_THROWS_EXCEPTION(LocatorError, locator.get<Brush>());
        QVERIFY_THROWS_EXCEPTION(LocatorError, locator.get<Loop>());
        QVERIFY_THROWS_EXCEPTION(
            LocatorError, locator.registerFactory<Brush>([](ServiceLocator&) { return std::make_unique<Brush>(); }));
    }

    void failedBuilderFailsTheLookupAndCanBeRetried()
    {
        ServiceLocator locator;
        int attempts = 0;
        // Throws on the first call only. The builder's own exception must reach the caller and
        // nothing may be stored, so the second get runs it again and attempts ends at 2.
        locator.registerLazySingleton<Brush>([&attempts](ServiceLocator&) {
            if (++attempts == 1)
                throw std::runtime_error("pins malformed");
            return std::make_shared<Brush>();
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, locator.get<Brush>());
        QCOMPARE(locator.get<Brush>().size, 1);
        QCOMPARE(attempts, 2);
    }
};

KORVANE_TEST(ServiceLocatorTest)

} // namespace korvane::test

#include "service_locator_test.moc"

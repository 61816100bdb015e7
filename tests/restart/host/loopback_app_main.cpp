// The application as users start it (the same start-up, services, database, credential
// store and folders), with its requests sent to a loopback service of the tests instead
// of the build's address. The restart tests start it, quit it, kill it and start it
// again on the same profile.
//
//   KORVANE_LOOPBACK_SERVICE   base URL of the loopback service ("http://127.0.0.1:<port>")
//   KORVANE_LOOPBACK_EMAIL     with KORVANE_LOOPBACK_PASSWORD: typed into the sign-in page
//   KORVANE_LOOPBACK_PASSWORD  the first time it is on screen, then "Se connecter" pressed
//
//   KORVANE_LOOPBACK_WATCH     comma-separated widget classes ("korvane::FilesBrowserPage"):
//                              "shown <class>" is written once one of them has painted
//
// Standard output carries those lines, and "signed-in-typed" once the sign-in was typed.
#include "app/startup/first_paint_reporter.h"
#include "app/startup/run_application.h"
#include "app/startup/startup_context.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "features/auth/presentation/login_page.h"
#include "l10n/qt_translations.h"
#include "services/network/tls_pinning_config.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QLineEdit>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <memory>

namespace {

// Types the credentials into the first sign-in page shown, as a user would, and presses
// its button: the application's own sign-in path from there on.
class SignInTyper final : public QObject {
public:
    SignInTyper(QString email, QString password)
        : m_email(std::move(email))
        , m_password(std::move(password))
    {
        m_poll.setInterval(100);
        connect(&m_poll, &QTimer::timeout, this, &SignInTyper::tryOnce);
        m_poll.start();
    }

private:
    void tryOnce()
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* page = qobject_cast<korvane::LoginPage*>(widget);
            if (!page || !page->isVisible())
                continue;
            auto* submit = page->findChild<korvane::AppButton*>(QStringLiteral("submitButton"));
            if (!submit || !submit->isEnabled() || !page->emailField()->lineEdit()
                || !page->passwordField()->lineEdit())
                continue;
            page->emailField()->lineEdit()->setText(m_email);
            page->passwordField()->lineEdit()->setText(m_password);
            submit->click();
            m_poll.stop();
            std::fputs("signed-in-typed\n", stdout);
            std::fflush(stdout);
            return;
        }
    }

    QString m_email;
    QString m_password;
    QTimer m_poll;
};

// Writes "shown <class>" the first time a widget of a watched class, or inside one,
// paints: what is on screen, told to the test that started this process.
class ShownReporter final : public QObject {
public:
    explicit ShownReporter(const QString& classes)
    {
        for (const QString& name : classes.split(QLatin1Char(','), Qt::SkipEmptyParts))
            m_pending.append(name.trimmed().toLatin1());
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && !m_pending.isEmpty()) {
            for (qsizetype i = m_pending.size() - 1; i >= 0; --i) {
                if (!isInside(watched, m_pending.at(i)))
                    continue;
                const QByteArray line = "shown " + m_pending.takeAt(i) + '\n';
                std::fputs(line.constData(), stdout);
                std::fflush(stdout);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool isInside(const QObject* painted, const QByteArray& className)
    {
        for (const QObject* object = painted; object; object = object->parent()) {
            if (object->inherits(className.constData()))
                return true;
        }
        return false;
    }

    QList<QByteArray> m_pending;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::QtTranslations::install(app, QStringLiteral("fr"));
    std::unique_ptr<korvane::FirstPaintReporter> firstPaint;
    if (korvane::FirstPaintReporter::isRequested())
        firstPaint = std::make_unique<korvane::FirstPaintReporter>();

    const QUrl service(qEnvironmentVariable("KORVANE_LOOPBACK_SERVICE"));
    if (!service.isValid() || service.host().isEmpty()) {
        QTextStream(stderr) << "KORVANE_LOOPBACK_SERVICE: base URL of the loopback service expected" << Qt::endl;
        return 2;
    }
    const ShownReporter shown(qEnvironmentVariable("KORVANE_LOOPBACK_WATCH"));
    std::unique_ptr<SignInTyper> typer;
    if (qEnvironmentVariableIsSet("KORVANE_LOOPBACK_EMAIL")) {
        typer = std::make_unique<SignInTyper>(
            qEnvironmentVariable("KORVANE_LOOPBACK_EMAIL"), qEnvironmentVariable("KORVANE_LOOPBACK_PASSWORD"));
    }
    return korvane::runApplication(nullptr, [service](korvane::StartupContext& context) {
        // A deployable address passes the start-up check; the requests go to the service.
        context.config.apiBaseUrl = QStringLiteral("https://drive.korvane.test");
        context.config.publicShareUrl = QStringLiteral("https://share.korvane.test");
        context.config.tlsCertPins.clear();
        context.services.http.baseUrl = service;
        context.services.http.pins = korvane::TlsPinningConfig();
    });
}

/*
 * Asks the user about a file name that is already taken and delivers the answer to a waiting
 * coroutine. askOver wraps a page in a callback; each question it receives goes through
 * askOverPage to show, which opens the dialog and waits for its result. The two buttons finish the
 * dialog with a choice, and any other ending is read as cancel. A page that has disappeared gives
 * no choice at all, which callers can tell apart from cancel.
 */
#include "features/upload/presentation/duplicate_conflict_dialog.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVariant>
#include <QVBoxLayout>
#include <optional>

namespace korvane {

namespace {

constexpr int kWarningIconSize = 36;

QColor warningColor(const AppTheme& theme)
{
    // A theme may leave tertiary unset, which shows as an invalid QColor; secondary then stands
    // in.
    const QColor tertiary = theme.colors().tertiary;
    return tertiary.isValid() ? tertiary : theme.colors().secondary;
}

// The warning icon with the two lines beside it; every text is plain, the name being
// the user's own file name.
QWidget* conflictContent(const QString& fileName, int remaining)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* icon = new QLabel(content);
    icon->setObjectName(QStringLiteral("duplicateWarningIcon"));
    icon->setFixedSize(kWarningIconSize, kWarningIconSize);
    // The pixmap is coloured once, with the theme found at this moment; unlike the two labels it
    // has no style binding.
    const AppTheme theme = AppTheme::of(content);
    icon->setPixmap(AppIcon::pixmap(AppIconGlyph::WarningAmber, kWarningIconSize, warningColor(theme), 2.0));
    // Aligned to the top so that the icon stays beside the first line when a long name wraps the
    // message.
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto* message = new QLabel(DuplicateConflictDialog::message(fileName, remaining), content);
    message->setObjectName(QStringLiteral("duplicateMessage"));
    // Without this QLabel guesses the format, and a name such as "<b>a</b>.txt" could be rendered
    // as markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    TextStyleBinding::bind(
        message, [](const AppTheme& t) { return t.text().bodyMedium.withColor(t.colors().onSurface); });
    texts->addWidget(message);
    auto* hint = new QLabel(DuplicateConflictDialog::hint(fileName), content);
    hint->setObjectName(QStringLiteral("duplicateHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    TextStyleBinding::bind(
        hint, [](const AppTheme& t) { return t.text().bodySmall.withColor(t.colors().onSurfaceVariant); });
    texts->addWidget(hint);
    row->addLayout(texts, 1);
    return content;
}

} // namespace

QString DuplicateConflictDialog::message(const QString& fileName, int remaining)
{
    // The name is joined on rather than passed through arg, so a "%1" inside it survives. For
    // a.txt with 2 remaining the line starts "a.txt" (+ 2 autre(s)); with 0 the bracket is left
    // out.
    QString line = QLatin1Char('"') + fileName + QLatin1Char('"');
    if (remaining >= 1)
        line += QStringLiteral(" (+ %1 autre(s))").arg(remaining);
    return line + QStringLiteral(" existe déjà dans ce dossier.");
}

QString DuplicateConflictDialog::hint(const QString& fileName)
{
    // A single arg call fills both %1 places, since arg replaces every occurrence of the lowest
    // marker.
    return QStringLiteral("Voulez-vous conserver les deux ? Le nouveau fichier sera renommé automatiquement "
                          "(par ex. \"%1\" -> \"%1 (1)\").")
        .arg(fileName);
}

AppDialog* DuplicateConflictDialog::open(QWidget* context, const QString& fileName, int remaining)
{
    AppDialog* dialog = AppDialog::open(context, QStringLiteral("Un fichier de ce nom existe déjà"),
        conflictContent(fileName, remaining), [](AppDialog* owner) {
            auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
            cancel->setObjectName(QStringLiteral("duplicateCancel"));
            cancel->setSize(AppButtonSize::Medium);
            // The dialog is the context object of both connections, so they end with it and the
            // captured owner cannot dangle.
            QObject::connect(cancel, &AppButton::clicked, owner,
                [owner] { owner->done(QVariant::fromValue(DuplicateConflictChoice::cancel)); });
            auto* keep = new AppButton(QStringLiteral("Conserver les deux"), AppButtonVariant::Primary);
            keep->setObjectName(QStringLiteral("duplicateKeepBoth"));
            keep->setSize(AppButtonSize::Medium);
            QObject::connect(keep, &AppButton::clicked, owner,
                [owner] { owner->done(QVariant::fromValue(DuplicateConflictChoice::keepBoth)); });
            return QList<QWidget*> { cancel, keep };
        });
    dialog->setObjectName(QStringLiteral("duplicateConflictDialog"));
    dialog->setScrimDismisses(false);
    return dialog;
}

QCoro::Task<DuplicateConflictChoice> DuplicateConflictDialog::show(QWidget* context, QString fileName, int remaining)
{
    // The context is used only here, before the coroutine first suspends, so it need not outlive
    // the question. The name is taken by value and lives in the coroutine's frame.
    QCoro::Task<std::optional<QVariant>> waiting = AppDialog::resultOf(open(context, fileName, remaining));
    const std::optional<QVariant> result = co_await std::move(waiting);
    // No result, or one of another type, falls through to cancel, so a file is kept only after an
    // explicit click.
    if (result && result->canConvert<DuplicateConflictChoice>())
        co_return result->value<DuplicateConflictChoice>();
    co_return DuplicateConflictChoice::cancel;
}

namespace {

QCoro::Task<std::optional<DuplicateConflictChoice>> askOverPage(QPointer<QWidget> page, QString name, int remaining)
{
    if (!page)
        co_return std::nullopt;
    const DuplicateConflictChoice choice = co_await DuplicateConflictDialog::show(page, name, remaining);
    // Checked again because the page may have gone during the wait. show would then report cancel,
    // which would pass for the user's answer about this one file instead of no answer.
    if (!page)
        co_return std::nullopt;
    co_return choice;
}

} // namespace

ConflictAwareEnqueue::AskDuplicate DuplicateConflictDialog::askOver(QPointer<QWidget> page)
{
    // The lambda is not a coroutine itself: its captures would live in the lambda object, which
    // may be gone before the answer comes. askOverPage receives copies that its own frame keeps.
    return [page](QString name, int remaining) { return askOverPage(page, std::move(name), remaining); };
}

} // namespace korvane

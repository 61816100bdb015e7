#include "features/files/presentation/inline_rename_field.h"

#include "core/common/file_name_bytes.h"
#include "design_system/controls/hidden_characters.h"
#include "design_system/navigation/back_keys.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/files/domain/file_name_validator.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

InlineRenameField::InlineRenameField(QString currentName, QWidget* parent)
    : QWidget(parent)
    , m_currentName(std::move(currentName))
    , m_edit(new QLineEdit(editableName(m_currentName), this))
    , m_message(new QLabel(parent ? parent : this))
{
    setObjectName(QStringLiteral("inlineRenameField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_edit->setObjectName(QStringLiteral("inlineRenameEdit"));
    m_edit->setAccessibleName(QStringLiteral("Nouveau nom"));
    m_edit->setSelection(0, initialSelectionLength(m_edit->text()));
    m_edit->installEventFilter(this);
    // Escape cancels the rename and keeps the name as it was.
    BackKeys::leaveEscapeTo(m_edit);
    showHiddenCharacters(m_edit);
    column->addWidget(m_edit);
    // The reason sits below the edit on the field's parent, not inside the field: the
    // field is as narrow as the name it covers, and a reason cut there is unreadable.
    m_message->setObjectName(QStringLiteral("inlineRenameMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAutoFillBackground(true);
    m_message->setContentsMargins(4, 1, 4, 2);
    TextStyleBinding::bind(
        m_message, [](const AppTheme& theme) { return theme.text().labelSmall.withColor(theme.colors().error); });
    m_message->hide();
    column->addStretch(1);
    setFocusProxy(m_edit);
    QTimer::singleShot(0, m_edit, [edit = m_edit] {
        if (edit->isVisible())
            edit->setFocus(Qt::OtherFocusReason);
    });
}

InlineRenameField::~InlineRenameField()
{
    if (m_message && m_message->parent() != this)
        delete m_message.data();
}

int InlineRenameField::initialSelectionLength(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return int(dot >= 1 ? dot : name.size());
}

QString InlineRenameField::message() const
{
    return m_message ? m_message->text() : QString();
}

QLabel* InlineRenameField::messageLabel() const
{
    return m_message;
}

void InlineRenameField::placeMessage()
{
    if (!m_message)
        return;
    if (m_message->text().isEmpty() || !isVisible()) {
        m_message->hide();
        return;
    }
    QWidget* host = m_message->parentWidget();
    const QPoint below = m_edit->mapTo(host, QPoint(0, m_edit->height() + 2));
    const QMargins margins = m_message->contentsMargins();
    const int textWidth = m_message->fontMetrics().horizontalAdvance(m_message->text()) + margins.left()
        + margins.right() + 2;
    // As wide as the reason needs, within the host; wrapped when the host is narrower.
    const int room = host == this ? width() : host->width() - below.x() - 4;
    const int width = std::max(std::min(textWidth, room), m_edit->width());
    const int height = m_message->heightForWidth(width);
    QPoint at = below;
    if (host != this && at.y() + height > host->height())
        at.setY(m_edit->mapTo(host, QPoint(0, 0)).y() - height - 2);
    m_message->setGeometry(QRect(at, QSize(width, height)));
    m_message->show();
    m_message->raise();
}

void InlineRenameField::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeMessage();
}

void InlineRenameField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeMessage();
}

void InlineRenameField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeMessage();
}

void InlineRenameField::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_message)
        m_message->hide();
}

int InlineRenameField::preferredWidth() const
{
    // The edit's frame and text margins, plus room for the cursor after the last letter.
    constexpr int kEditChrome = 24;
    return m_edit->fontMetrics().horizontalAdvance(m_edit->text()) + kEditChrome;
}

void InlineRenameField::submit()
{
    if (m_finished)
        return;
    const QString sent = nameFromEdit(m_currentName, m_edit->text());
    const QString name = sent == m_currentName ? sent : sent.trimmed();
    // Nothing to rename: the field ends as Escape ends it.
    if (name.isEmpty() || name == m_currentName) {
        cancel();
        return;
    }
    // A name that would act as a path (a separator, "." or "..") is never sent: the
    // field stays open with the reason, for the user to write another.
    if (const std::optional<QString> refusal = FileNameValidator::validate(name)) {
        // A tooltip over the field would cover the reason shown below it.
        QToolTip::hideText();
        if (m_message)
            m_message->setText(*refusal);
        placeMessage();
        return;
    }
    m_finished = true;
    if (m_message) {
        m_message->clear();
        m_message->hide();
    }
    Q_EMIT submitted(name);
}

void InlineRenameField::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT cancelled();
}

bool InlineRenameField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::ShortcutOverride) {
            // The page binds Escape and Enter too; while renaming they belong to the field.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                key->accept();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                submit();
                return true;
            }
            if (key == Qt::Key_Escape) {
                cancel();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && isVisible()) {
            // A pop-up of the field itself (its context menu) keeps the edit going.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                cancel();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_inline_rename_field.cpp"

/*
 * Shows the comments of a shared file under a fixed header, in a body area that is replaced as a
 * whole. The constructor puts a spinner there and starts load(), which makes a single request. Its
 * outcome becomes either a centred note (failure or no comment) or a scrolling list of rows built
 * by commentRow(). setBody() does each replacement, and settled() is emitted once the final body
 * is in place, provided the panel still exists.
 */
#include "features/sharing/presentation/public_comments_panel.h"

#include "core/common/fire_and_forget.h"
#include "core/utils/french_short_date.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The author's initial on a round tile.
class CommentAvatar final : public QWidget {
public:
    CommentAvatar(const QString& author, QWidget* parent)
        : QWidget(parent)
        , m_initial(author.isEmpty() ? QStringLiteral("?") : author.left(1).toUpper())
    {
        setObjectName(QStringLiteral("comment-avatar"));
        setFixedSize(28, 28);
        // The letter is painted by hand, so the widget has no text of its own for assistive tools
        // to read; the accessible name supplies it.
        setAccessibleName(m_initial);
    }
    QString initial() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up at each paint, so a repaint after a theme change uses the new
        // one.
        const QColor primary = AppTheme::of(this).colors().primary;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(primary, 0.12));
        painter.drawEllipse(rect());
        // The qualifier is needed: the local variable hides the font() method from its own
        // initialiser.
        QFont font = this->font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(primary);
        painter.drawText(rect(), Qt::AlignCenter, m_initial);
    }

private:
    QString m_initial;
};

QWidget* commentRow(const PublicComment& comment, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("public-comment"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new CommentAvatar(comment.authorName, row), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* author = new ShareElidedLabel(comment.authorName, TextLevel::labelLarge, TextTone::standard, 1, row);
    author->setObjectName(QStringLiteral("comment-author"));
    makeBold(author);
    top->addWidget(author, 1);
    // A comment without a date gets no date label, and the author's name takes the whole line.
    if (comment.createdAt) {
        auto* date = new TextLabel(formatShortDateFrUnaccented(*comment.createdAt), TextLevel::bodySmall, TextTone::muted, row);
        date->setObjectName(QStringLiteral("comment-date"));
        top->addWidget(date);
    }
    column->addLayout(top);
    auto* message = TextLabel::paragraph(comment.message, TextLevel::bodyMedium, TextTone::standard, row);
    message->setObjectName(QStringLiteral("comment-message"));
    // The message is written by other people. As plain text, tags typed in it appear as characters
    // instead of being rendered as rich text.
    message->setTextFormat(Qt::PlainText);
    column->addWidget(message);
    layout->addLayout(column, 1);
    return row;
}

} // namespace

// Expects at least 1, which showComments() ensures by calling it past the limit only: 501 comments
// give the singular sentence, 620 give "120 commentaires de plus".
QString PublicCommentsPanel::moreText(qsizetype hidden)
{
    return hidden == 1 ? QStringLiteral("1 commentaire de plus n'est pas affiché.")
                       : QStringLiteral("%1 commentaires de plus ne sont pas affichés.").arg(hidden);
}

PublicCommentsPanel::PublicCommentsPanel(PublicConsumerRemoteDatasource& datasource, const QString& token,
    const std::optional<QString>& path, const std::optional<QString>& sessionToken, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("public-comments-panel"));
    m_layout->setContentsMargins(20, 16, 20, 16);
    m_layout->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon::pixmap(AppIconGlyph::Comment, 18, AppTheme::of(parent).colors().primary, devicePixelRatioF()));
    header->addWidget(icon);
    auto* title = new TextLabel(QStringLiteral("Commentaires"), TextLevel::titleSmall, TextTone::standard, this);
    makeBold(title);
    header->addWidget(title);
    header->addStretch(1);
    m_layout->addLayout(header);
    auto* spinner = new QWidget(this);
    auto* spinnerLayout = new QVBoxLayout(spinner);
    spinnerLayout->addWidget(new ProgressRing(28, spinner), 0, Qt::AlignCenter);
    // Set before load() starts, because the coroutine runs within this constructor up to its first
    // suspension. A result that came without suspending would otherwise be replaced by the
    // spinner.
    setBody(spinner);
    fireAndForget(load(QPointer<PublicCommentsPanel>(this), &datasource, token, path, sessionToken),
        QStringLiteral("commentaires du partage"));
}

// Static, with its arguments held by value: the coroutine can resume after the panel is gone, and
// the constructor's references would no longer be usable by then. The panel is reached through the
// QPointer alone.
QCoro::Task<> PublicCommentsPanel::load(QPointer<PublicCommentsPanel> panel, PublicConsumerRemoteDatasource* datasource,
    QString token, std::optional<QString> path, std::optional<QString> sessionToken)
{
    // Keeps three outcomes apart: no value means the request failed, an empty list means there are
    // no comments, and otherwise there are rows to show.
    std::optional<QList<PublicComment>> comments;
    try {
        QList<PublicComment> loaded = co_await datasource->getComments(token, path, sessionToken);
        comments = std::move(loaded);
    } catch (...) {
        // Shown as unavailable for the panel's life; never retried.
    }
    if (!panel)
        co_return;
    if (!comments)
        panel->showNote(QStringLiteral("Commentaires indisponibles."));
    else if (comments->isEmpty())
        panel->showNote(QStringLiteral("Aucun commentaire."));
    else
        panel->showComments(*comments);
    // Sent after a failure too, so a listener learns that loading has ended and not that it
    // succeeded.
    Q_EMIT panel->settled();
}

void PublicCommentsPanel::setBody(QWidget* body)
{
    // The old body goes away when control returns to the event loop, while the new one joins the
    // layout at once. On the first call there is nothing to remove.
    if (m_body)
        m_body->deleteLater();
    m_body = body;
    m_layout->addWidget(body, 1);
}

void PublicCommentsPanel::showNote(const QString& text)
{
    auto* note = new TextLabel(text, TextLevel::bodyMedium, TextTone::muted, this);
    note->setObjectName(QStringLiteral("comments-note"));
    note->setAlignment(Qt::AlignCenter);
    setBody(note);
}

void PublicCommentsPanel::showComments(const QList<PublicComment>& comments)
{
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // mid() returns the whole list when it is shorter than the limit. With 620 comments, 500 rows
    // are built and the closing line reports 120; with exactly 500 there is no closing line.
    for (const PublicComment& comment : comments.mid(0, kMaxShown))
        column->addWidget(commentRow(comment, list));
    if (comments.size() > kMaxShown) {
        auto* more = new TextLabel(moreText(comments.size() - kMaxShown), TextLevel::bodySmall, TextTone::muted, list);
        more->setObjectName(QStringLiteral("comments-more"));
        column->addWidget(more);
    }
    // Takes up the spare height, so that a few comments stay together at the top instead of
    // spreading over the panel.
    column->addStretch(1);
    scroll->setWidget(list);
    setBody(scroll);
}

} // namespace korvane

#include "moc_public_comments_panel.cpp"

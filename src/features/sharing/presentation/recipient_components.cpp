/*
 * Draws the people and groups of a share: single avatars, an overlapping row of discs, the bar
 * that sums up the staged recipients, the search suggestions and the notice about external
 * sharing. The widgets hold no sharing logic: their owner pushes entries or a search state in, and
 * choices come back as signals. The group disc is painted by one helper for both the facepile and
 * the suggestions, and the initials disc by another for the facepile and the avatars. An avatar
 * asks for a picture only when its address passes isTrustedAvatarUrl().
 */
#include "features/sharing/presentation/recipient_components.h"

#include "core/common/file_name_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/icon_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/sharing/domain/share_permission.h"
#include "features/sharing/presentation/avatar_pictures.h"
#include "features/sharing/presentation/share_texts.h"
#include "services/network/dio_client.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace korvane {

namespace {

struct AvatarColours {
    QColor background;
    QColor foreground;
};

AvatarColours avatarColoursFor(const QString& name, const ColorScheme& colors)
{
    // Any hash stable for the same name will do; qHash is seeded per process.
    quint32 hash = 0;
    // Unsigned arithmetic simply wraps on long names. "A" (65) leaves 2 and takes the tertiary
    // pair, "B" (66) leaves 0 and takes the primary one, as does an empty name.
    for (const QChar c : name)
        hash = hash * 31 + c.unicode();
    switch (hash % 3) {
    case 0:
        return { colors.primaryContainer, colors.onPrimaryContainer };
    case 1:
        return { colors.secondaryContainer, colors.onSecondaryContainer };
    default:
        return { colors.tertiaryContainer, colors.onTertiaryContainer };
    }
}

void paintInitialsDisc(QPainter& painter, const QRectF& disc, const QString& name, const ColorScheme& colors)
{
    const AvatarColours pair = avatarColoursFor(name, colors);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pair.background);
    painter.drawEllipse(disc);
    QFont font = painter.font();
    // The letters follow the disc: 32 px across gives 12.8, rounded to 13, and 28 px gives 11.
    // Tiny discs stop at 6, so the pixel size stays above zero, as QFont requires.
    font.setPixelSize(std::max(6, int(std::lround(disc.width() / 2 * 0.8))));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(pair.foreground);
    painter.drawText(disc, Qt::AlignCenter, share_texts::recipientInitials(name));
}

void paintGroupDisc(QPainter& painter, const QRectF& disc, const ColorScheme& colors)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.secondaryContainer);
    painter.drawEllipse(disc);
    // The icon keeps its 16 px whatever the disc's size; only its centre follows the disc.
    const QRectF icon(disc.center() - QPointF(8, 8), QSizeF(16, 16));
    AppIcon::paint(painter, AppIconGlyph::Group, icon, colors.onSecondaryContainer);
}

// One clickable line of the suggestions. It reports its recipient through a callback rather than a
// signal, so it needs no Q_OBJECT in this source file.
class SuggestionRow : public QWidget {
public:
    SuggestionRow(Recipient recipient, std::function<void(const Recipient&)> chosen, QWidget* parent)
        : QWidget(parent)
        , m_recipient(std::move(recipient))
        , m_chosen(std::move(chosen))
    {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves; without it the highlight,
        // which paintEvent() derives from underMouse(), could appear or linger at the wrong
        // moment.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Chosen on release and only inside the row, so pressing and then dragging away cancels
        // the choice.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_chosen(m_recipient);
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), withAlpha(AppTheme::of(this).colors().onSurface, 0.06));
    }

private:
    Recipient m_recipient;
    std::function<void(const Recipient&)> m_chosen;
};

} // namespace

// An address passes in one of two ways: it shares scheme, host and port with the API, or it is
// https on a product domain or one of its subdomains. Plain http therefore passes only when the
// API itself is reached over http.
bool isTrustedAvatarUrl(const QString& url, const QUrl& apiBaseUrl, const QStringList& productDomains)
{
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it into
    // something else.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return false;
    const QString host = parsed.host().toLower();
    // A port left out is compared as its scheme's default, so an https address that spells out 443
    // still matches an API address that names no port.
    const int defaultPort = scheme == u"https" ? 443 : 80;
    const int apiDefault = apiBaseUrl.scheme().toLower() == u"https" ? 443 : 80;
    if (scheme == apiBaseUrl.scheme().toLower() && host == apiBaseUrl.host().toLower()
        && parsed.port(defaultPort) == apiBaseUrl.port(apiDefault))
        return true;
    if (scheme != u"https")
        return false;
    for (const QString& domain : productDomains) {
        const QString lowered = domain.toLower();
        // The leading dot matters: without it, a foreign host whose name merely ends with the same
        // letters would match.
        if (host == lowered || host.endsWith(QLatin1Char('.') + lowered))
            return true;
    }
    return false;
}

bool isTrustedAvatarUrl(const QString& url)
{
    return isTrustedAvatarUrl(url, DioClient::buildBaseUrl());
}

RecipientAvatar::RecipientAvatar(QString name, std::optional<QString> avatarUrl, int radius, QWidget* parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_radius(radius)
{
    // With no AvatarPictures installed, the address is judged against the build's base URL, but
    // nothing is requested and the initials stay.
    AvatarPictures* pictures = AvatarPictures::installed();
    const QUrl api = pictures ? pictures->apiBaseUrl() : DioClient::buildBaseUrl();
    // m_trustedUrl is set only here, after the check. The picture request and the filter on
    // settled() both go by it, so a refused address is never asked for.
    if (avatarUrl && !avatarUrl->trimmed().isEmpty() && isTrustedAvatarUrl(*avatarUrl, api))
        m_trustedUrl = avatarUrl->trimmed();
    setFixedSize(sizeHint());
    if (pictures && m_trustedUrl) {
        // Connected before the first takePicture(), so a picture that settles right after that
        // request is not missed. The signal carries the address that settled, and the others are
        // ignored.
        connect(pictures, &AvatarPictures::settled, this, [this](const QString& url) {
            if (m_trustedUrl && url == *m_trustedUrl)
                takePicture();
        });
        takePicture();
    }
}

QSize RecipientAvatar::sizeHint() const
{
    return { 2 * m_radius, 2 * m_radius };
}

void RecipientAvatar::takePicture()
{
    AvatarPictures* pictures = AvatarPictures::installed();
    if (!pictures || !m_trustedUrl)
        return;
    // No value leaves the avatar as it is; the settled() connection calls this again when the
    // address has settled.
    if (const std::optional<QImage> picture = pictures->picture(*m_trustedUrl)) {
        m_picture = *picture;
        update();
    }
}

// The initials while the picture loads, and for good when it cannot be loaded.
void RecipientAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF disc(rect());
    if (m_picture.isNull()) {
        paintInitialsDisc(painter, disc, m_name, AppTheme::of(this).colors());
        return;
    }
    // Covering the circle: the shorter side fills it, the rest is cut.
    QPainterPath circle;
    circle.addEllipse(disc);
    painter.setClipPath(circle);
    const QSizeF source = m_picture.size();
    // The larger of the two ratios covers the disc. A 100 x 50 picture on a 28 px disc has ratios
    // 0.28 and 0.56; at 0.56 it is drawn 56 x 28, and the clip cuts 14 px off each end.
    const qreal scale = std::max(disc.width() / source.width(), disc.height() / source.height());
    const QSizeF drawn = source * scale;
    painter.drawImage(QRectF(disc.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), m_picture);
}

RecipientFacepile::RecipientFacepile(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RecipientFacepile::setEntries(const QList<FacepileEntry>& entries)
{
    m_entries = entries;
    // The size depends on m_entries, so the entries must be stored first.
    setFixedSize(sizeHint());
    updateGeometry();
    update();
}

QString RecipientFacepile::summarize(const QList<FacepileEntry>& entries)
{
    QList<QString> labels;
    for (const FacepileEntry& entry : entries)
        labels.append(entry.label);
    return share_texts::facepileSummary(labels);
}

// Width of the discs alone, without the ring around them: 32 for one entry, kStep more for each
// further one up to kShown, and a single extra step for the "+N" disc however many are hidden.
qreal RecipientFacepile::widthFor(int entries)
{
    if (entries <= 0)
        return 0;
    const int shown = std::min(entries, kShown);
    qreal width = 32 + kStep * (shown - 1);
    if (entries > kShown)
        width += kStep;
    return width;
}

QSize RecipientFacepile::sizeHint() const
{
    if (m_entries.isEmpty())
        return { 0, 0 };
    // The 4 extra pixels are the 2 px ring on either side, which also makes the height 36 for a 32
    // px disc. One entry thus takes 36 x 36.
    return { int(std::ceil(widthFor(int(m_entries.size())))) + 4, 36 };
}

void RecipientFacepile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme colors = AppTheme::of(this).colors();
    const qreal top = 2;
    const int shown = int(std::min<qsizetype>(m_entries.size(), kShown));
    // Painted from left to right: each disc first lays down a ring in the surface colour, which
    // cuts it out from the disc before it wherever the two overlap.
    for (int i = 0; i < shown; ++i) {
        const QRectF ring(i * kStep, 0, 36, 36);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.surface);
        painter.drawEllipse(ring);
        const QRectF disc(i * kStep + 2, top, 32, 32);
        if (m_entries.at(i).isCollective)
            paintGroupDisc(painter, disc, colors);
        else
            paintInitialsDisc(painter, disc, m_entries.at(i).label, colors);
    }
    if (m_entries.size() > kShown) {
        // Takes the slot after the last shown disc, the extra step that widthFor() adds. With
        // kShown + 3 entries it reads "+3".
        const QRectF ring(shown * kStep, 0, 36, 36);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.surface);
        painter.drawEllipse(ring);
        const QRectF disc(shown * kStep + 2, top, 32, 32);
        painter.setBrush(colors.surfaceContainerHighest);
        painter.drawEllipse(disc);
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(colors.onSurfaceVariant);
        painter.drawText(disc, Qt::AlignCenter, QStringLiteral("+%1").arg(m_entries.size() - kShown));
    }
}

bool RecipientFacepile::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    // Each kStep of width belongs to one disc, so an overlap counts for the right-hand one, which
    // is painted on top. Capping at kShown keeps the whole "+N" disc, wider than one step, on the
    // same index.
    const int index = std::min(int(help->pos().x() / kStep), kShown);
    QString text;
    if (index < kShown && index < m_entries.size()) {
        text = m_entries.at(index).label;
    } else if (m_entries.size() > kShown) {
        QStringList hidden;
        for (qsizetype i = kShown; i < m_entries.size(); ++i)
            hidden.append(m_entries.at(i).label);
        // Over the "+N" disc the tooltip lists the hidden entries, one per line.
        text = hidden.join(QLatin1Char('\n'));
    }
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this); // the tooltip window is plain text (PlainTextPolicy)
    // Reported as handled even without text, so that QWidget's own tooltip handling does not run.
    return true;
}

StagedRecipientsBar::StagedRecipientsBar(QWidget* parent)
    : QWidget(parent)
    , m_facepile(new RecipientFacepile(this))
    , m_summary(new TextLabel(QString(), TextLevel::bodyMedium, TextTone::standard, this))
    , m_toggle(new AppButton(QStringLiteral("Modifier"), AppButtonVariant::Text, this))
{
    setObjectName(QStringLiteral("stagedRecipientsBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_facepile);
    m_summary->setObjectName(QStringLiteral("stagedSummary"));
    // With an ignored size hint and a minimum of 1, a long summary cannot widen the bar; it gets
    // only what the discs and the button leave. setEntries() puts the full text in the tooltip.
    m_summary->setMinimumWidth(1);
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_summary, 1);
    m_toggle->setObjectName(QStringLiteral("stagedToggle"));
    row->addWidget(m_toggle);
    // The bar does not flip anything itself: the owner answers the signal by calling setEntries()
    // with the new `expanded`, which sets the button's label.
    connect(m_toggle, &QAbstractButton::clicked, this, &StagedRecipientsBar::toggleRequested);
}

void StagedRecipientsBar::setEntries(const QList<FacepileEntry>& entries, bool expanded)
{
    m_facepile->setEntries(entries);
    const QString summary = RecipientFacepile::summarize(entries);
    m_summary->setText(summary);
    m_summary->setToolTip(summary);
    m_toggle->setLabel(expanded ? QStringLiteral("Masquer") : QStringLiteral("Modifier"));
}

RecipientSuggestionsList::RecipientSuggestionsList(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("recipientSuggestions"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

// Rebuilds the list from nothing for each state. A state that is none of the four tested below
// leaves it empty.
void RecipientSuggestionsList::setState(const RecipientSearchState& state)
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        // Deleted later because a row may still be inside its own mouse release when the choice it
        // reports leads to a new state. The layout item is separate from its widget and can go at
        // once; spacings have no widget.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (std::holds_alternative<RecipientSearchLoading>(state)) {
        auto* ring = new ProgressRing(18, this);
        m_column->addSpacing(12);
        m_column->addWidget(ring, 0, Qt::AlignHCenter);
        m_column->addSpacing(12);
    } else if (std::holds_alternative<RecipientSearchEmpty>(state)) {
        auto* label = new TextLabel(QStringLiteral("Aucun résultat"), TextLevel::bodySmall, TextTone::muted, this);
        label->setObjectName(QStringLiteral("suggestionsEmpty"));
        m_column->addWidget(label);
    } else if (std::holds_alternative<RecipientSearchError>(state)) {
        auto* label
            = new TextLabel(QStringLiteral("Recherche indisponible"), TextLevel::bodySmall, TextTone::error, this);
        label->setObjectName(QStringLiteral("suggestionsError"));
        m_column->addWidget(label);
    } else if (const auto* loaded = std::get_if<RecipientSearchLoaded>(&state)) {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Created without a parent because QScrollArea::setWidget() takes ownership of it. The
        // rows are added first so that its size hint below counts them.
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const Recipient& recipient : loaded->recipients)
            rows->addWidget(buildRow(recipient));
        scroll->setWidget(list);
        // Equal minimum and maximum pin the height: the rows plus 2 px while that fits, and
        // kMaxListHeight beyond it, where the list scrolls.
        scroll->setMaximumHeight(std::min(kMaxListHeight, list->sizeHint().height() + 2));
        scroll->setMinimumHeight(std::min(kMaxListHeight, list->sizeHint().height() + 2));
        m_column->addWidget(scroll);
    }
    updateGeometry();
}

QWidget* RecipientSuggestionsList::buildRow(const Recipient& recipient)
{
    // No parent yet: the caller's layout hands the row to the list widget, which then owns it. The
    // callback turns the row's choice into this widget's signal.
    auto* row = new SuggestionRow(
        recipient, [this](const Recipient& chosen) { Q_EMIT recipientChosen(chosen); }, nullptr);
    row->setObjectName(QStringLiteral("suggestionRow"));
    row->setAccessibleName(recipient.shownName());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(12);
    const bool collective = SharePrincipalTypeMapping::isCollective(recipient.type);
    if (collective) {
        const ColorScheme colors = AppTheme::of(this).colors();
        auto* disc = new QLabel(row);
        // Sized in device pixels, 56 x 56 at a ratio of 2. The ratio is set before the painter
        // opens, so the disc is still drawn in 28 x 28 logical units and stays sharp.
        QPixmap pixmap(28 * devicePixelRatioF(), 28 * devicePixelRatioF());
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        // A new QPixmap holds undefined pixels; without this fill they would show around the disc.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paintGroupDisc(painter, QRectF(0, 0, 28, 28), colors);
        // Painting must be finished before the label takes the pixmap.
        painter.end();
        disc->setPixmap(pixmap);
        disc->setFixedSize(28, 28);
        layout->addWidget(disc);
    } else {
        // Radius 14 gives the same 28 px as the group disc, so names line up across both kinds of
        // rows.
        layout->addWidget(new RecipientAvatar(recipient.shownName(), recipient.avatarUrl, 14, row));
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new TextLabel(displayName(recipient.shownName()), TextLevel::bodyMedium, TextTone::standard, row);
    // As in the staged bar, a long name cannot widen the row; it gets the width left beside the
    // avatar.
    title->setMinimumWidth(1);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont font = title->font();
    font.setWeight(QFont::Medium);
    title->setFont(font);
    texts->addWidget(title);
    const QString subtitle = collective ? share_texts::groupSubtitle(recipient.memberCount, recipient.description)
                                        : recipient.email;
    // Without a subtitle no label is added, so the row holds its title alone instead of keeping an
    // empty line.
    if (!subtitle.isEmpty()) {
        auto* sub = new TextLabel(subtitle, TextLevel::bodySmall, TextTone::muted, row);
        sub->setObjectName(QStringLiteral("suggestionSubtitle"));
        sub->setMinimumWidth(1);
        sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);
    return row;
}

ExternalSecurityCallout::ExternalSecurityCallout(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("externalSecurityCallout"));
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    // Aligned to the top so that the icon stays beside the title when the paragraph wraps over
    // several lines.
    row->addWidget(new IconLabel(AppIconGlyph::WarningAmber, 18, colors.onErrorContainer, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new TextLabel(QStringLiteral("Partage externe"), TextLevel::labelLarge, TextTone::standard, this);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    texts->addWidget(title);
    texts->addWidget(TextLabel::paragraph(
        QStringLiteral("Vous partagez avec des personnes hors de votre organisation. Les invites externes conservent "
                       "l'acces jusqu'a revocation manuelle."),
        TextLevel::bodySmall, TextTone::standard, this));
    row->addLayout(texts, 1);
}

// The rounded background is painted here, beneath the icon and the texts, since child widgets are
// drawn after their parent.
void ExternalSecurityCallout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, AppTheme::of(this).colors().errorContainer);
}

} // namespace korvane

#include "moc_recipient_components.cpp"

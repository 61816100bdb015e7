/*
 * Builds the tile for one conflict and updates it in place. The constructor lays out a column of
 * heading, kind, detection time, optional detail lines and three buttons, and setConflict() later
 * rewrites the texts of those same labels. The detail lines are made, changed or deleted as their
 * data comes and goes, placed by their distance from the detection line. The tile settles nothing
 * itself: a click on a button only emits the matching signal.
 */
#include "features/sync/presentation/conflict_tile.h"

#include "core/utils/format_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/elided_name_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kConflictIconSize = 22;

// Takes its colour from the theme at each paint, so a repaint is enough to follow a change of
// theme.
class ConflictTileIcon : public QWidget {
public:
    explicit ConflictTileIcon(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(kConflictIconSize, kConflictIconSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        AppIcon::paint(painter, AppIconGlyph::WarningAmber, QRectF(rect()), AppTheme::of(this).colors().error);
    }
};

AppButton* conflictTileButton(const QString& label, const QString& objectName, QWidget* parent)
{
    auto* button = new AppButton(label, AppButtonVariant::Secondary, parent);
    button->setObjectName(objectName);
    button->setSize(AppButtonSize::Small);
    return button;
}

} // namespace

// An unknown kind is shown raw rather than hidden, so a new kind still gives the tile some text.
QString ConflictTile::kindLabel(const QString& kind)
{
    if (kind == QLatin1String("update_update"))
        return QStringLiteral("Modifié des deux côtés");
    if (kind == QLatin1String("update_delete"))
        return QStringLiteral("Modifié localement, supprimé sur le serveur");
    if (kind == QLatin1String("move_move"))
        return QStringLiteral("Déplacé des deux côtés");
    return kind;
}

QString ConflictTile::formatTime(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QString> ConflictTile::metadataLine(const ConflictView& conflict)
{
    // Each part depends on whether its value is there, not on what it is: a size of 0 is still
    // shown. The separator appears only when both parts do.
    QStringList parts;
    if (conflict.sizeBytes)
        parts << QStringLiteral("Taille locale ") + formatBytes(*conflict.sizeBytes);
    if (conflict.updatedAt)
        parts << QStringLiteral("Modifié le ") + formatTime(*conflict.updatedAt);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" - "));
}

std::optional<QString> ConflictTile::fingerprintLine(const ConflictView& conflict)
{
    // A hash can be present yet empty; both cases give no line, rather than the label with nothing
    // after it.
    if (!conflict.contentHash || conflict.contentHash->isEmpty())
        return std::nullopt;
    return QStringLiteral("Empreinte ") + conflict.contentHash->left(12);
}

ConflictTile::ConflictTile(const ConflictView& conflict, QWidget* parent)
    : QWidget(parent)
    , m_conflict(conflict)
{
    setObjectName(QStringLiteral("conflictTile"));
    auto* column = new QVBoxLayout(this);
    // Kept because showDetailLines(), called below and on later updates, finds its insertion point
    // through it.
    m_column = column;
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(new ConflictTileIcon(this), 0, Qt::AlignVCenter);
    // The item's name from the cache or the service; the tile's width is the list's.
    m_name = new ElidedNameLabel(conflict.name.value_or(conflict.itemId), this);
    // The width the name asks for is ignored, so a long name cannot widen the tile; the stretch of
    // 1 gives it what the icon leaves.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_name->setObjectName(QStringLiteral("conflictName"));
    TextStyleBinding::bind(m_name, [](const AppTheme& theme) { return theme.text().titleMedium.withWeight(700); });
    heading->addWidget(m_name, 1);
    column->addLayout(heading);

    m_kind = TextLabel::paragraph(kindLabel(conflict.kind), TextLevel::bodyMedium, TextTone::standard, this);
    m_kind->setObjectName(QStringLiteral("conflictKind"));
    column->addWidget(m_kind);
    m_detected = TextLabel::paragraph(detectedLine(conflict), TextLevel::bodySmall, TextTone::variant, this);
    m_detected->setObjectName(QStringLiteral("conflictDetected"));
    column->addWidget(m_detected);
    // Can run before the buttons are added, as the lines are inserted right after the detection
    // line, not at the column's end.
    showDetailLines();

    column->addSpacing(8);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(8);
    AppButton* keepLocal = conflictTileButton(kKeepLocalLabel, QStringLiteral("keepLocalButton"), this);
    AppButton* keepRemote = conflictTileButton(kKeepRemoteLabel, QStringLiteral("keepRemoteButton"), this);
    // Equal policies here and equal stretches below let the two buttons share the row's width.
    keepLocal->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    keepRemote->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    choices->addWidget(keepLocal, 1);
    choices->addWidget(keepRemote, 1);
    column->addLayout(choices);
    AppButton* keepBoth = conflictTileButton(kKeepBothLabel, QStringLiteral("keepBothButton"), this);
    keepBoth->setFullWidth(true);
    keepBoth->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(keepBoth);

    // The signals carry no argument; a receiver that needs the conflict can read it from
    // conflict().
    connect(keepLocal, &QAbstractButton::clicked, this, &ConflictTile::keepLocalRequested);
    connect(keepRemote, &QAbstractButton::clicked, this, &ConflictTile::keepRemoteRequested);
    connect(keepBoth, &QAbstractButton::clicked, this, &ConflictTile::keepBothRequested);
}

// An equal conflict changes nothing. Otherwise only labels are touched: the buttons and their
// connections stay as they are.
void ConflictTile::setConflict(const ConflictView& conflict)
{
    if (conflict == m_conflict)
        return;
    m_conflict = conflict;
    // The cast holds because the constructor creates m_name as an ElidedNameLabel; the member is
    // only declared as a QLabel. As at first, the item's id stands in for a missing name.
    static_cast<ElidedNameLabel*>(m_name)->setName(conflict.name.value_or(conflict.itemId));
    m_kind->setText(kindLabel(conflict.kind));
    m_detected->setText(detectedLine(conflict));
    showDetailLines();
}

QString ConflictTile::detectedLine(const ConflictView& conflict)
{
    return QStringLiteral("Détecté le ") + formatTime(conflict.createdAt);
}

// The metadata line, then the fingerprint under it, only when the cache knows them.
void ConflictTile::showDetailLines()
{
    const std::optional<QString> metadata = metadataLine(m_conflict);
    // The fingerprint depends on the metadata line: with a hash but neither size nor update time,
    // neither line is shown.
    const std::optional<QString> fingerprint = metadata ? fingerprintLine(m_conflict) : std::nullopt;
    // Heading, kind and detection line are items 0, 1 and 2 of the column, so the metadata goes in
    // at 3 and the fingerprint at 4.
    const int below = m_column->indexOf(m_detected) + 1;
    showDetailLine(m_metadata, metadata, QStringLiteral("conflictMetadata"), below);
    // Must follow the call above, which may just have created or deleted m_metadata and so decides
    // the place.
    showDetailLine(m_fingerprint, fingerprint, QStringLiteral("conflictFingerprint"), below + (m_metadata ? 1 : 0));
}

// Takes the member pointer by reference, so that a label made or deleted here is recorded in
// m_metadata or m_fingerprint. The place counts only when the label is made; an existing one stays
// where it is.
void ConflictTile::showDetailLine(QLabel*& line, const std::optional<QString>& text, const QString& name, int at)
{
    if (!text) {
        // Deleting a widget also takes it out of its layout and its parent, and deleting null does
        // nothing. The pointer is then cleared, so the next text makes a new label.
        delete line;
        line = nullptr;
        return;
    }
    if (!line) {
        line = TextLabel::paragraph(*text, TextLevel::bodySmall, TextTone::variant, this);
        line->setObjectName(name);
        m_column->insertWidget(at, line);
        return;
    }
    line->setText(*text);
}

} // namespace korvane

#include "moc_conflict_tile.cpp"

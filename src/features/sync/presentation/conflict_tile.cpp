#include "features/sync/presentation/conflict_tile.h"

#include "core/utils/format_bytes.h"
#include "design_system/controls/app_button.h"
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

// The item's name from the cache or the service: elided to the width it gets, and
// shown as plain text.
class ConflictTileName : public QLabel {
public:
    ConflictTileName(QString text, QWidget* parent)
        : QLabel(parent)
        , m_full(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        setToolTip(m_full);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(m_full);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

QLabel* conflictTileText(const QString& text, const QString& objectName, QWidget* parent, bool secondary)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (secondary) {
        TextStyleBinding::bind(label,
            [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); });
    } else {
        TextStyleBinding::bind(label, [](const AppTheme& theme) { return theme.text().bodyMedium; });
    }
    return label;
}

AppButton* conflictTileButton(const QString& label, const QString& objectName, QWidget* parent)
{
    auto* button = new AppButton(label, AppButtonVariant::Secondary, parent);
    button->setObjectName(objectName);
    button->setSize(AppButtonSize::Small);
    return button;
}

} // namespace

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
    if (!conflict.contentHash || conflict.contentHash->isEmpty())
        return std::nullopt;
    return QStringLiteral("Empreinte ") + conflict.contentHash->left(12);
}

ConflictTile::ConflictTile(const ConflictView& conflict, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("conflictTile"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(new ConflictTileIcon(this), 0, Qt::AlignVCenter);
    auto* name = new ConflictTileName(conflict.name.value_or(conflict.itemId), this);
    name->setObjectName(QStringLiteral("conflictName"));
    TextStyleBinding::bind(name, [](const AppTheme& theme) { return theme.text().titleMedium.withWeight(700); });
    heading->addWidget(name, 1);
    column->addLayout(heading);

    column->addWidget(conflictTileText(kindLabel(conflict.kind), QStringLiteral("conflictKind"), this, false));
    column->addWidget(conflictTileText(QStringLiteral("Détecté le ") + formatTime(conflict.createdAt),
        QStringLiteral("conflictDetected"), this, true));
    if (const std::optional<QString> metadata = metadataLine(conflict)) {
        column->addWidget(conflictTileText(*metadata, QStringLiteral("conflictMetadata"), this, true));
        if (const std::optional<QString> fingerprint = fingerprintLine(conflict))
            column->addWidget(conflictTileText(*fingerprint, QStringLiteral("conflictFingerprint"), this, true));
    }

    column->addSpacing(8);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(8);
    AppButton* keepLocal = conflictTileButton(kKeepLocalLabel, QStringLiteral("keepLocalButton"), this);
    AppButton* keepRemote = conflictTileButton(kKeepRemoteLabel, QStringLiteral("keepRemoteButton"), this);
    keepLocal->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    keepRemote->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    choices->addWidget(keepLocal, 1);
    choices->addWidget(keepRemote, 1);
    column->addLayout(choices);
    AppButton* keepBoth = conflictTileButton(kKeepBothLabel, QStringLiteral("keepBothButton"), this);
    keepBoth->setFullWidth(true);
    keepBoth->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(keepBoth);

    connect(keepLocal, &QAbstractButton::clicked, this, &ConflictTile::keepLocalRequested);
    connect(keepRemote, &QAbstractButton::clicked, this, &ConflictTile::keepRemoteRequested);
    connect(keepBoth, &QAbstractButton::clicked, this, &ConflictTile::keepBothRequested);
}

} // namespace korvane

#include "moc_conflict_tile.cpp"

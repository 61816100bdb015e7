/*
 * Lays out a list of recovery codes in a grid, with one button to copy them all and one to confirm
 * that they have been stored. The constructor does all the work, and the codes stay as given for
 * the life of the panel: new codes need a new panel. Copying goes through SecretClipboard with the
 * timer source passed in, while the confirmation is only passed on through acknowledged, leaving
 * it to the receiver to remove the panel.
 */
#include "features/security/presentation/recovery_codes_panel.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/outlined_box.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/app_snackbar.h"
#include "features/security/presentation/secret_clipboard.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kCodeColumns = 4;

} // namespace

RecoveryCodesPanel::RecoveryCodesPanel(const QStringList& codes, TimerSource* clipboardTimers, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("recoveryCodesPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* title = TextLabel::paragraph(QStringLiteral("Codes de secours"), this);
    TextStyleBinding::bind(title, [](const AppTheme& theme) { return theme.text().titleSmall.withWeight(600); });
    column->addWidget(title);
    column->addWidget(TextLabel::paragraph(
        QStringLiteral("Chaque code n'est utilisable qu'une fois, à la place du code de votre application "
                       "d'authentification. Conservez-les en lieu sûr : ils ne seront JAMAIS réaffichés."),
        TextLevel::bodyMedium, TextTone::standard, this));

    auto* box = new OutlinedBox(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    // Fills the grid row by row: with four columns, index 5 lands in row 1, column 1, and ten
    // codes take three rows, the last holding two. An empty list leaves an empty box.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        QLabel* code = TextLabel::paragraph(codes.at(i), box);
        code->setObjectName(QStringLiteral("recoveryCode"));
        // Without wrapping, a code stays on one line and can't be misread as two.
        code->setWordWrap(false);
        code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        TextStyleBinding::bind(code, [](const AppTheme& theme) {
            TextStyle style = theme.text().bodyLarge;
            // Only the font family is replaced, by the system's fixed-width one, so that
            // characters line up between codes; the rest of the theme's style is kept.
            style.font.setFamilies({ QFontDatabase::systemFont(QFontDatabase::FixedFont).family() });
            return style;
        });
        grid->addWidget(code, int(i / kCodeColumns), int(i % kCodeColumns));
    }
    column->addWidget(box);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto* copyAll = new AppButton(QStringLiteral("Tout copier"), AppButtonVariant::Text, this);
    copyAll->setObjectName(QStringLiteral("copyAllCodesButton"));
    copyAll->setLeadingIcon(AppIconGlyph::Copy);
    // One code per line, with no line break after the last. The click handler holds its own copy
    // of this text, because the codes reference may no longer be valid once the constructor has
    // returned. The clipboardTimers pointer is captured as it is, so a timer source given here
    // must outlive the button.
    const QString joined = codes.join(QLatin1Char('\n'));
    connect(copyAll, &AppButton::clicked, this, [this, joined, clipboardTimers] {
        SecretClipboard::copy(joined, clipboardTimers);
        AppSnackbar::success(this, QStringLiteral("Codes copiés."));
    });
    auto* done = new AppButton(QStringLiteral("J'ai mis mes codes à l'abri"), AppButtonVariant::Primary, this);
    done->setObjectName(QStringLiteral("acknowledgeCodesButton"));
    connect(done, &AppButton::clicked, this, &RecoveryCodesPanel::acknowledged);
    actions->addWidget(copyAll);
    actions->addStretch(1);
    actions->addWidget(done);
    column->addLayout(actions);
}

} // namespace korvane

#include "moc_recovery_codes_panel.cpp"

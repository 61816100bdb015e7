/*
 * Runs a search box whose results drop down in a panel laid over the window. Typed text goes to
 * the cubit with the active drive's id, and each state the cubit reports rebuilds the panel:
 * recent queries, a progress ring, an error or the first hits. One event filter serves the line
 * edit, the window and, while the panel is shown, the whole application; it handles the keys, the
 * resizing, and the presses or focus changes that close the panel. The rows under arrow-key
 * control live in a list that is rebuilt with the panel, which also resets the current row.
 */
#include "features/search/presentation/header_search_field.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/navigation/back_keys.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/domain/drive.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/search/application/search_cubit.h"
#include "features/search/data/search_history_store.h"
#include "features/search/presentation/open_folder_hit.h"
#include "features/search/presentation/search_hit_row.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace korvane {

namespace {

// One recent query: a tap searches it again, the cross forgets it.
class HeaderHistoryRow : public QWidget {
public:
    HeaderHistoryRow(const QString& entry, std::function<void()> tap, std::function<void()> remove, QWidget* parent)
        : QWidget(parent)
        , m_tap(std::move(tap))
    {
        setObjectName(QStringLiteral("headerSearchHistoryRow"));
        setProperty("entry", entry);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves, which paintEvent needs since
        // it reads underMouse().
        setAttribute(Qt::WA_Hover);
        const ColorScheme& colors = AppTheme::of(parent).colors();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 4, 4, 4);
        row->setSpacing(10);
        auto* icon = new QLabel(this);
        icon->setPixmap(AppIcon::pixmap(AppIconGlyph::History, 18, colors.onSurfaceVariant));
        row->addWidget(icon);
        auto* text = new QLabel(this);
        text->setObjectName(QStringLiteral("headerSearchHistoryText"));
        text->setTextFormat(Qt::PlainText);
        // Ignoring the text's own width lets a long entry shrink to the space left in the row
        // instead of widening it; resizeEvent then cuts the text to fit.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_entry = displayName(entry);
        text->setText(m_entry);
        m_text = text;
        TextStyleBinding::bind(text, [](const AppTheme& theme) { return theme.text().bodyMedium; });
        row->addWidget(text, 1);
        auto* cross = new QToolButton(this);
        cross->setObjectName(QStringLiteral("headerSearchHistoryRemove"));
        cross->setAutoRaise(true);
        // A click on the cross must not take the focus from the field, or the arrow keys and
        // further typing would no longer reach it.
        cross->setFocusPolicy(Qt::NoFocus);
        cross->setToolTip(QStringLiteral("Supprimer de l'historique"));
        cross->setIcon(AppIcon::icon(AppIconGlyph::Close, 16, colors.onSurfaceVariant));
        connect(cross, &QToolButton::clicked, this, [remove = std::move(remove)] { remove(); });
        row->addWidget(cross);
    }

    // Marks the row the arrow keys are on; moveCurrent clears the old row's mark before it sets
    // the new one.
    void setCurrent(bool current)
    {
        m_current = current;
        update();
    }
    void activate() { m_tap(); }

protected:
    // Acts on release, and only inside the row, so a press dragged off the row before letting go
    // does nothing. The cross is a button that takes its own clicks, so removing an entry does not
    // search it as well.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tap();
    }
    void paintEvent(QPaintEvent*) override
    {
        // The row is painted only when hovered or current. Being current wins over hovering, with
        // the stronger tint: 0.08 against 0.05.
        if (!underMouse() && !m_current)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), withAlpha(AppTheme::of(this).colors().onSurface, m_current ? 0.08 : 0.05));
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Cuts from m_entry, not from the label's text, which may already be shortened; otherwise
        // a row that grew wider could not get its missing letters back.
        m_text->setText(m_text->fontMetrics().elidedText(m_entry, Qt::ElideRight, m_text->width()));
    }

private:
    std::function<void()> m_tap;
    QLabel* m_text = nullptr;
    QString m_entry;
    bool m_current = false;
};

// One line of the panel with an icon: no recent search, a failed search, no hit (whose
// label `shown` is, when given).
QWidget* headerSearchNotice(
    AppIconGlyph glyph, const QString& text, const QString& name, QWidget* parent, QLabel* shown = nullptr)
{
    auto* line = new QWidget(parent);
    line->setObjectName(name);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto* icon = new QLabel(line);
    icon->setPixmap(AppIcon::pixmap(glyph, 18, AppTheme::of(parent).colors().onSurfaceVariant));
    row->addWidget(icon);
    // A caller that passes its own label gives it up to the line, which becomes its parent and so
    // deletes it; `text` is then unused. Without one, a plain word-wrapping label is made from
    // `text`.
    QLabel* label = shown;
    if (label) {
        label->setParent(line);
    } else {
        label = new QLabel(line);
        label->setObjectName(QStringLiteral("headerSearchNoticeText"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setText(text);
    }
    TextStyleBinding::bind(label, [](const AppTheme& theme) {
        return theme.text().bodyMedium.withColor(theme.colors().onSurfaceVariant);
    });
    row->addWidget(label, 1);
    return line;
}

// "Aucun résultat pour « query »" on one line: a query too long for the panel is cut
// with "…" inside the quotes, which stay in sight; the tooltip holds it whole.
class HeaderNoResultLabel : public QLabel {
public:
    HeaderNoResultLabel(const QString& query, QWidget* parent)
        : QLabel(parent)
        , m_query(displayName(query))
    {
        setObjectName(QStringLiteral("headerSearchNoticeText"));
        setTextFormat(Qt::PlainText);
        // Together with the minimum width of 1, this lets the label be narrower than its sentence.
        // If the text set the width, there would be nothing to cut it to.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(1);
        setToolTip(displayNameWrapping(query));
        refit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        refit();
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        // A new font changes the width of the letters without resizing the label, for instance
        // when a text style is applied after construction, so the cut has to be computed again.
        if (event->type() == QEvent::FontChange)
            refit();
    }

private:
    // Measures the fixed words first and gives the query what is left. With a width of 300 and
    // fixed words taking 180, the query is cut to 120 and the closing quote stays visible. When
    // what is left cannot hold more than the "…" itself, the whole sentence is cut at its end
    // instead.
    void refit()
    {
        static const QString before = QStringLiteral("Aucun résultat pour « ");
        static const QString after = QStringLiteral(" »");
        const QFontMetrics metrics = fontMetrics();
        const int width = std::max(1, contentsRect().width());
        const int room = width - metrics.horizontalAdvance(before + after);
        const QString shown = room > metrics.horizontalAdvance(QChar(0x2026))
            ? before + metrics.elidedText(m_query, Qt::ElideRight, room) + after
            : metrics.elidedText(before + m_query + after, Qt::ElideRight, width);
        // Setting a text asks for a new layout, which can resize the label and come back here;
        // skipping an unchanged text ends that circle.
        if (shown != text())
            setText(shown);
    }

    QString m_query;
};

// Holds both looks of the button, as a plain QPushButton has no current state of its own:
// moveCurrent swaps the whole style sheet. The tints are written as #AARRGGBB, since the short
// colour name would lose their transparency.
QString headerSeeAllStyle(const ColorScheme& colors, bool current)
{
    return QStringLiteral("QPushButton { border: none; padding: 10px; background: %1; color: %2; font-weight: 600; }"
                          " QPushButton:hover { background: %3; }")
        .arg(current ? withAlpha(colors.primary, 0.12).name(QColor::HexArgb) : QStringLiteral("transparent"),
            colors.primary.name(), withAlpha(colors.primary, 0.08).name(QColor::HexArgb));
}

} // namespace

// The cubit is made from m_deps, so m_deps has to stay declared before m_cubit in the class. No
// window is looked up here, because the widget may not be in its final one yet; showEvent does
// that. The panel is likewise left to the first openPanel.
HeaderSearchField::HeaderSearchField(HeaderSearchFieldDependencies deps, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_cubit(m_deps.makeSearch())
{
    setObjectName(QStringLiteral("headerSearch"));
    setMaximumWidth(kMaxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Shows either the field or the look-alike button. The first widget added becomes the current
    // one, so the field is in place until refreshMode has a window width to judge by.
    m_modes = new QStackedLayout(this);
    m_modes->setContentsMargins(0, 0, 0, 0);

    m_field = new AppTextField(AppTextFieldVariant::Search, this);
    m_field->setObjectName(QStringLiteral("headerSearchField"));
    m_field->setHint(QStringLiteral("Rechercher dans le Drive..."));
    m_field->lineEdit()->installEventFilter(this);
    // Escape closes the panel and leaves the query as typed.
    BackKeys::leaveEscapeTo(m_field->lineEdit());
    connect(m_field, &AppTextField::textChanged, this, &HeaderSearchField::onQueryChanged);
    // A tap is needed besides the focus event: when the field already has the focus but the panel
    // is closed, as after coming back to the window, clicking it brings no new FocusIn.
    connect(m_field, &AppTextField::tapped, this, &HeaderSearchField::openPanel);
    m_modes->addWidget(m_field);

    const ColorScheme& colors = AppTheme::of(this).colors();
    m_affordance = new QPushButton(this);
    m_affordance->setObjectName(QStringLiteral("headerSearchAffordance"));
    m_affordance->setCursor(Qt::PointingHandCursor);
    m_affordance->setFixedHeight(40);
    m_affordance->setIcon(AppIcon::icon(AppIconGlyph::Search, 20, colors.onSurfaceVariant));
    m_affordance->setText(QStringLiteral("Rechercher dans le Drive..."));
    m_affordance->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding: 0 14px; border-radius: 20px; border: none;"
                       " background: %1; color: %2; }")
            .arg(colors.surfaceContainerHigh.name(), colors.onSurfaceVariant.name()));
    connect(m_affordance, &QPushButton::clicked, this, [this] {
        if (m_deps.openSearchPage)
            m_deps.openSearchPage(this, QString());
    });
    m_modes->addWidget(m_affordance);

    // The panel is rebuilt from the cubit's current state at each change, so no state is passed
    // along or kept here.
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &HeaderSearchField::renderPanel);
    m_entries = m_deps.history.entries();
}

// The panel is a child of the window and would outlive the field, with rows whose callbacks hold
// `this`, so it is deleted here. If the window has already destroyed it, the QPointer is null and
// the delete does nothing. The cubit is disconnected before it is closed, so that nothing it emits
// while closing reaches renderPanel on a half-destroyed field.
HeaderSearchField::~HeaderSearchField()
{
    qApp->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    delete m_panel;
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

bool HeaderSearchField::isPanelShown() const
{
    return m_panel && m_panel->isVisible();
}

void HeaderSearchField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchWindow();
    refreshMode();
}

void HeaderSearchField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The panel is not a child of the field, so Qt does not move or resize it along with the
    // field; it has to be placed again by hand.
    placePanel();
}

void HeaderSearchField::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placePanel();
}

// Keeps the event filter on the window the field is in now, moving it over when the field has
// changed windows. Without a parent the field is its own window, and then nothing is watched.
// Calling it again for the same window does nothing.
void HeaderSearchField::watchWindow()
{
    QWidget* top = window();
    if (top == m_window || top == this)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = top;
    m_window->installEventFilter(this);
}

// While the panel is shown, the filter sits on the application as well as on the line edit and the
// window, so one event can come through twice. Keys handled here return true, which stops the
// second pass; the other steps may be repeated without harm, as opening a shown panel or placing
// it again changes nothing.
bool HeaderSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field->lineEdit()) {
        if (event->type() == QEvent::FocusIn) {
            // The focus that comes back with the window is no request to search.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
                openPanel();
        } else if (event->type() == QEvent::ShortcutOverride) {
            // The window's own Escape and arrow shortcuts must not take the panel's keys.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (isPanelShown() && (key == Qt::Key_Escape || key == Qt::Key_Up || key == Qt::Key_Down)) {
                // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary
                // KeyPress, which the branch below then handles. With the panel closed the event
                // is left alone, and the window's shortcuts work as usual.
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Escape:
                closePanel();
                return true;
            case Qt::Key_Down:
            case Qt::Key_Up:
                // The first arrow press on a closed panel opens it without choosing a row; the
                // next one moves to the first or last row.
                if (!isPanelShown())
                    openPanel();
                else
                    moveCurrent(key->key() == Qt::Key_Down ? 1 : -1);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Without a current row, Enter starts no search, since typing has already sent the
                // query to the cubit; it just puts the text in the history.
                if (isPanelShown() && m_current >= 0 && m_current < m_rows.size())
                    activateCurrent();
                else
                    recordQuery(m_field->text());
                return true;
            default:
                break;
            }
        }
    } else if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        refreshMode();
        placePanel();
    } else if (event->type() == QEvent::MouseButtonPress && isPanelShown()
        && static_cast<QMouseEvent*>(event)->button() != Qt::BackButton) {
        // The field and the panel are one region: a press anywhere else closes the panel.
        // The mouse's back button presses nothing: it is a way back, which may be the one
        // that brings the panel back.
        auto* target = qobject_cast<QWidget*>(watched);
        // The window test leaves the panel open for presses in dialogs and menus, which are
        // windows of their own. A watched object that is not a widget gives a null target and is
        // ignored.
        if (target && target->window() == m_window && target != this && !isAncestorOf(target)
            && target != m_panel.data() && !m_panel->isAncestorOf(target))
            closePanel();
    } else if (event->type() == QEvent::FocusIn && isPanelShown()) {
        // The keys gone on to the page (Tab, a shortcut): the panel would hide what they
        // reach. The field keeps its query.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target->window() == m_window && target != this && !isAncestorOf(target)
            && !m_panel->isAncestorOf(target) && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason)
            closePanel(false);
    }
    return QWidget::eventFilter(watched, event);
}

// The choice depends on the window's width, not the field's: at 720 the field is shown, at 719 the
// button. The panel is closed before the switch, as it hangs from the field and would otherwise
// stay over the page with nothing above it.
void HeaderSearchField::refreshMode()
{
    if (!m_window)
        return;
    const bool wide = m_window->width() >= kWideFrom;
    QWidget* wanted = wide ? static_cast<QWidget*>(m_field) : m_affordance;
    if (m_modes->currentWidget() == wanted)
        return;
    if (!wide)
        closePanel();
    m_modes->setCurrentWidget(wanted);
}

void HeaderSearchField::onQueryChanged(const QString& text)
{
    // Stays empty until the active drive is loaded; the query is passed on all the same, without a
    // drive id.
    std::optional<QString> driveId;
    if (const auto* loaded = m_deps.activeDrive.as<ActiveDriveLoaded>())
        driveId = loaded->drive.id;
    m_cubit->queryChanged(text, driveId);
    openPanel();
}

// Does nothing when the panel is already shown or the button is in the field's place, so the
// several events that ask for it can call it freely. The frame is built once and then hidden and
// shown again, while its rows are renewed at each opening.
void HeaderSearchField::openPanel()
{
    if (isPanelShown() || m_modes->currentWidget() != m_field)
        return;
    watchWindow();
    if (!m_window)
        return;
    if (!m_panel) {
        m_panel = new QFrame(m_window);
        m_panel->setObjectName(QStringLiteral("headerSearchPanel"));
        const ColorScheme& colors = AppTheme::of(this).colors();
        m_panel->setStyleSheet(QStringLiteral("QFrame#headerSearchPanel { background: %1; border: 1px solid %2;"
                                              " border-radius: 12px; }")
                                   .arg(colors.surfaceContainerLow.name(), colors.outlineVariant.name()));
        auto* shadow = new QGraphicsDropShadowEffect(m_panel);
        shadow->setBlurRadius(24);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(0, 0, 0, 60));
        m_panel->setGraphicsEffect(shadow);
        auto* frameColumn = new QVBoxLayout(m_panel);
        frameColumn->setContentsMargins(1, 6, 1, 6);
        auto* scroll = new QScrollArea(m_panel);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The field's arrows walk the panel; a stop of its own would take Shift+Tab from
        // the field into a list that shows no focus.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto* content = new QWidget(scroll);
        // renderPanel fills this column, and placePanel measures the widget that carries it, to
        // find the height the rows need.
        m_panelColumn = new QVBoxLayout(content);
        m_panelColumn->setContentsMargins(0, 0, 0, 0);
        m_panelColumn->setSpacing(0);
        scroll->setWidget(content);
        frameColumn->addWidget(scroll);
    }
    // Reads the history again, as it may have changed while the panel was closed, and draws the
    // cubit's current state.
    reloadHistory();
    m_panel->show();
    m_panel->raise();
    // Presses and focus changes elsewhere in the window can only be seen from the application. The
    // filter is taken off again in closePanel, so that events are not examined while there is no
    // panel to close.
    qApp->installEventFilter(this);
    // The placing done by renderPanel above had no effect when the panel was still hidden, so it
    // is repeated now that it is visible.
    placePanel();
}

// Hides the panel and forgets the current row but keeps the text. Giving up the focus by default
// means that the next click in the field is a new FocusIn, which opens the panel again.
void HeaderSearchField::closePanel(bool unfocus)
{
    if (isPanelShown()) {
        m_panel->hide();
        qApp->removeEventFilter(this);
    }
    m_current = -1;
    if (unfocus && m_field->lineEdit()->hasFocus())
        m_field->lineEdit()->clearFocus();
}

void HeaderSearchField::recordQuery(const QString& text)
{
    m_deps.history.record(text);
    reloadHistory();
}

void HeaderSearchField::reloadHistory()
{
    m_entries = m_deps.history.entries();
    renderPanel();
}

// The item belongs to the callback of a row that recordQuery replaces. It stays valid here because
// renderPanel deletes old rows later, not at once.
void HeaderSearchField::openHit(const DriveItem& item)
{
    recordQuery(m_field->text());
    closePanel();
    if (item.isFolder())
        fireAndForget(openFolderHit(&m_deps.activeDrive, &m_deps.browser, item), QStringLiteral("dossier trouve"));
    else if (m_deps.openFile)
        m_deps.openFile(this, item);
}

void HeaderSearchField::openFullResults()
{
    // The text is copied, without its outer spaces, before the panel is closed; the same copy goes
    // to the history and to the search page.
    const QString query = m_field->text().trimmed();
    recordQuery(query);
    closePanel();
    if (m_deps.openSearchPage)
        m_deps.openSearchPage(this, query);
}

void HeaderSearchField::onHistoryTap(const QString& entry)
{
    // Setting another text searches it through the field's change signal.
    const bool same = m_field->text() == entry;
    m_field->setText(entry);
    m_field->lineEdit()->setCursorPosition(int(entry.size()));
    m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
    if (same)
        onQueryChanged(entry);
    recordQuery(entry);
}

void HeaderSearchField::onHistoryRemove(const QString& entry)
{
    m_deps.history.remove(entry);
    reloadHistory();
}

// Empties the column and fills it for the cubit's current state. History and results give rows for
// the arrow keys; loading, the error and the empty notices give none, so the arrows then do
// nothing and Enter records the query.
void HeaderSearchField::renderPanel()
{
    if (!m_panel)
        return;
    // A row may be the one whose click runs this: it goes once its event is over.
    while (QLayoutItem* item = m_panelColumn->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once, so that the old rows are not seen among the new ones while they wait
            // to be deleted.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old rows are about to go, so the list must not keep pointers to them, and an index into
    // it would mean another row.
    m_rows.clear();
    m_current = -1;
    QWidget* host = m_panelColumn->parentWidget();
    if (m_cubit->is<SearchIdle>()) {
        if (m_entries.isEmpty()) {
            m_panelColumn->addWidget(headerSearchNotice(AppIconGlyph::History, QStringLiteral("Aucune recherche récente"),
                QStringLiteral("headerSearchNoHistory"), host));
        } else {
            auto* header = new QLabel(QStringLiteral("Recherches récentes"), host);
            header->setObjectName(QStringLiteral("headerSearchHistoryHeader"));
            header->setContentsMargins(12, 6, 12, 6);
            TextStyleBinding::bind(header, [](const AppTheme& theme) {
                return theme.text().labelMedium.withColor(theme.colors().onSurfaceVariant);
            });
            m_panelColumn->addWidget(header);
            for (const QString& entry : m_entries) {
                auto* row = new HeaderHistoryRow(
                    entry, [this, entry] { onHistoryTap(entry); }, [this, entry] { onHistoryRemove(entry); }, host);
                m_panelColumn->addWidget(row);
                m_rows.append(row);
            }
        }
    } else if (m_cubit->is<SearchLoading>()) {
        auto* line = new QWidget(host);
        line->setObjectName(QStringLiteral("headerSearchLoading"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 14, 0, 14);
        row->addWidget(new ProgressRing(20, line), 0, Qt::AlignCenter);
        m_panelColumn->addWidget(line);
    } else if (m_cubit->is<SearchError>()) {
        m_panelColumn->addWidget(headerSearchNotice(AppIconGlyph::ErrorOutline,
            QStringLiteral("La recherche a échoué. Réessayez."), QStringLiteral("headerSearchError"), host));
    } else if (const auto* results = m_cubit->as<SearchResults>()) {
        if (results->hits.isEmpty()) {
            // The label starts without a parent, and the notice line takes it over.
            m_panelColumn->addWidget(headerSearchNotice(AppIconGlyph::Search, QString(),
                QStringLiteral("headerSearchNoResult"), host, new HeaderNoResultLabel(results->query, nullptr)));
        } else {
            // With 12 hits, 8 are shown and the button below leads to the rest; with fewer than 8,
            // mid returns them all.
            for (const SearchHit& hit : results->hits.mid(0, kShownHits)) {
                // A copy, because the callback can run after the cubit has replaced the results
                // this hit belongs to.
                const DriveItem item = hit.item;
                auto* row = new SearchHitRow(item, m_deps.clock, [this, item] { openHit(item); }, host);
                m_panelColumn->addWidget(row);
                m_rows.append(row);
            }
            auto* rule = new QFrame(host);
            rule->setFrameShape(QFrame::HLine);
            rule->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::of(this).colors().outlineVariant.name()));
            m_panelColumn->addWidget(rule);
            auto* seeAll = new QPushButton(QStringLiteral("Voir tous les résultats"), host);
            seeAll->setObjectName(QStringLiteral("headerSearchSeeAll"));
            seeAll->setCursor(Qt::PointingHandCursor);
            seeAll->setFocusPolicy(Qt::NoFocus);
            seeAll->setStyleSheet(headerSeeAllStyle(AppTheme::of(this).colors(), false));
            connect(seeAll, &QPushButton::clicked, this, &HeaderSearchField::openFullResults);
            m_panelColumn->addWidget(seeAll);
            // The button is the last row in the arrows' order, so Up with no current row goes
            // straight to it.
            m_rows.append(seeAll);
        }
    }
    // Shown now, not when the layout gets to it, so that the panel's height counts them.
    for (int i = 0; i < m_panelColumn->count(); ++i) {
        if (QWidget* widget = m_panelColumn->itemAt(i)->widget())
            widget->show();
    }
    // The new content may be taller or shorter than the old, so the panel's height is worked out
    // again.
    placePanel();
}

// Sets the panel 4 pixels below the field, in the window's coordinates and as wide as the field.
// The height is the smallest of the content, the fixed maximum and the room down to 8 pixels above
// the window's edge. With content of 614, a window of 400 and a top at 60, the room is 332 and the
// list scrolls inside it. The room counts as at least 80, however low the window is.
void HeaderSearchField::placePanel()
{
    if (!isPanelShown() || !m_window)
        return;
    const QPoint corner = m_field->mapTo(m_window, QPoint(0, m_field->height() + 4));
    const int contentHeight = m_panelColumn->parentWidget()->sizeHint().height() + 14;
    const int room = std::max(80, m_window->height() - corner.y() - 8);
    const int height = std::min({ contentHeight, kPanelMaxHeight, room });
    m_panel->setGeometry(corner.x(), corner.y(), m_field->width(), height);
    m_panel->raise();
}

void HeaderSearchField::moveCurrent(int step)
{
    if (m_rows.isEmpty())
        return;
    const int count = int(m_rows.size());
    // Adding the count keeps the remainder from going negative. With 9 rows, Down from 8 gives (8
    // + 1 + 9) % 9 = 0, and Up from 0 gives (0 - 1 + 9) % 9 = 8. From no row, Down starts at the
    // first and Up at the last.
    const int next = m_current < 0 ? (step > 0 ? 0 : count - 1) : (m_current + step + count) % count;
    // History rows have no Q_OBJECT of their own, so qobject_cast cannot pick them out; they are
    // what remains after the other two kinds. A new kind of row needs its own test before the last
    // branch, here and in activateCurrent.
    auto mark = [this](int index, bool current) {
        QWidget* row = m_rows.at(index);
        if (auto* hit = qobject_cast<SearchHitRow*>(row))
            hit->setCurrent(current);
        else if (auto* button = qobject_cast<QPushButton*>(row))
            button->setStyleSheet(headerSeeAllStyle(AppTheme::of(this).colors(), current));
        else
            static_cast<HeaderHistoryRow*>(row)->setCurrent(current);
    };
    if (m_current >= 0)
        mark(m_current, false);
    m_current = next;
    mark(m_current, true);
    // The panel may be lower than its rows, so the list is scrolled to keep the current one in
    // sight.
    if (auto* scroll = m_panel->findChild<QScrollArea*>())
        scroll->ensureWidgetVisible(m_rows.at(m_current));
}

// Needs a valid m_current, which the Enter branch of eventFilter checks before calling. Running
// the row's action can rebuild the panel and empty m_rows, so the row is fetched first and nothing
// is read from the list afterwards.
void HeaderSearchField::activateCurrent()
{
    QWidget* row = m_rows.at(m_current);
    if (auto* hit = qobject_cast<SearchHitRow*>(row))
        hit->activate();
    else if (auto* button = qobject_cast<QPushButton*>(row))
        button->click();
    else
        static_cast<HeaderHistoryRow*>(row)->activate();
}

} // namespace korvane

#include "moc_header_search_field.cpp"

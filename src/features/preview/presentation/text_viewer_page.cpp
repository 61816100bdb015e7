/*
 * Shows a text file inside a ViewerPage, with one content widget at a time in a host: a progress
 * ring, an error view with retry, or the text itself. open() puts the page over the window and
 * then calls reload(), which starts the load() coroutine; the error view's retry comes back
 * through reload(). Each load takes a new number from m_run, so after the wait only the latest one
 * may change the content. The load needs a previews datasource in the dependencies, since that
 * pointer is dereferenced without a test.
 */
#include "features/preview/presentation/text_viewer_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "error_views/app_error_state_view.h"
#include "features/preview/application/text_viewer_content.h"
#include "features/shell/presentation/rail_auto_hide_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Colours come from the parent's theme at the moment of building, so the banner keeps them until
// the next load creates a new one.
QWidget* textViewerBanner(QWidget* parent)
{
    auto* banner = new QWidget(parent);
    banner->setObjectName(QStringLiteral("textTruncatedBanner"));
    banner->setAutoFillBackground(true);
    const ColorScheme colors = AppTheme::of(parent).colors();
    QPalette palette = banner->palette();
    palette.setColor(QPalette::Window, colors.secondaryContainer);
    banner->setPalette(palette);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 10, 16, 10);
    auto* icon = new QLabel(banner);
    icon->setPixmap(AppIcon::pixmap(AppIconGlyph::InfoOutline, 20, colors.onSecondaryContainer));
    auto* text = TextLabel::paragraph(TextViewerPage::kTruncatedBanner, banner);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return banner;
}

// An empty text gets a placeholder sentence, so a loaded empty file can't be taken for a page that
// failed to fill.
QWidget* textViewerEditor(const QString& text, QWidget* parent)
{
    auto* editor = new QPlainTextEdit(parent);
    editor->setObjectName(QStringLiteral("textViewerText"));
    editor->setReadOnly(true);
    editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->setFrameShape(QFrame::NoFrame);
    QFont font(QStringLiteral("monospace"));
    font.setFamilies({ QStringLiteral("monospace"), QStringLiteral("Courier New") });
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    editor->setFont(font);
    editor->document()->setDocumentMargin(16);
    // Plain text only: markup in the file stays the file's characters.
    editor->setPlainText(text.isEmpty() ? QStringLiteral("(fichier vide)") : text);
    QTextCursor cursor(editor->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(spacing);
    editor->moveCursor(QTextCursor::Start);
    return editor;
}

} // namespace

// The base class is built first, so item.name is read before item is moved into m_item. For the
// same reason the body tests m_deps.rail rather than the moved-from parameter. The host starts
// without a parent and gets one when it is placed in the body, directly or through the rail scope.
// Nothing is loaded here.
TextViewerPage::TextViewerPage(PreviewPageDependencies deps, DriveItem item, QWidget* parent)
    : ViewerPage(item.name, parent)
    , m_deps(std::move(deps))
    , m_item(std::move(item))
    , m_contentHost(new QWidget())
{
    setObjectName(QStringLiteral("textViewerPage"));
    auto* hostLayout = new QVBoxLayout(m_contentHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);
    if (m_deps.rail)
        bodyLayout()->addWidget(new RailAutoHideScope(*m_deps.rail, m_contentHost, body()));
    else
        bodyLayout()->addWidget(m_contentHost);
}

// The base open() is called by its qualified name because this static function hides it. It also
// gives the page its parent window, since the page is created without one.
TextViewerPage* TextViewerPage::open(QWidget* context, PreviewPageDependencies deps, DriveItem item)
{
    auto* page = new TextViewerPage(std::move(deps), std::move(item));
    page->ViewerPage::open(context);
    page->reload();
    return page;
}

void TextViewerPage::reload()
{
    fireAndForget(load(), QStringLiteral("text viewer"));
}

// The old content is deleted later, not at once, because it can be the error view whose
// retryRequested signal is still running when reload() replaces it.
void TextViewerPage::setContent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_contentHost->layout()->addWidget(content);
}

QCoro::Task<> TextViewerPage::load()
{
    // The page can be closed and deleted while the load waits; this guard is tested before any
    // member is read again.
    const QPointer<TextViewerPage> self(this);
    // With a first load numbered 1 and a reload numbered 2, the first finds 1 != 2 when it resumes
    // and leaves without touching the newer content.
    const int run = ++m_run;
    auto* loading = new QWidget(m_contentHost);
    loading->setObjectName(QStringLiteral("textLoading"));
    auto* column = new QVBoxLayout(loading);
    column->addStretch();
    column->addWidget(new ProgressRing(36, loading), 0, Qt::AlignHCenter);
    column->addStretch();
    setContent(loading);
    // The outcome is kept in these two optionals so that success and failure both pass the same
    // check below before any widget is built. Only a Failure becomes an error view.
    std::optional<TextViewerContent> content;
    std::optional<Failure> failure;
    try {
        TextViewerContent loaded = co_await TextViewerContent::load(*m_deps.previews, m_item);
        content = std::move(loaded);
    } catch (const Failure& error) {
        failure = error;
    }
    if (!self || run != m_run)
        co_return;
    if (failure) {
        auto* view = new AppErrorStateView(*failure, m_contentHost);
        view->setObjectName(QStringLiteral("textError"));
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this, &TextViewerPage::reload);
        setContent(view);
        co_return;
    }
    auto* shown = new QWidget(m_contentHost);
    auto* layout = new QVBoxLayout(shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content->truncated)
        layout->addWidget(textViewerBanner(shown));
    layout->addWidget(textViewerEditor(content->text, shown), 1);
    setContent(shown);
}

} // namespace korvane

#include "moc_text_viewer_page.cpp"

#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;
class QRectF;

namespace korvane {

// The design system's line icons, drawn from our own vector outlines in any colour.
enum class AppIconGlyph {
    None,
    InfoOutline,
    CheckCircleOutline,
    WarningAmber,
    ErrorOutline,
    Close,
    ChevronRight,
    Visibility,
    VisibilityOff,
    Search,
    Clear,
    Person,
    Refresh,
    Folder,
    Cloud,
    CloudOff,
    Tune,
    Lock,
    Mail,
    Delete,
    Upload,
    Download,
    File,
    Star,
    Group,
    Inbox,
    Add,
    DarkMode,
    LightMode,
    Share,
    Logout,
    Home,
    Workspaces,
    MoreVertical,
    OpenInNew,
    ArrowBack,
    // Kinds of file, beside Folder and File.
    Image,
    Video,
    Audio,
    Pdf,
    Spreadsheet,
    Presentation,
    Document,
    Text,
    // Account security.
    Devices,
    Smartphone,
    Tablet,
    Computer,
    Globe,
    Shield,
    VerifiedUser,
    ShieldQuestion,
    Key,
    Badge,
    Translate,
    Schedule,
    Phone,
    Pin,
    Copy,
    Password,
    LockReset,
    DeviceErase,
    PhoneLock,
    KeyOff,
    // Kept on this device for offline use.
    OfflinePin,
    // Item states and list controls.
    Check,
    CheckCircle,
    RadioUnchecked,
    Sync,
    // Sync banners: no network (the other two share the transfers glyphs).
    WifiOff,
    Block,
    Verified,
    HourglassTop,
    ArrowForward,
    ArrowDropUp,
    ArrowDropDown,
    UnfoldMore,
    Business,
    MoreHorizontal,
    // Transfers and the status bar.
    PauseCircle,
    CancelOutline,
    ClearAll,
    Sweep,
    CloudUpload,
    CloudDone,
    SyncProblem,
    Storage,
    CheckBox,
    // Browser views and the details of an item.
    ViewList,
    GridView,
    Checklist,
    History,
    Event,
    // A folder with an arrow: the destination of a move or a copy.
    FolderMove,
    // Public links: a link, a broken one, comments, a zipped folder.
    Link,
    LinkOff,
    Comment,
    FolderZip,
    // The order of a list.
    Sort,
    // Storage figures: no limit, a share of a whole, kinds of content.
    Infinity,
    PieChart,
    Category,
};

class AppIcon {
public:
    static QPixmap pixmap(AppIconGlyph glyph, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    static QIcon icon(AppIconGlyph glyph, int size, const QColor& color);
    // Draws the glyph into a square at the painter's resolution.
    static void paint(QPainter& painter, AppIconGlyph glyph, const QRectF& rect, const QColor& color);
};

} // namespace korvane

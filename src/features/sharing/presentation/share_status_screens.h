#pragma once

#include "design_system/support/app_icon.h"
#include "features/sharing/application/public_folder_state.h"
#include "features/sharing/domain/public_link_state.h"

#include <QString>
#include <QWidget>

namespace korvane {

struct ShareStatusText {
    AppIconGlyph glyph;
    QString title;
    QString message;
};

ShareStatusText shareUnavailableText(PublicShareUnavailableReason reason);
// Only the six states that ask for a step have texts of their own.
ShareStatusText shareConditionalText(PublicLinkState state);

// The link cannot be shown: an error-coloured disc, a title and a message in the
// centred card. No action.
class ShareUnavailableScreen : public QWidget {
    Q_OBJECT
public:
    explicit ShareUnavailableScreen(PublicShareUnavailableReason reason, QWidget* parent = nullptr);
};

// The service asks for a step this client cannot take.
class ShareConditionalScreen : public QWidget {
    Q_OBJECT
public:
    explicit ShareConditionalScreen(PublicLinkState state, QWidget* parent = nullptr);
};

// Still shapes where the link's content will be, while it loads.
class ShareLoadingSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit ShareLoadingSkeleton(QWidget* parent = nullptr);
};

} // namespace korvane

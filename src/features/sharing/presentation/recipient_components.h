#pragma once

#include "features/sharing/application/recipient_search_state.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace korvane {

class AppButton;
class RecipientFacepile;

// The product's own web domains, whose subdomains may serve avatar pictures.
inline const QStringList kTrustedAvatarDomains { QStringLiteral("korvane.app"), QStringLiteral("korvane.com") };

// Whether a picture may be fetched from the address: the API's own scheme, host and port,
// or https on one of the product's domains or their subdomains. Never an arbitrary host.
bool isTrustedAvatarUrl(const QString& url, const QUrl& apiBaseUrl, const QStringList& productDomains = kTrustedAvatarDomains);
// Against the build's API base URL.
bool isTrustedAvatarUrl(const QString& url);

// A person's round avatar: the picture from a trusted address once it has arrived
// (through AvatarPictures), else initials on one of three colour pairs picked by the name.
class RecipientAvatar : public QWidget {
    Q_OBJECT
public:
    RecipientAvatar(QString name, std::optional<QString> avatarUrl, int radius, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Whether the picture has arrived (else the initials show).
    bool showsPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void takePicture();

    QString m_name;
    std::optional<QString> m_trustedUrl;
    int m_radius;
    QImage m_picture;
};

struct FacepileEntry {
    QString label;
    bool isCollective = false;

    bool operator==(const FacepileEntry&) const = default;
};

// Overlapping avatars, five at most, then a "+N" badge whose tooltip names the others.
class RecipientFacepile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShown = 5;
    static constexpr int kRadius = 16;
    static constexpr qreal kStep = 21.76;

    explicit RecipientFacepile(QWidget* parent = nullptr);

    void setEntries(const QList<FacepileEntry>& entries);
    static QString summarize(const QList<FacepileEntry>& entries);
    // 32 + 21.76 per further shown entry, plus one step for the badge.
    static qreal widthFor(int entries);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QList<FacepileEntry> m_entries;
};

// The summary row of the staged recipients: the facepile, who they are, and the button
// that shows or hides their chips.
class StagedRecipientsBar : public QWidget {
    Q_OBJECT
public:
    explicit StagedRecipientsBar(QWidget* parent = nullptr);

    void setEntries(const QList<FacepileEntry>& entries, bool expanded);

Q_SIGNALS:
    void toggleRequested();

private:
    RecipientFacepile* m_facepile;
    QLabel* m_summary;
    AppButton* m_toggle;
};

// The suggestions of a recipient search, by its state; a row tapped reports its recipient.
class RecipientSuggestionsList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxListHeight = 220;

    explicit RecipientSuggestionsList(QWidget* parent = nullptr);

    void setState(const RecipientSearchState& state);

Q_SIGNALS:
    void recipientChosen(const korvane::Recipient& recipient);

private:
    QWidget* buildRow(const Recipient& recipient);

    QVBoxLayout* m_column;
};

// The warning shown while an external address is staged.
class ExternalSecurityCallout : public QWidget {
    Q_OBJECT
public:
    explicit ExternalSecurityCallout(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvane

#pragma once

#include <QString>
#include <optional>

namespace korvane {

// The token of an invitation the user chose to accept after signing in. The
// invitation page stores it just before it goes to sign-in and clears it when the
// user accepts or goes home; the first signed-in redirect away from the splash or
// sign-in page takes it.
class PendingInvitationToken {
public:
    // The one the application uses, for the life of the process.
    static PendingInvitationToken& processWide();

    // An empty token stores none.
    void set(const QString& token);
    // The token, removed from here: it is used at most once.
    std::optional<QString> take();
    void clear();
    const std::optional<QString>& value() const { return m_token; }

private:
    std::optional<QString> m_token;
};

} // namespace korvane

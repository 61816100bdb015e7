#pragma once

#include <QByteArray>

namespace korvane {

// The User-Agent every request of the application's client carries, "Korvane/<version>",
// so that the service (and the active-sessions list) can tell this application's
// sessions apart.
class UserAgent {
public:
    UserAgent() = delete;

    // The product token that starts the header; matching it in a user agent recognises
    // this application.
    static constexpr const char* productToken = "Korvane/";

    static QByteArray header();
};

} // namespace korvane

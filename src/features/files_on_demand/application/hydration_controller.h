#pragma once

namespace korvane {

class AppDatabase;
class DownloadEnqueuer;

// Registered but never requested in this system, so never built; it has no operation.
class HydrationController {
public:
    HydrationController(AppDatabase& database, DownloadEnqueuer& enqueuer)
        : m_database(database)
        , m_enqueuer(enqueuer)
    {
    }

private:
    [[maybe_unused]] AppDatabase& m_database;
    [[maybe_unused]] DownloadEnqueuer& m_enqueuer;
};

} // namespace korvane

#pragma once

namespace korvane {

enum class UninstallCleanupScope {
    fullUninstall, // everything the application stored, for every account
    activeAccount, // what belongs to the account bound to the sync folder (device unlinking)
};

} // namespace korvane

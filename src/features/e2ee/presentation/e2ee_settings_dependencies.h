#pragma once

#include <functional>
#include <memory>

namespace korvane {

class AuthCubit;
class E2eeKeysCubit;

// What the encryption keys page is given by whoever shows it (the route table, the
// settings page, the root layout, or a test).
struct E2eeSettingsDependencies {
    // The session whose user's tier opens the page; required.
    AuthCubit* session = nullptr;
    // A fresh state holder for the keys screen, asked for only when the tier allows it.
    std::function<std::unique_ptr<E2eeKeysCubit>()> makeKeysCubit;
    // Null when there is no screen to go back to: then there is no back arrow.
    std::function<void()> goBack;
};

} // namespace korvane

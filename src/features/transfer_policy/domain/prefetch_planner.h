#pragma once

namespace korvane {

// The place where deciding what to fetch ahead of the user will live. It holds no state
// and makes no decision yet: the locator hands out one constant instance, and no caller
// asks for it, so nothing is ever fetched ahead of time.
class PrefetchPlanner {
public:
    constexpr PrefetchPlanner() = default;
};

} // namespace korvane

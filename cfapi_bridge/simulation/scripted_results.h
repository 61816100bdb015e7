#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace korvane::cloud_files {

// Results a test imposes on the simulated system's next calls, per function name. Thread-safe.
class ScriptedResults {
public:
    // `value` is the HRESULT a Cf function answers, or the Win32 error of a failing Win32 call
    // ("CreateFileW", "CreateWindowExW", "PostMessageW"); "CfCreatePlaceholders.entry" scripts the
    // per-entry result. Each scripted value is used once, in order.
    void scriptResult(const std::string& function, std::int32_t value, int times = 1);
    // The next scripted value of `function`, consumed; nullopt when none is left.
    std::optional<std::int32_t> takeScripted(const std::string& function);

private:
    std::mutex m_mutex;
    std::map<std::string, std::deque<std::int32_t>> m_scripted;
};

} // namespace korvane::cloud_files

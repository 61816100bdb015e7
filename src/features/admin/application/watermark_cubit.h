#pragma once

#include "core/common/state_holder.h"
#include "features/admin/domain/watermark_settings.h"
#include "shared_models/failure.h"

#include <QCoroTask>

#include <optional>
#include <variant>

namespace korvane {

class WatermarkAdminDatasource;

struct WatermarkInitial {
    bool operator==(const WatermarkInitial&) const = default;
};
struct WatermarkLoading {
    bool operator==(const WatermarkLoading&) const = default;
};
struct WatermarkLoaded {
    WatermarkSettings settings;
    bool saving = false;
    bool operator==(const WatermarkLoaded&) const = default;
};
struct WatermarkError {
    Failure failure;
    bool operator==(const WatermarkError&) const = default;
};
using WatermarkState = std::variant<WatermarkInitial, WatermarkLoading, WatermarkLoaded, WatermarkError>;

// The tenant's watermark for one administration page.
class WatermarkCubit : public StateHolder<WatermarkState> {
    Q_OBJECT
public:
    explicit WatermarkCubit(WatermarkAdminDatasource& remote, QObject* parent = nullptr);

    QCoro::Task<> load();
    // Only in the loaded state; nothing is sent.
    void edit(WatermarkSettings settings);
    // None when saved (or when nothing is loaded); the edited values stay on a refusal.
    QCoro::Task<std::optional<Failure>> save(QString text);

private:
    WatermarkAdminDatasource& m_remote;
};

} // namespace korvane

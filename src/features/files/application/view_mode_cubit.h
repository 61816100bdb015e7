#pragma once

#include "core/common/state_holder.h"

#include <QString>

namespace korvane {

class Preferences;

enum class ViewMode { list, grid };

// List or grid, one for the whole application, kept in the preference "korvane.view_mode".
class ViewModeCubit : public StateHolder<ViewMode> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("korvane.view_mode");

    explicit ViewModeCubit(Preferences& preferences, QObject* parent = nullptr);

    // The other mode; written to the preferences before it is published.
    void toggle();

private:
    Preferences& m_preferences;
};

} // namespace korvane

#pragma once

#include "router/router.h"

#include <QPointer>
#include <QStackedWidget>

namespace korvane {

// The widget that shows the router's current page; pages find their router through it.
class RouterView : public QStackedWidget {
public:
    explicit RouterView(Router* router)
        : m_router(router)
    {
    }

    Router* router() const { return m_router; }

private:
    QPointer<Router> m_router;
};

} // namespace korvane

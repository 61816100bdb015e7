/*
 * Runs the builder so that an exception and a null result share one path to the fallback widget.
 */
#include "app/errors/guarded_region.h"

#include "app/view/friendly_error_widget.h"
#include "core/common/uncaught_error.h"

#include <stdexcept>

namespace korvane {

QWidget* buildGuardedRegion(const std::function<std::unique_ptr<QWidget>()>& build, QWidget* parent)
{
    try {
        std::unique_ptr<QWidget> region = build();
        if (!region)
            throw std::logic_error("the region builder returned no widget");
        // Parented before release; with a null parent, the caller must delete the widget.
        region->setParent(parent);
        return region.release();
    } catch (...) {
        reportUncaughtError(std::current_exception(), u"construction d'une zone de l'ecran");
    }
    return new FriendlyErrorWidget(parent);
}

} // namespace korvane

#pragma once

#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/sharing/presentation/share_hub_dialog.h"
#include "sharing_fixture.h"
#include "support/run_task.h"

#include <QStringList>
#include <QWidget>
#include <memory>

namespace korvane::test {

// A shown window over the fake service, in which the share dialog opens; the search's
// debounce fires when the test says so.
struct ShareDialogFixture : SharingFixture {
    std::unique_ptr<QWidget> window;
    ManualDebounce* debounce = nullptr;

    bool open(int width = 1280, int height = 800)
    {
        if (!start())
            return false;
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        window->show();
        return true;
    }

    ShareHubServices services()
    {
        return ShareHubServices { *remote, permissions, clock, [this] {
                                     auto timer = std::make_unique<ManualDebounce>();
                                     debounce = timer.get();
                                     return std::unique_ptr<SearchDebounceTimer>(std::move(timer));
                                 } };
    }

    QCoro::Task<bool> showDialog(ShareHubFocus focus = ShareHubFocus::recipients)
    {
        return ShareHubDialog::show(window.get(), services(), "d1", "item-1", "Rapport.pdf", focus);
    }

    template <typename T>
    T* find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }

    QList<QWidget*> named(const QString& name) const
    {
        QList<QWidget*> visible;
        for (QWidget* widget : window->findChildren<QWidget*>(name)) {
            if (widget->isVisibleTo(window.get()))
                visible.append(widget);
        }
        return visible;
    }

    QStringList toastTexts() const
    {
        QStringList texts;
        for (ToastView* toast : KorvaToast::of(window.get())->active())
            texts.append(toast->spec().message);
        return texts;
    }
};

} // namespace korvane::test

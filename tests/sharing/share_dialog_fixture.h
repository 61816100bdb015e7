/*
 * Opens the share dialog in a shown window over the fake service, so tests can click its widgets
 * and read the outcome. open() starts the base fixture, then makes the link source and the window;
 * it must succeed before the dialog is shown or a widget is looked up.
 */
#pragma once

#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/sharing/data/public_link_remote_datasource.h"
#include "features/sharing/domain/public_link_url.h"
#include "features/sharing/presentation/share_hub_dialog.h"
#include "sharing_fixture.h"
#include "support/fake_item_links.h"
#include "support/run_task.h"

#include <QStringList>
#include <QWidget>
#include <memory>

namespace korvane::test {

// A shown window over the fake service, in which the share dialog opens; the search's
// debounce fires when the test says so. The item's public link lives in the fake too,
// and what the dialog puts on the clipboard is kept here.
struct ShareDialogFixture : SharingFixture {
    FakeItemLinks itemLinks { service };
    std::unique_ptr<PublicLinkRemoteDatasource> links;
    QStringList clipboard;
    std::unique_ptr<QWidget> window;
    // Null until the dialog asks for a timer, then the latest one made. The timer belongs to
    // whoever asked for it.
    ManualDebounce* debounce = nullptr;
    QString itemName = QStringLiteral("Rapport.pdf");

    bool open(int width = 1280, int height = 800)
    {
        if (!start())
            return false;
        links = std::make_unique<PublicLinkRemoteDatasource>(*client);
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        window->show();
        return true;
    }

    ShareHubServices services()
    {
        // This factory and the clipboard callback capture this, so the fixture must outlive the
        // dialog that uses them.
        ShareHubServices services { *remote, permissions, clock, [this] {
                                       auto timer = std::make_unique<ManualDebounce>();
                                       debounce = timer.get();
                                       return std::unique_ptr<SearchDebounceTimer>(std::move(timer));
                                   } };
        services.links = links.get();
        services.linkUrls.emplace(QStringLiteral("https://partage.korvane.test/"), QSet<QString> {});
        services.setClipboard = [this](const QString& text) { clipboard.append(text); };
        return services;
    }

    QCoro::Task<bool> showDialog(ShareHubFocus focus = ShareHubFocus::recipients)
    {
        return ShareHubDialog::show(window.get(), services(), "d1", "item-1", itemName, focus);
    }

    // Gives null when nothing matches, and finds hidden widgets too.
    template <typename T>
    T* find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }

    // Unlike find(), leaves out widgets that are hidden within the window.
    QList<QWidget*> named(const QString& name) const
    {
        QList<QWidget*> visible;
        for (QWidget* widget : window->findChildren<QWidget*>(name)) {
            if (widget->isVisibleTo(window.get()))
                visible.append(widget);
        }
        return visible;
    }

    // Reads the toasts active at the moment of the call, so one that follows a request has to be
    // waited for.
    QStringList toastTexts() const
    {
        QStringList texts;
        for (ToastView* toast : KorvaToast::of(window.get())->active())
            texts.append(toast->spec().message);
        return texts;
    }
};

} // namespace korvane::test

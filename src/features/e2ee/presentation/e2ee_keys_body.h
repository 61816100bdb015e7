#pragma once

#include "core/common/lifetime_guard.h"
#include "features/e2ee/domain/user_public_key.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QStackedLayout;

namespace korvane {

class AppButton;
class E2eeBusyOverlay;
class E2eeKeysCubit;

// The keys screen: top bar with a refresh action, the preview notice, the state of the
// list, and the floating "Nouvelle clé" button. It owns its state holder, starts
// loading at once and closes the holder when it goes.
class E2eeKeysBody : public QWidget {
    Q_OBJECT
public:
    E2eeKeysBody(std::unique_ptr<E2eeKeysCubit> cubit, std::function<void()> goBack, QWidget* parent = nullptr);
    ~E2eeKeysBody() override;

    E2eeKeysCubit& cubit() const { return *m_cubit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void setContent(QWidget* content);
    void placeFloating();
    void reload();
    // Opens the generation dialog, then creates the key unless it was cancelled.
    QCoro::Task<> generate();
    QCoro::Task<> revoke(QString fingerprint);

    std::unique_ptr<E2eeKeysCubit> m_cubit;
    QWidget* m_area = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_content = nullptr;
    E2eeBusyOverlay* m_overlay = nullptr;
    AppButton* m_newKey = nullptr;
    // The keys the content shows, when it shows a loaded list (or its empty state).
    std::optional<QList<UserPublicKey>> m_shownKeys;
    // Goes before the widget's children, so a dialog closing with it resumes nothing here.
    LifetimeGuard m_lifetime;
};

} // namespace korvane

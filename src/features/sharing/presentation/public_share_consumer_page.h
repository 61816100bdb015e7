#pragma once

#include "features/sharing/presentation/public_pages_context.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace korvane {

class PublicFolderCubit;

// The page of "/p/<token>" and "/share/<token>", signed in or not: the skeleton while the
// link loads, the password gate, a status screen, or the shared file. The page owns its
// holder, so the link's session token goes when the page goes.
class PublicShareConsumerPage : public QWidget {
    Q_OBJECT
public:
    PublicShareConsumerPage(const PublicPagesContext& context, const std::optional<QString>& token,
        QWidget* parent = nullptr);
    ~PublicShareConsumerPage() override;

    PublicFolderCubit& cubit() const { return *m_cubit; }
    // One step back inside the page: from a file or the gallery to the folder they were
    // opened from. False when the page itself is what is left.
    Q_INVOKABLE bool goBack();

private:
    void render();
    QWidget* screenForState();

    PublicPagesContext m_context;
    std::unique_ptr<PublicFolderCubit> m_cubit;
    QVBoxLayout* m_layout;
    QWidget* m_screen = nullptr;
};

} // namespace korvane

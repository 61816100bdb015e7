#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QStackedLayout;

namespace korvane {

class AuthCubit;
class DrivesListCubit;

// What the file browser shows when no drive is active: the user's drives as cards to
// pick from, or, when none can be listed, the reason and a field for a drive's id. Owns
// a fresh drives list holder, loaded at once and closed when the selector goes.
class DriveSelector : public QWidget {
    Q_OBJECT
public:
    DriveSelector(std::unique_ptr<DrivesListCubit> drives, AuthCubit* session, QWidget* parent = nullptr);
    ~DriveSelector() override;

Q_SIGNALS:
    void driveChosen(const QString& driveId);

private:
    void render();
    void reload();
    void setBody(QWidget* body);
    QWidget* buildList();
    QWidget* buildManual(const QString& message);

    std::unique_ptr<DrivesListCubit> m_drives;
    AuthCubit* m_session;
    QStackedLayout* m_stack;
    QWidget* m_body = nullptr;
};

} // namespace korvane

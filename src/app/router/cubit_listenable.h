#pragma once

#include <QObject>

namespace korvane {

class AuthCubit;

// Tells the router that the session changed, whatever the new state is, so that its
// redirect runs again.
class CubitListenable : public QObject {
    Q_OBJECT
public:
    explicit CubitListenable(AuthCubit& cubit, QObject* parent = nullptr);

Q_SIGNALS:
    void changed();
};

} // namespace korvane

#pragma once

#include <QObject>

namespace korvane {

// Whether the floating transfers panel is shown, for the whole application: the context
// rail toggles it, the browser's status bar opens it, and the panel opens itself when
// the first task shows up. Listeners hear openChanged() only on a real change.
class TransfersPanelController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isOpen() const { return m_open; }
    void open();
    void close();
    // Gives the new value.
    bool toggle();

Q_SIGNALS:
    void openChanged(bool open);

private:
    void setOpen(bool open);

    bool m_open = false;
};

} // namespace korvane

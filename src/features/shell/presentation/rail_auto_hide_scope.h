#pragma once

#include <QPointer>
#include <QWidget>

namespace korvane {

class ContextRailController;

// Wraps a document viewer's content and shows it unchanged; from its first frame until
// it goes, it counts as one open document, so the context rail steps aside.
//   auto* scope = new RailAutoHideScope(rail, viewerContent, page);
class RailAutoHideScope : public QWidget {
    Q_OBJECT
public:
    RailAutoHideScope(ContextRailController& rail, QWidget* child, QWidget* parent = nullptr);
    // The count drops once the current events are done, not in the middle of them.
    ~RailAutoHideScope() override;

    bool isRegistered() const { return m_registered; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void registerIfShown();

    QPointer<ContextRailController> m_rail;
    bool m_registered = false;
};

} // namespace korvane

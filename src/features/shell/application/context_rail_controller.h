#pragma once

#include <QObject>

namespace korvane {

class Preferences;

// Whether the context rail is shown, for the whole application: the user's own choice,
// kept across restarts, combined with an automatic hide while any document viewer is
// open. Listeners hear changed() only when what they show may differ.
class ContextRailController : public QObject {
    Q_OBJECT
public:
    static inline const QString preferenceKey = QStringLiteral("context_rail_collapsed");

    // Takes the stored choice at once; a store that cannot be read leaves the rail shown.
    explicit ContextRailController(Preferences& preferences, QObject* parent = nullptr);

    bool userCollapsed() const { return m_userCollapsed; }
    int documentDepth() const { return m_documentDepth; }
    bool railVisible() const { return !m_userCollapsed && m_documentDepth == 0; }
    bool handleVisible() const { return m_userCollapsed && m_documentDepth == 0; }

    // Flips the choice and stores it; a failed write keeps the new choice for this run.
    void toggleUserCollapsed();
    void pushDocument();
    // Does nothing at depth 0.
    void popDocument();

Q_SIGNALS:
    void changed();

private:
    Preferences& m_preferences;
    bool m_userCollapsed = false;
    int m_documentDepth = 0;
};

} // namespace korvane

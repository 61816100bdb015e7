#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace korvane {

class AppDialog;

// The keyboard help of the file browser (F1, Ctrl+?): its shortcuts by section.
class KeyboardShortcutsHelpDialog {
public:
    struct Entry {
        QString keys;
        QString description;
    };
    struct Section {
        QString title;
        QList<Entry> entries;
    };

    static QList<Section> sections();
    // Opens the dialog and returns at once; "Fermer" closes it.
    static AppDialog* show(QWidget* context);
};

} // namespace korvane

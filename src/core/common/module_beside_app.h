#pragma once

#include <QFunctionPointer>
#include <QMutex>
#include <QString>

class QLoggingCategory;

namespace korvane {

// A module shipped beside the application and loaded on its first use, once for the rest
// of the run, whichever thread asks first. It is looked for beside the application only,
// never on a search path, so no other copy of it can be picked up.
class ModuleBesideApp {
public:
    using Category = const QLoggingCategory& (*)();

    // `what` names the module in the log ("content transfer", "archive reader").
    ModuleBesideApp(QString fileName, const char* entrySymbol, QString what, Category category);

    // The module's entry point, or null when it is missing, does not load or lacks it
    // (logged once).
    QFunctionPointer entry();
    // For programs that do not live beside the application (tests, tools): the module's
    // absolute path; the next use loads it again.
    void setPath(const QString& absolutePath);

private:
    QMutex m_mutex;
    const QString m_fileName;
    const char* const m_entrySymbol;
    const QString m_what;
    const Category m_category;
    QString m_path;
    bool m_tried = false;
    QFunctionPointer m_entry = nullptr;
};

} // namespace korvane

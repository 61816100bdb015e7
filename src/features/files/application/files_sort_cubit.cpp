/*
 * Holds the browser's sort order as published state and mirrors it in the preferences as two plain
 * words. The constructor reads both words once to seed the state. After that, setField derives the
 * next order from the current state, writes it and publishes it, without reading the preferences
 * back.
 */
#include "features/files/application/files_sort_cubit.h"

#include "features/files/data/files_log.h"
#include "platform_adapter/preferences.h"

namespace korvane {

namespace {

// A missing or unknown word leaves that half at its default, so the result is always a usable
// order: "name" and "asc" are never compared, they are simply what remains.
FilesSortState storedSortState(const Preferences& preferences)
{
    FilesSortState state;
    const QString field = preferences.getString(FilesSortCubit::kFieldKey).value_or(QString());
    if (field == QLatin1String("updatedAt"))
        state.field = SortField::updatedAt;
    else if (field == QLatin1String("sizeBytes"))
        state.field = SortField::sizeBytes;
    if (preferences.getString(FilesSortCubit::kDirectionKey) == QStringLiteral("desc"))
        state.direction = SortDirection::desc;
    return state;
}

// The words must stay those storedSortState compares, or a saved order is lost at the next start.
QString sortFieldText(SortField field)
{
    switch (field) {
    case SortField::name:
        return QStringLiteral("name");
    case SortField::updatedAt:
        return QStringLiteral("updatedAt");
    case SortField::sizeBytes:
        return QStringLiteral("sizeBytes");
    }
    return QStringLiteral("name");
}

} // namespace

FilesSortCubit::FilesSortCubit(Preferences& preferences, QObject* parent)
    : StateHolder(storedSortState(preferences), parent)
    , m_preferences(preferences)
{
}

void FilesSortCubit::setField(SortField field)
{
    FilesSortState next;
    next.field = field;
    // From name ascending, setField(name) gives descending and a second call ascending again;
    // setField(sizeBytes) gives ascending whatever the direction was.
    next.direction
        = field == state().field && state().direction == SortDirection::asc ? SortDirection::desc : SortDirection::asc;
    // A throw from the first write skips the second; catching here lets the new order still be
    // published.
    try {
        m_preferences.setString(kFieldKey, sortFieldText(next.field));
        m_preferences.setString(
            kDirectionKey, next.direction == SortDirection::desc ? QStringLiteral("desc") : QStringLiteral("asc"));
    } catch (const std::exception& error) {
        qCWarning(lcFiles) << "Ordre de tri non enregistre:" << error.what();
    }
    publish(next);
}

} // namespace korvane

#include "moc_files_sort_cubit.cpp"

/*
 * Keeps the set of chosen categories; selectOnly() and clear() both go through setValue(), the one
 * place that replaces it.
 */
#include "features/files/application/file_type_filter_controller.h"

namespace korvane {

FileTypeFilterController::FileTypeFilterController(QObject* parent)
    : QObject(parent)
{
}

void FileTypeFilterController::setValue(QSet<FileTypeFilter> value)
{
    // Replaced before the signal, so a listener reading value() gets the new choice.
    m_value = std::move(value);
    Q_EMIT valueChanged();
}

void FileTypeFilterController::selectOnly(FileTypeFilter filter)
{
    setValue({ filter });
}

void FileTypeFilterController::clear()
{
    if (m_value.isEmpty())
        return;
    setValue({});
}

} // namespace korvane

#include "moc_file_type_filter_controller.cpp"

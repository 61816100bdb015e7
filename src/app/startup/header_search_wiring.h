#pragma once

#include <QWidget>
#include <functional>

namespace korvane {

class FilesBrowserBloc;
class ServiceLocator;
struct DriveItem;

// The browser header's search field over the application's services; none without the
// search. "Voir tous les résultats" and the narrow window's look-alike open the search
// page of the signed-in frame the field stands in.
std::function<QWidget*(FilesBrowserBloc&, QWidget*)> headerSearchFactory(
    ServiceLocator& locator, std::function<void(QWidget*, const DriveItem&)> openFile);

} // namespace korvane

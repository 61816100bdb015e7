#include "core/locator/service_locator.h"

namespace korvane {

namespace {

QString locatorTypeName(const std::type_info& type)
{
    return QString::fromLatin1(type.name());
}

// Clears a flag on every way out of a builder, including a throw.
class BuildingMark {
public:
    explicit BuildingMark(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BuildingMark() { m_flag = false; }
    BuildingMark(const BuildingMark&) = delete;
    BuildingMark& operator=(const BuildingMark&) = delete;

private:
    bool& m_flag;
};

} // namespace

ServiceLocator::~ServiceLocator()
{
    // Dependencies were built before their dependants: release in reverse, after the
    // entries let go of their copies.
    for (auto& [type, entry] : m_entries)
        entry.instance.reset();
    while (!m_creationOrder.empty())
        m_creationOrder.pop_back();
    m_entries.clear();
}

ServiceLocator::Entry& ServiceLocator::add(const std::type_info& type, Lifetime lifetime)
{
    auto [it, inserted] = m_entries.try_emplace(std::type_index(type));
    if (!inserted)
        throw LocatorError(("registered twice: " + locatorTypeName(type)).toStdString());
    it->second.lifetime = lifetime;
    return it->second;
}

ServiceLocator::Entry& ServiceLocator::entryFor(const std::type_info& type)
{
    auto it = m_entries.find(std::type_index(type));
    if (it == m_entries.end())
        throw LocatorError(("not registered: " + locatorTypeName(type)).toStdString());
    return it->second;
}

std::shared_ptr<void> ServiceLocator::singleton(const std::type_info& type)
{
    Entry& entry = entryFor(type);
    if (entry.lifetime == Lifetime::Factory)
        throw LocatorError(("a factory type looked up as a singleton: " + locatorTypeName(type)).toStdString());
    if (entry.instance)
        return entry.instance;
    if (entry.building)
        throw LocatorError(("a builder needs itself: " + locatorTypeName(type)).toStdString());
    std::shared_ptr<void> built;
    {
        const BuildingMark mark(entry.building);
        built = entry.build(*this);
    }
    // Map nodes are stable, so the entry is still valid after nested lookups.
    entry.instance = built;
    m_creationOrder.push_back(built);
    return built;
}

void* ServiceLocator::made(const std::type_info& type)
{
    Entry& entry = entryFor(type);
    if (entry.lifetime != Lifetime::Factory)
        throw LocatorError(("a singleton type looked up as a factory: " + locatorTypeName(type)).toStdString());
    return entry.make(*this);
}

} // namespace korvane

#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace korvane {

// A lookup of a type that was never registered, or with the wrong lifetime, or a
// builder that needs itself: programming errors, raised where they happen.
class LocatorError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Builds and hands out the application's services by the type they were registered
// under. Three lifetimes: eager singletons (made before registration), lazy singletons
// (built at the first lookup, then shared) and factories (a new instance per lookup,
// owned by the asker). Builders look their own dependencies up when they run, so the
// order of registration does not matter. Singletons are destroyed with the locator, in
// the reverse order of their creation, so that nothing outlives what it was built from.
// One UI thread; no locking.
class ServiceLocator {
public:
    ServiceLocator() = default;
    ~ServiceLocator();
    ServiceLocator(const ServiceLocator&) = delete;
    ServiceLocator& operator=(const ServiceLocator&) = delete;

    template <typename T>
    void registerEager(std::shared_ptr<T> instance)
    {
        Entry& entry = add(typeid(T), Lifetime::Eager);
        entry.instance = std::move(instance);
        m_creationOrder.push_back(entry.instance);
    }

    template <typename T, typename Builder>
    void registerLazySingleton(Builder builder)
    {
        Entry& entry = add(typeid(T), Lifetime::Lazy);
        entry.build = [builder = std::move(builder)](ServiceLocator& locator) -> std::shared_ptr<void> {
            std::shared_ptr<T> instance = builder(locator);
            return instance;
        };
    }

    template <typename T, typename Builder>
    void registerFactory(Builder builder)
    {
        Entry& entry = add(typeid(T), Lifetime::Factory);
        entry.make = [builder = std::move(builder)](ServiceLocator& locator) -> void* {
            std::unique_ptr<T> instance = builder(locator);
            return instance.release();
        };
    }

    // The shared instance of a singleton type.
    template <typename T>
    std::shared_ptr<T> shared()
    {
        return std::static_pointer_cast<T>(singleton(typeid(T)));
    }

    template <typename T>
    T& get()
    {
        return *shared<T>();
    }

    // A new instance of a factory type; the caller owns it.
    template <typename T>
    std::unique_ptr<T> create()
    {
        return std::unique_ptr<T>(static_cast<T*>(made(typeid(T))));
    }

    template <typename T>
    bool isRegistered() const
    {
        return m_entries.contains(std::type_index(typeid(T)));
    }

    // Singletons built so far, eager ones included.
    int builtSingletonCount() const { return int(m_creationOrder.size()); }

private:
    enum class Lifetime { Eager, Lazy, Factory };
    struct Entry {
        Lifetime lifetime = Lifetime::Lazy;
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>(ServiceLocator&)> build;
        std::function<void*(ServiceLocator&)> make;
        bool building = false;
    };

    Entry& add(const std::type_info& type, Lifetime lifetime);
    std::shared_ptr<void> singleton(const std::type_info& type);
    void* made(const std::type_info& type);
    Entry& entryFor(const std::type_info& type);

    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::shared_ptr<void>> m_creationOrder;
};

} // namespace korvane

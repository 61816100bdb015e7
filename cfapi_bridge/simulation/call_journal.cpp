/*
 * Stores journal entries and hands out copies of them. The add functions and record go through
 * append, which drops the entry while recording is off and otherwise stores it under the mutex.
 * The list readers go through copyOf, which takes the same mutex, so a reader never sees a list
 * while it is being grown.
 */
#include "simulation/call_journal.h"

#include <algorithm>

namespace korvane::cloud_files {

template <typename Entry> void CallJournal::append(std::vector<Entry>& entries, Entry entry)
{
    // Tested before the lock, so a switched-off journal costs no locking. A call already past this
    // test when recording is switched off still stores its entry.
    if (!m_recording)
        return;
    std::lock_guard lock(m_mutex);
    entries.push_back(std::move(entry));
}

template <typename Entry> std::vector<Entry> CallJournal::copyOf(const std::vector<Entry>& entries) const
{
    // Held until the returned copy is complete; later entries don't change what the caller
    // received.
    std::lock_guard lock(m_mutex);
    return entries;
}

void CallJournal::record(const char* function)
{
    append(m_calls, std::string(function));
}

void CallJournal::addRegistration(RegistrationRecord entry)
{
    append(m_registrations, std::move(entry));
}

void CallJournal::addConnect(ConnectRecord entry)
{
    append(m_connects, std::move(entry));
}

void CallJournal::addPlaceholderCreate(PlaceholderCreateRecord entry)
{
    append(m_placeholderCreates, std::move(entry));
}

void CallJournal::addExecute(ExecuteRecord entry)
{
    append(m_executes, std::move(entry));
}

void CallJournal::addCreateFile(CreateFileRecord entry)
{
    append(m_createFiles, std::move(entry));
}

void CallJournal::addRegisteredClass(ClassRecord entry)
{
    append(m_registeredClasses, std::move(entry));
}

void CallJournal::addCreatedWindow(SimulatedWindowSystem::CreatedWindow entry)
{
    append(m_createdWindows, std::move(entry));
}

std::vector<std::string> CallJournal::calls() const
{
    return copyOf(m_calls);
}

int CallJournal::countCalls(const std::string& function) const
{
    // Counts in place under the lock instead of copying the list. Names must match exactly, and a
    // name that was not recorded gives 0.
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), function));
}

std::vector<CallJournal::RegistrationRecord> CallJournal::registrations() const
{
    return copyOf(m_registrations);
}

std::vector<CallJournal::ConnectRecord> CallJournal::connects() const
{
    return copyOf(m_connects);
}

std::vector<CallJournal::PlaceholderCreateRecord> CallJournal::placeholderCreates() const
{
    return copyOf(m_placeholderCreates);
}

std::vector<CallJournal::ExecuteRecord> CallJournal::executes() const
{
    return copyOf(m_executes);
}

std::vector<CallJournal::CreateFileRecord> CallJournal::createFiles() const
{
    return copyOf(m_createFiles);
}

std::vector<CallJournal::ClassRecord> CallJournal::registeredClasses() const
{
    return copyOf(m_registeredClasses);
}

std::vector<SimulatedWindowSystem::CreatedWindow> CallJournal::createdWindows() const
{
    return copyOf(m_createdWindows);
}

} // namespace korvane::cloud_files

/*
 * Declares the journal and the record types it stores. The code that carries out a call fills in a
 * record and passes it to the matching add function; a test later reads the lists back and
 * compares fields. Records own copies of text and bytes, so they stay readable after the call's
 * own arguments are gone, while a few raw pointers and handles are kept as plain values. One mutex
 * covers the lists, and a separate atomic flag decides whether entries are taken.
 */
#pragma once

#include "platform/cloud_files_types.h"
#include "simulation/simulated_window_system.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace korvane::cloud_files {

// What the simulated system was asked, in order, with the arguments of the calls whose exact form
// the tests check. Off until a test switches it on: a journal that nobody reads would otherwise
// grow with every call and keep a copy of every transferred buffer. Thread-safe.
class CallJournal {
public:
    // The two identities are kept as a null flag and a length only; their bytes are not stored.
    struct RegistrationRecord {
        std::string path;
        std::uint32_t structSize = 0;
        std::u16string providerName;
        std::u16string providerVersion;
        // The null flags start as true in these records, so whoever fills one must clear the flag
        // when a pointer was given.
        bool syncRootIdentityNull = true;
        std::uint32_t syncRootIdentityLength = 0;
        bool fileIdentityNull = true;
        std::uint32_t fileIdentityLength = 0;
        Guid providerId;
        CfSyncPolicies policies;
        std::uint32_t flags = 0;
    };
    struct ConnectRecord {
        std::string path;
        std::vector<std::uint32_t> callbackTypes; // up to and including the terminator
        std::vector<bool> callbackPresent;
        // Kept as an address for comparison; the record does not own what it points to.
        const void* context = nullptr;
        std::uint32_t flags = 0;
    };
    struct PlaceholderCreateRecord {
        std::string baseDirectory;
        std::u16string name;
        CfFsMetadata metadata;
        // Separate from the bytes because an empty vector alone can't tell a null pointer from a
        // zero length.
        bool identityNull = true;
        std::vector<std::uint8_t> identity;
        std::uint32_t flags = 0;
        std::uint32_t createFlags = 0;
        std::uint32_t count = 0;
    };
    struct ExecuteRecord {
        CfOperationInfo info;
        std::uint32_t paramSize = 0;
        std::uint32_t transferFlags = 0;
        NtStatus completionStatus = 0;
        // As with the placeholder identity, tells a null buffer from an empty one; the bytes are a
        // copy, which makes this the record that can grow large.
        bool bufferNull = true;
        std::vector<std::uint8_t> bytes;
        std::int64_t offset = 0;
        std::int64_t length = 0;
        HResult result = 0;
    };
    struct CreateFileRecord {
        std::string path;
        std::uint32_t access = 0;
        std::uint32_t share = 0;
        // Only the absence of the security and template arguments is noted, not their values.
        bool securityNull = true;
        std::uint32_t disposition = 0;
        std::uint32_t flags = 0;
        bool templateNull = true;
    };
    struct ClassRecord {
        std::uint32_t cbSize = 0;
        bool hasWindowProc = false;
        ModuleHandle instance = nullptr;
        std::u16string className;
        // Sums up the class members not listed here in one flag; it starts as false, so it must be
        // set explicitly.
        bool otherMembersZero = false;
    };

    // Only flips the flag: entries already stored remain readable after switching off, and
    // switching on again appends to them.
    void setRecording(bool recording) { m_recording = recording; }
    // Callers check this before building a record that copies memory.
    bool isRecording() const { return m_recording; }

    // Each of these does nothing while recording is off.
    void record(const char* function);
    void addRegistration(RegistrationRecord entry);
    void addConnect(ConnectRecord entry);
    void addPlaceholderCreate(PlaceholderCreateRecord entry);
    void addExecute(ExecuteRecord entry);
    void addCreateFile(CreateFileRecord entry);
    void addRegisteredClass(ClassRecord entry);
    void addCreatedWindow(SimulatedWindowSystem::CreatedWindow entry);

    // The readers return copies, so a test can walk a result while other threads keep recording.
    std::vector<std::string> calls() const;
    int countCalls(const std::string& function) const;
    std::vector<RegistrationRecord> registrations() const;
    std::vector<ConnectRecord> connects() const;
    std::vector<PlaceholderCreateRecord> placeholderCreates() const;
    std::vector<ExecuteRecord> executes() const;
    std::vector<CreateFileRecord> createFiles() const;
    std::vector<ClassRecord> registeredClasses() const;
    std::vector<SimulatedWindowSystem::CreatedWindow> createdWindows() const;

private:
    // Both templates are defined in the source file, so they can be used only from there.
    template <typename Entry> void append(std::vector<Entry>& entries, Entry entry);
    template <typename Entry> std::vector<Entry> copyOf(const std::vector<Entry>& entries) const;

    // Atomic because it is read without the mutex.
    std::atomic<bool> m_recording { false };
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    // Names of different functions share this list, so it shows their relative order; the lists
    // below each order only their own kind.
    std::vector<std::string> m_calls;
    std::vector<RegistrationRecord> m_registrations;
    std::vector<ConnectRecord> m_connects;
    std::vector<PlaceholderCreateRecord> m_placeholderCreates;
    std::vector<ExecuteRecord> m_executes;
    std::vector<CreateFileRecord> m_createFiles;
    std::vector<ClassRecord> m_registeredClasses;
    std::vector<SimulatedWindowSystem::CreatedWindow> m_createdWindows;
};

} // namespace korvane::cloud_files

#include "FileSystem.h"

namespace quillan {

namespace {
// A test's layer for every thread, as the dialog's tests put one in place on
// their own thread for the dialog's worker.
FileSystem* g_active = nullptr;
thread_local FileSystem* t_active = nullptr;
}  // namespace

Transfer FileSystem::WriteGathered(NativeFile file, const void* first, std::uint32_t firstCount,
                                   const void* second, std::uint32_t secondCount) {
    Transfer put;
    if (firstCount > 0) put = Write(file, first, firstCount);
    // A short first write stops here even without an error code: 3 of 5 bytes gives {3, 0}, and
    // `second` never follows a gap.
    if (secondCount == 0 || put.error != 0 || put.count != firstCount) return put;
    const Transfer rest = Write(file, second, secondCount);
    return {put.count + rest.count, rest.error};
}

FileSystem& ActiveFileSystem() {
    if (t_active != nullptr) return *t_active;
    return g_active ? *g_active : PlatformFileSystem();
}

ScopedFileSystem::ScopedFileSystem(FileSystem& replacement) : m_previous(g_active) {
    g_active = &replacement;
}

ScopedFileSystem::~ScopedFileSystem() {
    // Nested replacements must end in reverse order; null brings back the platform's layer.
    g_active = m_previous;
}

ScopedThreadFileSystem::ScopedThreadFileSystem(FileSystem& replacement) : m_previous(t_active) {
    t_active = &replacement;
}

ScopedThreadFileSystem::~ScopedThreadFileSystem() {
    t_active = m_previous;
}

}  // namespace quillan

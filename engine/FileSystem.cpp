/*
 * Keeps one process-wide choice of file layer, the platform's unless a scoped replacement is
 * alive; nested replacements restore their predecessor.
 */
#include "FileSystem.h"

namespace quillan {

namespace {
FileSystem* g_active = nullptr;
}

FileSystem& ActiveFileSystem() {
    return g_active ? *g_active : PlatformFileSystem();
}

ScopedFileSystem::ScopedFileSystem(FileSystem& replacement) : m_previous(g_active) {
    g_active = &replacement;
}

ScopedFileSystem::~ScopedFileSystem() {
    g_active = m_previous;
}

}  // namespace quillan

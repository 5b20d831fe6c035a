/*
 * Finds a fixture in the cache folder or has the caller's function make it there, returning the
 * path either way.
 */
#include "bench/support/FixtureCache.h"

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

namespace benchcache {

namespace {

// An empty variable counts as unset.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

} // namespace

fs::path CacheFolder() {
    const std::string own = EnvOr("CALYRA_BENCH_CACHE", "");
    if (!own.empty())
        return own;
    const std::string cache = EnvOr("XDG_CACHE_HOME", EnvOr("HOME", "/tmp") + "/.cache");
    return fs::path(cache) / "calyra-bench";
}

fs::path CachedFile(const std::string& name, const std::function<void(const fs::path&)>& make) {
    const fs::path folder = CacheFolder();
    const fs::path file = folder / name;
    if (fs::exists(file))
        return file;
    fs::create_directories(folder);
    // Kept in the same folder so the rename stays within one file system; if make throws, the
    // rename is not reached and the next call starts over.
    const fs::path partial = folder / (name + ".partial");
    fs::remove(partial);
    std::fprintf(stderr, "fixture: making %s (once)\n", file.c_str());
    make(partial);
    fs::rename(partial, file);
    return file;
}

} // namespace benchcache

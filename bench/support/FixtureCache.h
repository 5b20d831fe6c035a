#pragma once

// The benchmark fixtures that take minutes to make (large databases) are
// made once and kept in a cache folder between runs.

#include <filesystem>
#include <functional>
#include <string>

namespace benchcache {

// $CALYRA_BENCH_CACHE, else $XDG_CACHE_HOME/calyra-bench, else
// ~/.cache/calyra-bench.
std::filesystem::path CacheFolder();

// The cached file `name` (name it after its contents, so that a fixture of
// other contents is made anew), made by `make` when it is missing. It is
// made under another name and renamed when complete, so a making that was
// stopped is never taken for a whole one.
std::filesystem::path CachedFile(const std::string& name,
                                 const std::function<void(const std::filesystem::path&)>& make);

} // namespace benchcache

#pragma once

// The elevated update helper's readers of the files the user's program
// hands it: the manifest and its signature (small files) and the package,
// which it copies into a folder of its own while it counts and hashes it.
// Neither follows a symbolic link or takes anything but a regular file
// (nor waits at the opening of a pipe).

#include <cstddef>
#include <cstdint>
#include <string>

namespace calyra::updates {

// At most `limit` bytes of a regular file, opened without following a
// symbolic link; false when it is none or is larger.
bool ReadSmallFile(const char* path, std::size_t limit, std::string& bytes);

// Copies the package into `target` (a new file) while counting and
// hashing it (SHA-256, lower-case hex); false when it is no regular file
// or is longer than `size`. Needs libsodium initialised.
bool CopyPackage(const char* source, const std::string& target, std::uint64_t size, std::string& sha256,
                 std::uint64_t& copied);

} // namespace calyra::updates

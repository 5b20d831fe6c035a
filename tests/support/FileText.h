#pragma once

// A file's bytes and a text's lines, for tests that look at what was written.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace calytest {

// The whole file as it stands on disk (empty when it cannot be read).
inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The lines of `text`, split at each '\n' (a last line without one counts).
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace calytest

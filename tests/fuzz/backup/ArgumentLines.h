#pragma once

// A fuzz input as a program's argument vector: the program's name, then one
// argument a line, at most 15 (a NUL byte ends an argument, as in a real
// argument vector).

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace fuzzargs {

inline std::vector<std::string> ArgumentLines(const std::string& program, const std::string& input) {
    std::vector<std::string> arguments{program};
    std::size_t start = 0;
    while (start <= input.size() && arguments.size() < 16) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        const std::string line = input.substr(start, end - start);
        arguments.push_back(line.substr(0, line.find('\0')));
        start = end + 1;
    }
    return arguments;
}

} // namespace fuzzargs

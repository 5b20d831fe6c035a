#pragma once

// An environment variable set for the life of the object; the previous
// value (or its absence) comes back afterwards.

#include <optional>
#include <string>

namespace calytest {

class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const std::string& value);
    ~EnvironmentScope();
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

} // namespace calytest

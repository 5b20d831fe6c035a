/*
 * Copies a variable's old value before setting the new one, since setenv may invalidate the
 * pointer that getenv returned.
 */
#include "tests/support/EnvironmentScope.h"

#include <cstdlib>

namespace calytest {

EnvironmentScope::EnvironmentScope(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name))
        previous_ = old;
    setenv(name, value.c_str(), 1);
}

EnvironmentScope::~EnvironmentScope() {
    if (previous_)
        setenv(name_.c_str(), previous_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

} // namespace calytest

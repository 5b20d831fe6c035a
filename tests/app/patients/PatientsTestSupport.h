#pragma once

// Scratch folders and registry hives of a test's own, and the message box
// recorder, for the tests of the program's database side.

#include "platform/win/Registry.h"

#include <filesystem>
#include <optional>
#include <string>

namespace patientstest {

// A private folder removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for the life of the object.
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

// Empty user and machine hives in a scratch folder.
class RegistryScope {
public:
    RegistryScope();
    const std::filesystem::path& Folder() const { return folder_.Path(); }

private:
    ScratchFolder folder_;
    EnvironmentScope user_;
    EnvironmentScope machine_;
};

// A database of the current schema with its version row 3.2, made once per
// test program; tests work on copies of it.
std::filesystem::path MadeDatabase();

// Direct access to values for setting up and checking the hives.
void SetString(HKEY root, const std::string& key, const char* name, const std::string& value);
void SetInteger(HKEY root, const std::string& key, const char* name, int value);
std::optional<std::string> GetString(HKEY root, const std::string& key, const char* name);
std::optional<int> GetInteger(HKEY root, const std::string& key, const char* name);
bool KeyExists(HKEY root, const std::string& key);

} // namespace patientstest

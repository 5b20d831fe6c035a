#include "app/shell/ClyDocManager.h"

#include "platform/win/Cp1252.h"

#include <cstring>

namespace calyra {

bool GetFileTitle(const char* path, std::string& title) {
    if (!path) {
        return false;
    }
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') {
            name = p + 1;
        }
    }
    const std::size_t length = std::strlen(name);
    if (length == 0 || length >= kMaxFileTitle) {
        return false;
    }
    title.assign(name, length);
    return true;
}

namespace {

char Upper(char c) { return static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(c))); }

// Matches the title against the pattern that starts at `pattern` and ends
// at the next ';' or the filter's end.
bool PatternMatches(const std::string& title, const char* pattern) {
    std::size_t t = 0;
    const char* p = pattern;
    while (*p && *p != ';') {
        if (*p == '*') {
            ++p;
            while (t < title.size() && title[t] != '.') {
                ++t;
            }
            if (t == title.size() && *p == '.') {
                ++p;
            }
        } else if (t == title.size()) {
            return false;
        } else if (*p == '?' || Upper(*p) == title[t]) {
            ++p;
            ++t;
        } else {
            return false;
        }
    }
    // The pattern ended (at ';' or the filter's end): it matches when the
    // title ended with it.
    return t == title.size();
}

} // namespace

bool TitleMatchesFilter(const std::string& title, const char* filter) {
    if (!filter) {
        return false;
    }
    for (const char* pattern = filter;;) {
        if (PatternMatches(title, pattern)) {
            return true;
        }
        pattern = std::strchr(pattern, ';');
        if (!pattern) {
            return false;
        }
        ++pattern;
    }
}

} // namespace calyra

TClyDocManager::TClyDocManager(int mode, OWL::TApplication* app) : OWL::TDocManager(mode, app) {}

TClyDocManager::~TClyDocManager() = default;

OWL::TDocTemplate* TClyDocManager::MatchKey(const char* pathOrKey) {
    if (pathOrKey && FindDocument(pathOrKey)) {
        return nullptr;
    }
    std::string title;
    if (!calyra::GetFileTitle(pathOrKey, title)) {
        return nullptr;
    }
    for (char& c : title) {
        c = static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(c)));
    }
    for (OWL::TDocTemplate* tpl : GetTemplates()) {
        if (calyra::TitleMatchesFilter(title, tpl->GetFileFilter())) {
            return tpl;
        }
    }
    return nullptr;
}

/*
 * Hands out message numbers for names: a number is the name's index in a shared table plus
 * kFirstRegisteredMessage, so entries are appended and never removed or reordered.
 */
#include "platform/win/Cp1252.h"
#include "platform/win/WinMessages.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex& TableMutex() {
    static std::mutex mutex;
    return mutex;
}

// Index i holds the name of message kFirstRegisteredMessage + i.
std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}

} // namespace

UINT RegisterWindowMessage(const char* name) {
    if (!name || !*name) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(TableMutex());
    auto& names = Names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (win::Cp1252EqualNoCase(names[i], name)) {
            return kFirstRegisteredMessage + static_cast<UINT>(i);
        }
    }
    // 0xFFFF is the last number handed out; a full table yields 0, as a null or empty name does.
    if (kFirstRegisteredMessage + names.size() > 0xFFFF) {
        return 0;
    }
    names.emplace_back(name);
    return kFirstRegisteredMessage + static_cast<UINT>(names.size() - 1);
}

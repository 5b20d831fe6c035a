/*
 * Turns pattern classes into their texts and back. Value to text reads the module's string on each
 * call, without the lock; text to value searches a process-wide table, which LoadClassNames or the
 * first lookup that needs it fills under its mutex.
 */
#include "views/mastication/analysis/PatternClass.h"

#include "views/mastication/MasticationViewModule.h"

#include <array>
#include <mutex>

namespace {

// The texts of classes 1 to 14, loaded from the library's strings.
struct ClassNames {
    std::mutex Lock;
    std::array<std::string, kNumberOfClasses> Texts;
    bool Loaded = false;
};

// Fills the table; the caller holds the lock.
void Load(ClassNames& names) {
    for (int i = 1; i <= kNumberOfClasses; ++i) {
        // Class i sits at index i - 1: class 5 goes to Texts[4].
        names.Texts[static_cast<std::size_t>(i - 1)] =
            clychwvw::Module().LoadString(clychwvw::IDS_PATTERN_CLASS_BASE + static_cast<UINT>(i));
    }
    names.Loaded = true;
}

ClassNames& Names() {
    static ClassNames names;
    return names;
}

bool IsClass(int value) {
    return value >= 1 && value <= kNumberOfClasses;
}

} // namespace

void GetClassAsString(TCycleClass value, std::string& text) {
    // Cleared first, so a value outside the classes leaves no old text behind.
    text.clear();
    if (IsClass(value)) {
        text = clychwvw::Module().LoadString(clychwvw::IDS_PATTERN_CLASS_BASE +
                                             static_cast<UINT>(value));
    }
}

std::string ClassAsString(TCycleClass value) {
    std::string text;
    GetClassAsString(value, text);
    return text;
}

void LoadClassNames() {
    ClassNames& names = Names();
    const std::lock_guard<std::mutex> lock(names.Lock);
    Load(names);
}

TCycleClass ClassFromString(const std::string& text) {
    // Returns before the search, so an empty table entry can't match as a class.
    if (text.empty()) {
        return ClassNone;
    }
    ClassNames& names = Names();
    const std::lock_guard<std::mutex> lock(names.Lock);
    if (!names.Loaded) {
        Load(names); // a stored class read before any document was made
    }
    // Were two texts equal, the lower class would win.
    for (int i = 0; i < kNumberOfClasses; ++i) {
        if (names.Texts[static_cast<std::size_t>(i)] == text) {
            return static_cast<TCycleClass>(i + 1);
        }
    }
    return ClassNone;
}

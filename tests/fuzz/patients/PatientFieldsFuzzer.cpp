// Any bytes as a patient's date box or name: the month-name conversion and
// the date reader never read outside their text, a date they accept exists,
// and blanking control characters leaves none.

#include "app/patients/PatientFieldRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const calyra::MonthNameDate month = calyra::ConvertMonthNames(text);
    const std::string& converted = month.text;
    if (month.status == calyra::MonthNameStatus::Converted && converted.size() > 20) {
        std::abort();
    }
    SYSTEMTIME date{};
    if (calyra::ParseShortDateText(text, date) || calyra::ParseShortDateText(converted, date)) {
        if (date.wMonth < 1 || date.wMonth > 12 || date.wDay < 1 || date.wDay > 31) {
            std::abort();
        }
    }
    if (calyra::HasControlCharacter(calyra::WithoutControlCharacters(text))) {
        std::abort();
    }
    for (char c : text) {
        calyra::FilterNameKey(c);
        calyra::FilterIdKey(c);
    }
    return 0;
}

// A reminder's stored dates under libFuzzer: any text reads as a date,
// the dates order consistently, and moving a date keeps a real date real.

#include "app/shell/ReminderDate.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t half = text.size() / 2;
    const calyra::TReminderDate a = calyra::ParseReminderDate(text.substr(0, half));
    const calyra::TReminderDate b = calyra::ParseReminderDate(text.substr(half));
    if ((a < b) && (b < a)) {
        __builtin_trap();
    }
    if (!a.IsReal() && calyra::ParseReminderDate("00010101") < a) {
        __builtin_trap(); // a date that is no calendar date sorts first
    }
    const long days = static_cast<long>(size % 36501);
    const calyra::TReminderDate later = a.AddDays(days);
    if (a.IsReal() && (!later.IsReal() && later.Year <= 9999)) {
        __builtin_trap();
    }
    const calyra::TReminderDate moved = a.InYear(2000 + static_cast<long>(size % 100));
    if (a.IsReal() && !moved.IsReal()) {
        __builtin_trap();
    }
    (void)later.Text();
    (void)moved.Text();
    return 0;
}

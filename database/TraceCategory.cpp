#include "database/TraceCategory.h"

#include "data/RawDataFile.h"
#include "database/DecimalText.h"

#include <cstring>
#include <string_view>

namespace clyrdb {

namespace {

constexpr unsigned short EmgBits = 0x000F;
constexpr unsigned short JawTrackerBit = 0x0010;
constexpr unsigned short VibrationBit = 0x0040;
constexpr unsigned short TScanBit = 0x0080;
constexpr unsigned short MatScanBit = 0x0100;

// Low gain: no recorded channel is amplified much. 8-bit recordings tell by
// the gain code (5X and 10X are high), wider ones by the display
// magnification. The vibration channels 8 and 11 of a vibration recording
// do not count.
bool IsLowGain(RawDataFile& trace, bool vibration) {
    for (int number = 0; number <= 13; ++number) {
        if (!trace.ChannelPresent(number))
            continue;
        if (vibration && (number == 8 || number == 11))
            continue;
        const int slot = trace.GetChannelOrder(number);
        if (trace.DataWidth() == 8) {
            if (trace.ChannelGain(slot) >= 32)
                return false;
        } else if (trace.ChannelMagnification(slot) >= 5) {
            return false;
        }
    }
    return true;
}

} // namespace

TraceCategory CategoriseTrace(RawDataFile& trace) {
    const unsigned short flags = trace.ChannelsPresent();
    const bool egn = (flags & JawTrackerBit) != 0;
    const bool emg = (flags & EmgBits) != 0;
    const bool jva = (flags & VibrationBit) != 0;
    const bool lowGain = IsLowGain(trace, jva);
    const char* const gainCode = lowGain ? "F" : "R";

    TraceCategory category;
    if (egn && !jva)
        category.egn = gainCode;
    if (emg)
        category.emg = gainCode;
    if (jva)
        category.jva = egn ? "JT" : "QS";
    const short type = trace.TraceType();
    if (egn && (type == 'M' || type == 'N'))
        category.mast = "CH";
    else if (egn && type == 'O')
        category.mast = "SP";
    category.matScan = (flags & MatScanBit) != 0 ? 1 : 0;
    category.tScan = (flags & TScanBit) != 0 ? 1 : 0;
    return category;
}

RecordDate ReadRecordDate(const char* text) {
    RecordDate date;
    if (text == nullptr)
        return date;
    const std::string_view date11(text, strnlen(text, 11));
    const std::size_t yearSlash = date11.rfind('/');
    if (yearSlash == std::string_view::npos)
        return date;
    date.year = ReadLeadingDecimal(date11.substr(yearSlash + 1));
    date.month = ReadLeadingDecimal(date11);
    const std::size_t daySlash = date11.substr(0, yearSlash).rfind('/');
    date.day =
        daySlash == std::string_view::npos ? 1 : ReadLeadingDecimal(date11.substr(daySlash + 1));
    return date;
}

} // namespace clyrdb

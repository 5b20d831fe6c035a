/*
 * Derives the category codes of a trace from its recording and reads date texts. CategoriseTrace
 * collects the gains by channel number, IsLowGain reduces them to one answer, and CategoryCodes
 * combines that with the data-present bits and the trace type. Dates are first split into three
 * numbers and checked against the calendar in a separate step, as ReadDateText itself tests no
 * range.
 */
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

} // namespace

TraceCategory CategoriseTrace(RawDataFile& trace) {
    ChannelGainTable channels;
    for (int number = 0; number < static_cast<int>(channels.size()); ++number) {
        if (!trace.ChannelPresent(number))
            continue;
        // Gains are asked for by slot but stored by channel number, so the number is translated
        // first.
        const int slot = trace.GetChannelOrder(number);
        ChannelGain& channel = channels[static_cast<std::size_t>(number)];
        channel.recorded = true;
        channel.gainCode = trace.ChannelGain(slot);
        channel.magnification = trace.ChannelMagnification(slot);
    }
    const unsigned short flags = trace.ChannelsPresent();
    const bool lowGain = IsLowGain(channels, trace.DataWidth() == 8, (flags & VibrationBit) != 0);
    return CategoryCodes(flags, trace.TraceType(), lowGain);
}

bool IsLowGain(const ChannelGainTable& channels, bool eightBit, bool vibration) {
    for (std::size_t number = 0; number < channels.size(); ++number) {
        const ChannelGain& channel = channels[number];
        if (!channel.recorded)
            continue;
        if (vibration && (number == 8 || number == 11))
            continue;
        if (eightBit ? channel.gainCode >= 32 : channel.magnification >= 5)
            return false;
    }
    // Also reached when no channel counted, so an empty table is low gain.
    return true;
}

TraceCategory CategoryCodes(unsigned short flags, short traceType, bool lowGain) {
    const bool egn = (flags & JawTrackerBit) != 0;
    const bool emg = (flags & EmgBits) != 0;
    const bool jva = (flags & VibrationBit) != 0;
    const char* const gainCode = lowGain ? "F" : "R";

    TraceCategory category;
    // Vibration suppresses the EGN code but not the others: flags 0x0051 give EMG by gain, JVA
    // "JT" and no EGN.
    if (egn && !jva)
        category.egn = gainCode;
    if (emg)
        category.emg = gainCode;
    if (jva)
        category.jva = egn ? "JT" : "QS";
    if (egn && (traceType == 'M' || traceType == 'N'))
        category.mast = "CH";
    else if (egn && traceType == 'O')
        category.mast = "SP";
    category.matScan = (flags & MatScanBit) != 0 ? 1 : 0;
    category.tScan = (flags & TScanBit) != 0 ? 1 : 0;
    return category;
}

RecordDate ReadRecordDate(const char* text) {
    if (text == nullptr)
        return RecordDate{};
    // The bound keeps the scan within 11 characters when no zero byte ends the text; "12/31/1999"
    // needs 10.
    return ReadDateText(std::string_view(text, strnlen(text, 11)));
}

RecordDate ReadDateText(std::string_view text) {
    RecordDate date;
    const std::size_t yearSlash = text.rfind('/');
    if (yearSlash == std::string_view::npos)
        return date;
    date.year = ReadLeadingDecimal(text.substr(yearSlash + 1));
    date.month = ReadLeadingDecimal(text);
    // The search covers only the part before the year's slash. In "3/14/1995" it finds the slash
    // at index 1 and the day is 14; in "3/1995" it finds none.
    const std::size_t daySlash = text.substr(0, yearSlash).rfind('/');
    date.day =
        daySlash == std::string_view::npos ? 1 : ReadLeadingDecimal(text.substr(daySlash + 1));
    return date;
}

bool IsCalendarDate(const RecordDate& date) {
    if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1)
        return false;
    static constexpr int DaysIn[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    // The month was checked above, so the index stays within 0 to 11. February has 29 days in 2000
    // but 28 in 1900.
    const int days = DaysIn[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
    return date.day <= days;
}

RecordDate CalendarDateOr1900(const RecordDate& date) {
    return IsCalendarDate(date) ? date : RecordDate{};
}

} // namespace clyrdb

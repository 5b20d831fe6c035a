/*
 * Turns the first bytes of an old recording file into the values of its trace row.
 * ReadOldRecordingHeader copies the bytes into a RecordingHeader, checks the format mark, and only
 * then reads texts, flags and trace type. ChannelGains gathers the gain of each recorded channel,
 * from which the low-gain part of the category is decided.
 */
#include "database/OldRecordingHeader.h"

#include "data/RecordingHeader.h"

#include <algorithm>

namespace clyrdb {

namespace {

using H = RecordingHeader;

constexpr unsigned short VibrationBit = 0x0040;

// For each channel number, the first slot in use that records it.
ChannelGainTable ChannelGains(const RecordingHeader& header) {
    ChannelGainTable channels;
    // The count comes from the file, so it is capped at the slots the header has; a larger count
    // would read beyond the slot arrays.
    const int slots = std::min<int>(header.U16(H::NumberOfChannels), H::Slots);
    for (int slot = 0; slot < slots; ++slot) {
        const int number = header.I8(H::ChannelNumbers + static_cast<std::size_t>(slot));
        // The number is a signed byte: 0xFF reads as -1 and is skipped here, before the cast below
        // could make a huge index of it.
        if (number < 0 || number >= static_cast<int>(channels.size()))
            continue;
        ChannelGain& channel = channels[static_cast<std::size_t>(number)];
        if (channel.recorded)
            continue;
        channel.recorded = true;
        // Old files keep the gain code as a signed byte.
        channel.gainCode = header.I8(H::GainCodes + static_cast<std::size_t>(slot));
        const int magnification = header.U8(H::Magnifications + static_cast<std::size_t>(slot));
        channel.magnification = magnification == 0 ? 1 : magnification;
    }
    return channels;
}

} // namespace

std::size_t OldHeaderBytes(std::uint16_t headerLength) {
    return std::min<std::size_t>(headerLength, H::Size);
}

OldRecordingHeader ReadOldRecordingHeader(const unsigned char* bytes, std::size_t size) {
    OldRecordingHeader result;
    if (bytes == nullptr || size < H::VersionWord + 2)
        return result;
    RecordingHeader header;
    std::copy_n(bytes, std::min(size, H::Size), header.Bytes());
    // Only the high byte counts, so a version word 0x7F03 is masked to 0x7F00 and accepted
    // whatever its low byte.
    result.isRecording = (header.U16(H::VersionWord) & 0xFF00) == H::FormatMark;
    if (!result.isRecording)
        return result;

    // Text fields end inside their field whatever the file holds, as the
    // recording readers take them.
    header.TerminateText(H::Description, H::DescriptionField);
    header.TerminateText(H::Date, H::DateField);

    const unsigned short flags = header.U16(H::ChannelsPresent);
    const bool lowGain = IsLowGain(ChannelGains(header), header.U16(H::DataWidth) == 8,
                                   (flags & VibrationBit) != 0);
    result.category = CategoryCodes(flags, header.I16(H::TraceType), lowGain);
    result.date = CalendarDateOr1900(ReadRecordDate(header.Text(H::Date)));
    result.description = header.Text(H::Description);
    return result;
}

} // namespace clyrdb

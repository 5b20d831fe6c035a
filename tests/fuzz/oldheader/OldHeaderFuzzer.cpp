// The header of an old patient folder's recording file under libFuzzer:
// any bytes give either no recording or a trace row the database takes (a
// calendar date, a description inside its field, category codes of their
// sets), and the row's codes are those the recording library's own header
// reader leads to wherever the two read the same bytes.

#include "data/RawDataFile.h"
#include "data/RecordingHeader.h"
#include "database/OldRecordingHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool OneOf(const std::optional<std::string>& value, const char* a, const char* b) {
    return !value || *value == a || *value == b;
}

// Whether the recording library reads these bytes exactly as the old
// header reader does: a whole header, and gain codes that are the same
// signed or not.
bool ComparableWithRecordingReader(const std::uint8_t* data, std::size_t size) {
    if (size < RecordingHeader::Size)
        return false;
    const std::size_t length = static_cast<std::size_t>(data[0] | (data[1] << 8));
    if (length < RecordingHeader::Size)
        return false;
    for (int slot = 0; slot < RecordingHeader::Slots; ++slot) {
        if (data[RecordingHeader::GainCodes + static_cast<std::size_t>(slot)] >= 0x80)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t length = size >= 2 ? static_cast<std::size_t>(data[0] | (data[1] << 8)) : 0;
    const std::size_t taken = std::min(size, clyrdb::OldHeaderBytes(static_cast<std::uint16_t>(length)));
    const clyrdb::OldRecordingHeader header = clyrdb::ReadOldRecordingHeader(data, taken);
    if (!header.isRecording)
        return 0;
    Check(clyrdb::IsCalendarDate(header.date));
    Check(header.description.size() < RecordingHeader::DescriptionField);
    const clyrdb::TraceCategory& category = header.category;
    Check(OneOf(category.egn, "F", "R") && OneOf(category.emg, "F", "R"));
    Check(OneOf(category.jva, "JT", "QS") && OneOf(category.mast, "CH", "SP"));
    Check((category.matScan == 0 || category.matScan == 1) && (category.tScan == 0 || category.tScan == 1));

    if (ComparableWithRecordingReader(data, size)) {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
        RawDataFile recording(in);
        if (recording.FileStatus() == 2) {
            const clyrdb::TraceCategory expected = clyrdb::CategoriseTrace(recording);
            Check(expected.egn == category.egn && expected.emg == category.emg &&
                  expected.jva == category.jva && expected.mast == category.mast &&
                  expected.matScan == category.matScan && expected.tScan == category.tScan);
        }
    }
    return 0;
}

// The query socket's frames under libFuzzer: whatever a client sends, the
// framer keeps to its bounds (a complete frame never claims more bytes than
// were given nor more than one record), its text fields stay inside their
// fields, and a record read back from its own encoding is the same record.

#include "app/patients/QueryRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace calyra::query;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    std::size_t offset = 0;
    while (offset < size) {
        const QueryFrame frame = FrameQuery(bytes + offset, size - offset);
        if (frame.Framing != QueryFrame::Complete) {
            break;
        }
        if (frame.Consumed > size - offset || frame.Consumed > kFrameHeaderSize + kQueryRecordSize ||
            frame.Consumed < kFrameHeaderSize) {
            std::abort();
        }
        const QueryRecord& record = frame.Record;
        if (record.PatientId.size() > 32 || record.Number.size() > 64 ||
            record.PatientId.find('\0') != std::string::npos || record.Number.find('\0') != std::string::npos) {
            std::abort();
        }
        const QueryRecord again = DecodeQueryRecord(EncodeQueryRecord(record).data(), kQueryRecordSize);
        if (again.Kind != record.Kind || again.Mode != record.Mode || again.First.Day != record.First.Day ||
            again.Second.Year != record.Second.Year || again.ViewIndex != record.ViewIndex ||
            again.PatientId != record.PatientId.substr(0, 31) || again.Number != record.Number.substr(0, 63)) {
            std::abort();
        }
        (void)LeadingNumber(record.Number);
        (void)IsValidQueryDate(record.First);
        offset += frame.Consumed;
    }
    return 0;
}

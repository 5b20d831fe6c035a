// Any bytes as a trace folder's "PATINFO.CLY": the reader either refuses
// them or gives a record whose fields keep to their bounds, and what the
// writer makes of that record reads back as the same record.

#include "database/PatientInfoFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<PatientRecord> read = PatientInfoFile::Parse(text);
    if (!read) {
        return 0;
    }
    for (const std::string* field : {&read->FirstName, &read->Initial, &read->LastName, &read->Sex,
                                     &read->PatientId, &read->UserDefined}) {
        if (field->size() > PatientInfoFile::MaxField) {
            std::abort();
        }
    }
    const std::optional<PatientRecord> again = PatientInfoFile::Parse(PatientInfoFile::Format(*read));
    if (!again || !(*again == *read) || again->DOB != read->DOB) {
        std::abort();
    }
    return 0;
}

// The patient file "PAT.FIL" of a DOS program disk on any bytes: the patient
// read from it keeps its names and identifier within the old record's widths.

#include "app/patients/DosPatientFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const PatientRecord patient = calyra::ReadDosPatientFile(in);
    if (patient.FirstName.size() > 15 || patient.LastName.size() > 25 ||
        patient.PatientId.size() > 8 || patient.Initial.size() > 1)
        std::abort();
    return 0;
}

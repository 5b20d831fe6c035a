#pragma once

// The copy of a recording that leaves the practice (mailed or uploaded):
// anonymised, with the sent-traces log number for the patient's name.

#include "app/shell/RecordingStream.h"
#include "data/RawDataFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace patientstest {

// Reads the sent copy from `bytes` and checks that it carries a log number
// (kept in `number`) for the name and no patient ID; null when `bytes` hold
// no recording.
inline std::unique_ptr<RawDataFile> ReadSentRecording(const std::string& bytes, std::string& number) {
    std::istringstream in(bytes);
    std::unique_ptr<RawDataFile> sent = calyra::ReadRecordingStream(in);
    EXPECT_NE(sent, nullptr);
    if (!sent) {
        return sent;
    }
    number = sent->PatientName();
    EXPECT_GT(std::atoi(number.c_str()), 0);
    EXPECT_EQ(number, std::to_string(std::atoi(number.c_str())));
    EXPECT_STREQ(sent->PatientId(), "");
    return sent;
}

} // namespace patientstest

// The window measurements of the JVA summary on recordings with tones of
// known frequency and amplitude: spectra, the seven spectral values,
// onsets with the jaw's distance and velocity, and the tooth-contact
// network.

#include "views/jva/JVASummaryDocument.h"

#include "docview/DisplaySettings.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/jva/JVATestSupport.h"

#include <gtest/gtest.h>

using jvatest::Burst;
using jvatest::JVARecordingOptions;
using jvatest::JVATrace;
using jvatest::MakeJVARecording;

namespace {

class WindowMeasurementsTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }
    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
};

TEST_F(WindowMeasurementsTest, FrequencyRangeFollowsTheBinsAndTheRate) {
    JVARecordingOptions options;
    options.Rate = 1000;
    JVATrace trace(MakeJVARecording(options));
    TJVASummaryDocument& summary = trace.Summary();
    summary.SetNumberOfBins(512);
    EXPECT_DOUBLE_EQ(summary.GetHzPerBin(), 0.9765625);
    EXPECT_EQ(summary.GetCutoffBin(), 308);
    EXPECT_EQ(summary.GetUpperBin(), 512); // 513 is past the spectrum
}

} // namespace

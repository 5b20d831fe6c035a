// The JVA summary document: marking windows with their checks and
// questions, averages, masks, noise, tooth contacts, the mirror question
// and the limited flags, and recordings it cannot measure.

#include "views/jva/JVASummaryDocument.h"

#include "docview/DisplaySettings.h"
#include "platform/win/MessageBox.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/jva/JVATestSupport.h"

#include <gtest/gtest.h>

using jvatest::JVARecordingOptions;
using jvatest::JVATrace;
using jvatest::MakeJVARecording;

namespace {

class JVASummaryTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }
    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
};

TEST_F(JVASummaryTest, MarksAMirroredBurstAndAsksTheMirrorQuestion) {
    JVATrace trace(MakeJVARecording(jvatest::MirroredBurst()));
    TJVASummaryDocument& summary = trace.Summary();
    jvatest::MirrorAnswerView view(trace.Trace(), summary, JVAMirrorFromLeft);
    win::MessageBoxRecorder boxes;
    TJVARecord* record = summary.MarkWindow(4096, 512);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetOnset(JVALeftSide), 4224);
    EXPECT_EQ(record->GetOnset(JVARightSide), 4232);
    EXPECT_EQ(view.Questions, 1);
    EXPECT_EQ(summary.GetMirrorVibration(), JVAMirrorFromLeft);
}

} // namespace

// The skull document: the model it loads, the hinge and magnet geometry it
// derives, the widest opening it reads from a recording, its EMG channel
// list, and missing or damaged model resources.

#include "tests/views/egn/EgnTestSupport.h"
#include "tests/views/egn/SkullTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/win/MessageBox.h"
#include "views/egn/SkullDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Checks what a skull document holds once it is built, since its constructor already loads a
// model, derives the hinge and magnet geometry and, given a recording, picks the widest opening. A
// ModelScope therefore comes before the document in each test and decides which model texts are
// found. The first tests build documents without a recording; the later ones fill a recording,
// hand it to a TDataDocument and pass that as the parent. ExpectVec() compares the resulting
// vectors component by component.
void ExpectVec(const Vec& actual, const Vec& expected) {
    // Tolerates four units in the last place, so only rounding may differ.
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.z, expected.z);
}

TEST(SkullDocumentTest, LoadsTheDetailedModelAndDerivesTheHingeAndMagnet) {
    skulltest::ModelScope models;
    T3D_Skull_Document doc;
    EXPECT_EQ(doc.GetObjectCount(), 5);
    EXPECT_TRUE(doc.ComplexModel);
    ExpectVec(doc.HingePivot, skulltest::kDetailedHingePivot);
    ExpectVec(doc.HingeAxis, skulltest::kDetailedHingeAxis);
    ExpectVec(doc.MagnetCentre, skulltest::kDetailedMagnetCentre);
    // Without a recording: no widest opening, no rotation data.
    EXPECT_EQ(doc.ParentDocument, nullptr);
    ExpectVec(doc.MaxOpenPosition, Vec());
    EXPECT_FALSE(doc.HasRotationData);
    EXPECT_TRUE(doc.Shaded);
    EXPECT_FALSE(doc.EMGAnimation);
    EXPECT_EQ(doc.NumEMGChannels, 0);
}

TEST(SkullDocumentTest, SwitchingModelsReplacesObjectsAndGeometryAndClearsTheStopRequest) {
    skulltest::ModelScope models;
    T3D_Skull_Document doc;
    // Set by hand so that the reset done by LoadModel() shows.
    doc.StopRequested = true;
    EXPECT_TRUE(doc.LoadModel(false));
    EXPECT_FALSE(doc.ComplexModel);
    EXPECT_FALSE(doc.StopRequested);
    EXPECT_EQ(doc.GetObjectCount(), 5); // replaced, not appended
    ExpectVec(doc.HingePivot, skulltest::kSimpleHingePivot);
    ExpectVec(doc.HingeAxis, skulltest::kSimpleHingeAxis);
    ExpectVec(doc.MagnetCentre, skulltest::kSimpleMagnetCentre);
    EXPECT_TRUE(doc.LoadModel(true));
    EXPECT_EQ(doc.GetObjectCount(), 5);
    ExpectVec(doc.HingeAxis, skulltest::kDetailedHingeAxis);
    ExpectVec(doc.MagnetCentre, skulltest::kDetailedMagnetCentre);
}

TEST(SkullDocumentTest, AMissingModelLeavesNoObjectsAndTheGeometryAsItWas) {
    skulltest::ModelScope models(std::nullopt, std::nullopt);
    // Must exist before the document, because the constructor is what could raise a box.
    win::MessageBoxRecorder boxes;
    T3D_Skull_Document doc;
    EXPECT_EQ(doc.GetObjectCount(), 0);
    EXPECT_FALSE(doc.HasModel());
    ExpectVec(doc.HingePivot, T3D_Skull_Document::kDefaultHingePivot);
    ExpectVec(doc.HingeAxis, T3D_Skull_Document::kDefaultHingeAxis);
    ExpectVec(doc.MagnetCentre, T3D_Skull_Document::kDefaultMagnetCentre);
    EXPECT_EQ(boxes.Count(), 0u); // nothing to read: no error box
}

TEST(SkullDocumentTest, ADamagedModelShowsTheModelErrorAndKeepsOnlyWholeObjects) {
    // The detailed model breaks off inside the mandible's indices.
    std::string text = skulltest::BoxModelText(skulltest::DetailedFixture());
    const std::size_t mandible = text.find("0.9 0.6 0.3");
    // Without this stop a failed search would go unnoticed: npos + 60 wraps to 59, and the text
    // would be cut near its start.
    ASSERT_NE(mandible, std::string::npos);
    text.resize(mandible + 60);
    // The x is no number, so reading fails here, inside an object, instead of ending between two.
    text += " 0 x";
    // Only the detailed text is supplied; it is the one the constructor loads.
    skulltest::ModelScope models(std::nullopt, text);
    win::MessageBoxRecorder boxes;
    T3D_Skull_Document doc;
    EXPECT_EQ(doc.GetObjectCount(), 3); // skull and teeth, no mandible or magnet
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "3D Model Error");
    // Without mandible and magnet the geometry keeps its defaults.
    ExpectVec(doc.HingePivot, T3D_Skull_Document::kDefaultHingePivot);
    ExpectVec(doc.MagnetCentre, T3D_Skull_Document::kDefaultMagnetCentre);
}

TEST(SkullDocumentTest, AddEMGChannelListsEightChannelsAndIgnoresTheNinth) {
    skulltest::ModelScope models;
    T3D_Skull_Document doc;
    for (int i = 0; i < 9; ++i) {
        const std::string label = "Ch" + std::to_string(i);
        // Positions run from 7 down to 0, then i = 8 gives 7 again with the label Ch8. The ninth
        // call thus repeats a position, and the checks below on slots 0 and 7 show that it
        // overwrites neither.
        doc.AddEMGChannel(7 - (i % 8), label.c_str(), OWL::TColor(i * 20, 0, 0));
    }
    EXPECT_EQ(doc.NumEMGChannels, 8);
    EXPECT_EQ(doc.EMGPositions[0], 7);
    EXPECT_EQ(doc.EMGLabels[0], "Ch0");
    EXPECT_EQ(doc.EMGPositions[7], 0);
    EXPECT_EQ(doc.EMGLabels[7], "Ch7");
    EXPECT_EQ(doc.EMGColors[7], OWL::TColor(140, 0, 0));
}

class SkullRecordingTest : public ::testing::Test {
protected:
    // Long enough to hold both peaks of the first test, at frames 1,200 and 2,500.
    static constexpr unsigned kFrames = 3000;
    static constexpr unsigned kPeak = 1200;

    static void SetUpTestSuite() { docviewtest::EnsureQtApp(); }
};

TEST_F(SkullRecordingTest, TheWidestOpeningIsTheFirstFrameOfTheVerticalMaximum) {
    skulltest::ModelScope models;
    auto data = egntest::MakeJawRecording(true, true, kFrames, 30000, 100);
    // The vertical channel peaks at frame 1,200 and again at 2,500, with
    // other lateral and A/P positions each time.
    for (unsigned frame : {kPeak, 2500u}) {
        egntest::SetSample(*data, 1, frame, 40000);
    }
    // Channel 3 differs at the two peaks, 31000 against 33000, so x tells which frame was taken.
    egntest::SetSample(*data, 3, kPeak, 31000);
    egntest::SetSample(*data, 0, kPeak, 29000);
    egntest::SetSample(*data, 3, 2500, 33000);
    // Follows the edits to the samples, as statistics taken earlier would miss both peaks.
    data->CalculateStatistics(kFrames, true);
    // The release() below empties the smart pointer, so this one stays for reading the expected
    // values.
    RawDataFile* recording = data.get();
    TDataDocument trace;
    trace.AttachData(data.release());

    auto doc = std::make_unique<T3D_Skull_Document>(&trace);
    EXPECT_EQ(doc->ParentDocument, &trace);
    EXPECT_TRUE(doc->HasRotationData);
    // The axes come from channels: x from 3, y from 1, z from 0.
    const Vec expected(recording->GetEGNChannelValue(3, kPeak), recording->GetEGNChannelValue(1, kPeak),
                       recording->GetEGNChannelValue(0, kPeak));
    ExpectVec(doc->MaxOpenPosition, expected);
    EXPECT_GT(doc->MaxOpenPosition.y, 0.0);
    EXPECT_NE(doc->MaxOpenPosition.x, recording->GetEGNChannelValue(3, 2500));
    // The document points to trace through ParentDocument, so it goes while trace still exists.
    doc.reset();
}

TEST_F(SkullRecordingTest, ARecordingWithoutTheVerticalChannelGivesFrameZero) {
    skulltest::ModelScope models;
    // Rotations only: no channel 0, 1 or 3.
    auto data = egntest::MakeJawRecording(false, true, kFrames, 30000, 100);
    TDataDocument trace;
    trace.AttachData(data.release());
    auto doc = std::make_unique<T3D_Skull_Document>(&trace);
    // All three source channels are absent, so the position equals that of a document without a
    // recording; HasRotationData shows that the recording was used all the same.
    ExpectVec(doc->MaxOpenPosition, Vec());
    EXPECT_TRUE(doc->HasRotationData);
    doc.reset();
}

TEST_F(SkullRecordingTest, AOneFrameRecordingWithoutRotationsReadsThatFrame) {
    skulltest::ModelScope models;
    auto data = egntest::MakeJawRecording(true, false, 1, 30000, 100);
    RawDataFile* recording = data.get();
    TDataDocument trace;
    trace.AttachData(data.release());
    auto doc = std::make_unique<T3D_Skull_Document>(&trace);
    EXPECT_FALSE(doc->HasRotationData);
    EXPECT_DOUBLE_EQ(doc->MaxOpenPosition.y, recording->GetEGNChannelValue(1, 0));
    EXPECT_TRUE(std::isfinite(doc->MaxOpenPosition.x));
    doc.reset();
}

} // namespace

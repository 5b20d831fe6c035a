// The EGN summary's measurements: which measurements a recording offers,
// and the values of a marked window against the reference frame.

#include "tests/views/egn/EgnTestSupport.h"

#include "docview/DataDocument.h"
#include "platform/win/MessageBox.h"
#include "views/egn/EGNSummaryDocument.h"
#include "docview/StoredSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace egntest;

namespace {

// Builds a summary on a generated recording and checks the channels it offers, the values a marked
// window yields and the dirty flag that marking changes. Summarise makes the documents, a case
// writes samples through Recording() and marks windows, and the values are read back from the
// TEGNRecord. Expected values come from the recording's own gains through Scale. The cases after
// the fixture's cover the helpers that check stored rows.
class EGNSummaryDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }

    // A trace document holding the recording and a summary on it.
    TEGNSummaryDocument& Summarise(std::unique_ptr<RawDataFile> recording) {
        // Assigning here destroys the previous data document, so a summary or recording reference
        // from an earlier call must not be used afterwards.
        data_ = std::make_unique<TDataDocument>();
        data_->AttachData(recording.release());
        summary_ = new TEGNSummaryDocument(data_.get());
        return *summary_;
    }
    RawDataFile& Recording() { return *data_->GetData(); }
    // A channel's millimetres (degrees for rotations) per converter count.
    double Scale(int channel) {
        // Gains are looked up by slot in the frame, not by channel number, so the channel is
        // translated first.
        const int slot = Recording().GetChannelOrder(channel);
        const bool rotation = channel == 2 || channel == 12 || channel == 13;
        return Recording().gain_as_float(slot) * (rotation ? 160.0 : 80.0);
    }

    docviewtest::AppStringsScope strings_;
    win::MessageBoxRecorder boxes_;
    // Declared after the string table and the box recorder, so it is destroyed before them and
    // both still exist while the documents close.
    std::unique_ptr<TDataDocument> data_;
    TEGNSummaryDocument* summary_ = nullptr; // a child of data_
};

TEST_F(EGNSummaryDocumentTest, TheRecordingDecidesTheChannelList) {
    struct Case {
        bool translation;
        bool rotation;
        std::vector<int> kinds;
    } cases[] = {
        {false, false, {}},
        {true, false, {EGNVertical, EGNAP, EGNSlant, EGNLateral, EGNVelocity}},
        {false, true, {EGNFrontalRotation, EGNHorizontalRotation, EGNSagittalRotation}},
        {true, true,
         {EGNVertical, EGNAP, EGNSlant, EGNLateral, EGNVelocity, EGNFrontalRotation, EGNHorizontalRotation,
          EGNSagittalRotation}},
    };
    for (const Case& c : cases) {
        TEGNSummaryDocument& doc = Summarise(MakeJawRecording(c.translation, c.rotation, 20));
        // The count is asserted first because the loop indexes c.kinds by it.
        ASSERT_EQ(doc.ChannelCount, static_cast<int>(c.kinds.size()));
        for (int i = 0; i < doc.ChannelCount; ++i) {
            EXPECT_EQ(doc.ChannelKinds[i], c.kinds[static_cast<std::size_t>(i)]);
        }
        // The labels are optionals that follow the channel groups: the vertical one needs
        // translation, the differential A/P one rotation.
        EXPECT_EQ(doc.VerticalLabel.has_value(), c.translation);
        EXPECT_EQ(doc.DiffAPLabel.has_value(), c.rotation);
    }
    TEGNSummaryDocument& both = Summarise(MakeJawRecording(true, true, 20));
    EXPECT_EQ(both.ChannelLabels[0], "Vertical");
    EXPECT_EQ(both.ChannelLabels[2], "Slant");
    EXPECT_EQ(*both.DiffVerticalLabel, "Diff. Vertical");
    EXPECT_EQ(*both.SagittalLabel, "Sag. Rot.");
}

TEST_F(EGNSummaryDocumentTest, AWindowIsMeasuredAtItsMiddleAgainstTheReference) {
    TEGNSummaryDocument& doc = Summarise(MakeJawRecording(true, true, 200, 30000));
    // The reference at frame 10; the window 40..(40+21) measured at frame 50.
    struct Sample {
        int channel;
        unsigned short reference;
        unsigned short middle;
    } samples[] = {{1, 30000, 30500}, {0, 30000, 29700}, {3, 30000, 30100},
                   {12, 30000, 30040}, {2, 30000, 29980}, {13, 30000, 30010}};
    // The six channels move from the reference by different amounts, so a value taken from the
    // wrong channel or frame shows up.
    for (const Sample& s : samples) {
        SetSample(Recording(), s.channel, 10, s.reference);
        SetSample(Recording(), s.channel, 50, s.middle);
    }
    doc.SetReferenceFrame(10);
    // The middle is 40 + 21 / 2 = 50 in integer division. The reference is set beforehand so that
    // the mark is measured against frame 10.
    ASSERT_TRUE(doc.Mark(40, 21));
    auto* r = dynamic_cast<TEGNRecord*>(doc.GetMark(static_cast<short>(0)));
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->Vertical, static_cast<float>(500 * Scale(1)));
    EXPECT_FLOAT_EQ(r->AP, static_cast<float>(-300 * Scale(0)));
    // Slant combines vertical and A/P and leaves lateral out: the hypotenuse of 500 and 300
    // counts, each scaled by its own channel.
    EXPECT_FLOAT_EQ(r->Slant, static_cast<float>(std::hypot(500 * Scale(1), 300 * Scale(0))));
    EXPECT_FLOAT_EQ(r->Lateral, static_cast<float>(100 * Scale(3)));
    EXPECT_FLOAT_EQ(r->FrontalRotation, static_cast<float>(40 * Scale(12)));
    EXPECT_FLOAT_EQ(r->HorizontalRotation, static_cast<float>(-20 * Scale(2)));
    EXPECT_FLOAT_EQ(r->SagittalRotation, static_cast<float>(10 * Scale(13)));
    EXPECT_FLOAT_EQ(r->Velocity, static_cast<float>(Recording().Velocity(50, 2)));
    // Kinds run from 0 to 7; 8 is past the last and gives zero.
    for (int kind = 0; kind < 8; ++kind) {
        EXPECT_NE(r->GetValue(kind), 0.0f) << kind;
    }
    EXPECT_EQ(r->GetValue(8), 0.0f);
    EXPECT_EQ(doc.GetReferenceFrame(), 10u);
}

TEST_F(EGNSummaryDocumentTest, WithoutJawDataEveryMeasurementIsZero) {
    TEGNSummaryDocument& doc = Summarise(MakeJawRecording(false, false, 40));
    // Marking succeeds even without jaw channels; the record then holds zeros.
    ASSERT_TRUE(doc.Mark(0, 10));
    auto* r = dynamic_cast<TEGNRecord*>(doc.GetMark(static_cast<short>(0)));
    for (int kind = 0; kind < 8; ++kind) {
        EXPECT_EQ(r->GetValue(kind), 0.0f);
    }
}

TEST_F(EGNSummaryDocumentTest, MarkingLimitsAndUnmarkingKeepTheFlagsRight) {
    TEGNSummaryDocument& doc = Summarise(MakeJawRecording(true, false, 400));
    // Text set before marking must not keep the summary dirty once the last marker is gone.
    doc.SetNarrativeText("old text");
    for (unsigned i = 0; i < 12; ++i) {
        ASSERT_TRUE(doc.Mark(i * 20, 10));
    }
    // Frames 300 to 309 lie inside the 400 and clear of the earlier markers, the last of which
    // starts at 220, so the refusal comes from the limit of twelve.
    EXPECT_FALSE(doc.Mark(300, 10)); // the thirteenth is refused
    EXPECT_EQ(doc.NumberOfMarkers(), 12);
    EXPECT_TRUE(doc.IsDirty());
    doc.UnMark(doc.GetMark(static_cast<short>(0)));
    EXPECT_TRUE(doc.IsDirty());
    // Removing index 0 repeatedly works because the remaining markers move down. One is left so
    // that the removal of the last can be checked by itself.
    while (doc.NumberOfMarkers() > 1) {
        doc.UnMark(doc.GetMark(static_cast<short>(0)));
    }
    doc.UnMark(doc.GetMark(static_cast<short>(0)));
    EXPECT_FALSE(doc.IsDirty());
    doc.Mark(0, 10);
    doc.UnMarkAll();
    EXPECT_FALSE(doc.IsDirty());
}

TEST_F(EGNSummaryDocumentTest, PropertiesNameTheSummary) {
    TEGNSummaryDocument& doc = Summarise(MakeJawRecording(true, false, 20));
    EXPECT_EQ(doc.PropertyCount(), 12);
    // Property numbers start at 1 and 0 means the name was not found, so the summary's own
    // property is the last, number 12.
    EXPECT_EQ(doc.FindProperty("EGN Summary"), 12);
    EXPECT_EQ(doc.FindProperty("XY Summary"), 0);
    EXPECT_STREQ(doc.PropertyName(12), "EGN Summary");
    EXPECT_EQ(doc.PropertyFlags(12), 1);
    EXPECT_FALSE(doc.IsOpen());
}

TEST(StoredSummaryTest, StoredRowsAreCheckedBeforeUse) {
    using clydocvw::MarkerStartsInOrder;
    using clydocvw::ParseAnalysisNumber;
    EXPECT_EQ(ParseAnalysisNumber("42"), 42);
    // The whole string must be a positive number that fits an int: 12x fails on its tail, and
    // 99999999999 exceeds 2147483647.
    for (const char* bad : {"", "0", "-3", "12x", "1; delete from ANALYSIS", "99999999999"}) {
        EXPECT_FALSE(ParseAnalysisNumber(bad).has_value()) << bad;
    }
    EXPECT_FALSE(ParseAnalysisNumber(nullptr).has_value());
    // Numbers outside 1..12 and negative starts are left out; gaps close up.
    const std::vector<clydocvw::StoredMarkerRow> rows = {{3, 300}, {1, 100}, {13, 5}, {0, 7}, {5, -1}, {2, 200}};
    // The order comes from the marker number, not from the row order: rows 3, 1 and 2 give 100,
    // 200, 300.
    EXPECT_EQ(MarkerStartsInOrder(rows, 12), (std::vector<unsigned>{100, 200, 300}));
    EXPECT_TRUE(MarkerStartsInOrder(rows, 0).empty());
}

// Stored per-channel values match a measurement only when every measured
// channel has a stored finite value within nine significant digits.
TEST(StoredSummaryTest, StoredValuesMatchWhenEveryChannelHasItsValue) {
    using clydocvw::StoredChannelValue;
    using Values = std::vector<StoredChannelValue>;
    const Values measured = {{4, 28.25}, {5, 27.46}, {6, 0.0}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The factors 1 + 1e-12 and 1 + 1e-8 bracket the tolerance: at 28.25 they shift the value by
    // about 2.8e-11 and 2.8e-7. Both are well above a double's rounding step, so the shifts
    // survive in the test data.
    struct Case {
        const char* what;
        Values rows;
        bool match;
    } cases[] = {
        {"the same", {{4, 28.25}, {5, 27.46}, {6, 0.0}}, true},
        {"another order, another channel besides", {{7, 3.0}, {6, 0.0}, {5, 27.46}, {4, 28.25}}, true},
        {"within nine digits", {{4, 28.25 * (1 + 1e-12)}, {5, 27.46}, {6, 0.0}}, true},
        {"a level cleaned otherwise", {{4, 25.43}, {5, 27.46}, {6, 0.0}}, false},
        {"off in the eighth digit", {{4, 28.25 * (1 + 1e-8)}, {5, 27.46}, {6, 0.0}}, false},
        {"a channel missing", {{4, 28.25}, {5, 27.46}}, false},
        {"not a number", {{4, nan}, {5, 27.46}, {6, 0.0}}, false},
        {"the later of two rows counts", {{4, 28.25}, {5, 27.46}, {6, 0.0}, {4, 1.0}}, false},
        {"no rows", {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clydocvw::StoredValuesMatch(c.rows, measured), c.match) << c.what;
    }
    // Without a measurement there is nothing to confirm, so rows that are present still count as
    // no match.
    EXPECT_FALSE(clydocvw::StoredValuesMatch(measured, {})) << "nothing measured";
}

} // namespace

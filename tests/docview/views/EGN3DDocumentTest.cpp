// The jaw-motion 3D document: the path of a recording with a known jaw
// movement, its colours by the direction of the movement, the 10 ms step,
// the stored jaw positions and the axis scale.

#include "tests/docview/views/JawMotionRecording.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/EGN3DDocument.h"

#include <gtest/gtest.h>

namespace {

using jawtest::MakeJawRecording;

Vec ColourOf(int entry) {
    const OWL::TColor c = GlobalGraphColors()[entry];
    return Vec(c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0);
}

class EGN3DDocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { docviewtest::EnsureQtApp(); }

    // The trace document over `data`, and the 3D document over it.
    TEGN_3D_Document& Open(std::unique_ptr<RawDataFile> data) {
        Trace.AttachData(data.release());
        Model = std::make_unique<TEGN_3D_Document>(&Trace);
        return *Model;
    }
    const VertexList& Path() { return *Model->GetObjectA(0)->GetVertexList(); }
    // sN of the model coordinates for channel `number`.
    double ScaleOf(int number) {
        RawDataFile& data = *Trace.GetData();
        return data.gain_as_float(data.GetChannelOrder(number)) * 80.0;
    }

    TDataDocument Trace;
    std::unique_ptr<TEGN_3D_Document> Model;
};

TEST_F(EGN3DDocumentTest, PathFollowsTheJawInModelCoordinates) {
    TEGN_3D_Document& doc = Open(MakeJawRecording(100));
    ASSERT_EQ(doc.GetObjectCount(), 1);
    const VertexList& path = Path();
    ASSERT_EQ(path.Count, 60); // 100 frames a second: one vertex a frame
    const double s1 = ScaleOf(1);
    const double s3 = ScaleOf(3);
    ASSERT_GT(s1, 0.0);
    // x follows the lateral channel about its average.
    const double average = Trace.GetData()->GetAverage(3);
    const double left = jawtest::kMiddle - jawtest::kSide;
    const double right = jawtest::kMiddle + jawtest::kSide;
    struct Case {
        int k;
        double x;
        double y;
    };
    const Case cases[] = {
        {0, (left - average) * s3, 0.0},
        {10, (left - average) * s3, -1000.0 * s1},
        {30, (left - average) * s3, -3000.0 * s1},
        {45, (right - average) * s3, -1500.0 * s1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        const Vertex& v = path[c.k];
        EXPECT_NEAR(v.Position.x, c.x, 1e-9);
        EXPECT_NEAR(v.Position.y, c.y, 1e-9);
        EXPECT_NEAR(v.Position.z, 0.0, 1e-9);
        EXPECT_DOUBLE_EQ(v.Position.w, 1.0);
        EXPECT_DOUBLE_EQ(v.Reflectance[0], 1.0);
        EXPECT_DOUBLE_EQ(v.Reflectance[1], 0.0);
        EXPECT_DOUBLE_EQ(v.Reflectance[2], 1.0);
    }
}

TEST_F(EGN3DDocumentTest, ColoursTellOpeningFromClosing) {
    // The chin barely sideways: the distance from the origin grows while
    // the jaw opens and shrinks while it closes.
    TEGN_3D_Document& doc = Open(MakeJawRecording(100, jawtest::kFrames, 100, 10));
    const Vec opening = ColourOf(19);
    const Vec closing = ColourOf(15);
    const VertexList& path = Path();
    // The first two vertices take the opening colour whatever happens;
    // then the sign of the change of the distance from the origin rules.
    for (int k = 0; k < path.Count; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(path[k].Colour, k <= 30 ? opening : closing);
    }
    const TPolygon& outline = *doc.GetObjectA(0)->GetPolygonList()->front();
    EXPECT_EQ(outline.NumVertices, 60);
    EXPECT_EQ(outline.GetVertex(59), &path[59]);
    EXPECT_EQ(outline.EdgeColour, closing); // the colour after the last vertex
    EXPECT_EQ(outline.EdgeWidth, 3);
    EXPECT_TRUE(outline.Closed);
}

TEST_F(EGN3DDocumentTest, OneVertexEvery10Milliseconds) {
    struct Case {
        unsigned short rate;
        unsigned frames;
        int vertices;
    };
    const Case cases[] = {
        {100, 60, 60}, // step 1
        {50, 60, 60},  // 0.5 samples is still a step of 1
        {1000, 60, 6}, // step 10
        {1000, 9, 0},  // shorter than one step: an empty path
        {250, 61, 30}, // step 2, the odd frame left over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        TDataDocument trace;
        trace.AttachData(MakeJawRecording(100, c.frames, c.rate).release());
        TEGN_3D_Document doc(&trace);
        ASSERT_EQ(doc.GetObjectCount(), 1);
        EXPECT_EQ(doc.GetObjectA(0)->GetVertexList()->Count, c.vertices);
    }
}

TEST_F(EGN3DDocumentTest, StoredJawPositionsInModelCoordinates) {
    auto data = MakeJawRecording(100);
    data->MarkUserOpenPoint(-3000, 0, 0); // vertical, a/p, lateral
    data->MarkUserClosePoint(0, 0, 0);    // none
    data->MarkUserForwardPoint(-200, 500, 40);
    TEGN_3D_Document& doc = Open(std::move(data));
    const double s0 = ScaleOf(0);
    const double s1 = ScaleOf(1);
    const double s3 = ScaleOf(3);
    EXPECT_EQ(doc.GetPoint(TEGN_3D_Document::OpenPoint), Vec(0.0, -3000.0 * s1, -0.0));
    EXPECT_EQ(doc.GetPoint(TEGN_3D_Document::ClosePoint), Vec());
    const Vec forward = doc.GetPoint(TEGN_3D_Document::ForwardPoint);
    EXPECT_NEAR(forward.x, 40.0 * s3, 1e-12);
    EXPECT_NEAR(forward.y, -200.0 * s1, 1e-12);
    EXPECT_NEAR(forward.z, -500.0 * s0, 1e-12);
    EXPECT_EQ(doc.GetPoint(TEGN_3D_Document::UserPoint), Vec());
    EXPECT_EQ(doc.GetPoint(7), Vec());
    // Without a TENS pulse the TENS positions stay zero.
    EXPECT_EQ(doc.GetTENSRestPosition(), Vec());
    EXPECT_EQ(doc.GetTENSPulsePosition(), Vec());
}

TEST_F(EGN3DDocumentTest, AxisScaleFollowsTheDisplayScale) {
    TEGN_3D_Document& doc = Open(MakeJawRecording(100));
    RawDataFile& data = *Trace.GetData();
    // Gain code 0: magnification 1 and 10 mm.
    const int lateral = data.GetChannelOrder(3);
    const Vec one = doc.AxisScale();
    EXPECT_DOUBLE_EQ(one.x, Trace.Scale(lateral) / 10.0);
    EXPECT_EQ(doc.GetAxisScale(), one);
    Trace.ChangeScale(2.0);
    const Vec two = doc.AxisScale();
    EXPECT_DOUBLE_EQ(two.x, 2.0 * one.x);
    EXPECT_DOUBLE_EQ(two.y, 2.0 * one.y);
    EXPECT_DOUBLE_EQ(two.z, 2.0 * one.z);
    // The model document is a child of the trace document.
    EXPECT_EQ(doc.GetParentDoc(), &Trace);
    EXPECT_EQ(doc.GetData(), &data);
}

} // namespace

// The trace document: opening recordings, failed opens, scale factors,
// properties, marked positions, attaching and detaching.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"

#include "data/RecordingHeader.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/SweepGraph.h"
#include "platform/owl/DocView.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace docviewtest;

namespace {

// A view that records the events its document sends.
class RecordingView : public OWL::TView {
public:
    explicit RecordingView(OWL::TDocument& doc) : OWL::TView(doc) {}
    static const OWL::TResponseTable<RecordingView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    const char* GetViewName() override { return "Recording View"; }
    // The notification is stored with its argument, in order of arrival, so a test can check both
    // what was sent last and what it carried.
    bool VnData(LPARAM item) {
        Events.emplace_back(vnDataChanged, item);
        return true;
    }
    bool VnScale(LPARAM item) {
        Events.emplace_back(vnScaleChanged, item);
        return true;
    }
    // Answers the document's question whether this view holds unsaved changes. It is false unless
    // a test sets it, so the view does not make a document dirty by itself.
    bool VnDirty(LPARAM) { return AnswerDirty; }
    std::vector<std::pair<int, LPARAM>> Events;
    bool AnswerDirty = false;
};

const OWL::TResponseTable<RecordingView> RecordingView::ResponseTable{
    {&OWL::TView::ResponseTable},
    {OWL::OnViewNotify(vnDataChanged, &RecordingView::VnData),
     OWL::OnViewNotify(vnScaleChanged, &RecordingView::VnScale),
     OWL::OnViewNotify(OWL::vnIsDirty, &RecordingView::VnDirty)}};

class DataDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApp(); }

    // A recording file of the options with one header field changed.
    std::filesystem::path PatchedTrace(const std::string& name, const RecordingOptions& options,
                                       std::size_t offset, std::uint16_t value) {
        // The file is first written whole and valid, then two bytes are overwritten in place.
        // Opening for both input and output keeps the rest of the contents, where output alone
        // would truncate them.
        const std::filesystem::path path = WriteTestTrace(name, options);
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(offset));
        // Low byte first, as the header stores its fields: 0x0102 would be written as 02 01.
        const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
        file.write(bytes, 2);
        return path;
    }

    AppStringsScope strings_;
};

TEST_F(DataDocumentTest, OpensEachWidthWithItsOwnClass) {
    struct Case {
        int width;
        unsigned char gain;
        unsigned char magnification;
        double scale; // slot 0's display scale after opening
    } cases[] = {{8, 32, 1, 5.0}, {12, 32, 10, 10.0}, {16, 0, 2, 2.0}};
    // The 8-bit and 12-bit cases share gain code 32 but expect different scales. The 8-bit scale
    // comes from the gain code (32 gives 5), while the wider ones equal the magnification, 10 and
    // 2.
    for (const Case& c : cases) {
        RecordingOptions options;
        options.width = c.width;
        options.frames = 400;
        options.gainCode = c.gain;
        options.magnification = c.magnification;
        const auto path = WriteTestTrace("width" + std::to_string(c.width), options);
        TDataDocument doc;
        doc.SetDocPath(path.c_str());
        // Only the path has been set so far, so it is this first GetData that opens the file.
        RawDataFile* data = doc.GetData();
        ASSERT_NE(data, nullptr) << c.width;
        EXPECT_TRUE(doc.IsOpen());
        EXPECT_EQ(data->DataWidth(), c.width);
        EXPECT_EQ(data->SampleCount(), 400u);
        // Samples lie frame by frame with 11 channels each, so index 5 * 11 + 3 = 58 is channel 4
        // of frame 5, counting frames from 0 and channels from 1.
        EXPECT_EQ((*data)[5 * 11 + 3], SampleFor(options, 4, 5));
        EXPECT_EQ(c.width == 8, dynamic_cast<RawDataFile8*>(data) != nullptr);
        // Together with the line above, this makes a 12-bit recording neither an 8-bit nor a
        // 16-bit object.
        EXPECT_EQ(c.width == 16, dynamic_cast<RawDataFile16*>(data) != nullptr);
        EXPECT_DOUBLE_EQ(doc.Scale(0), c.scale) << c.width;
        // Slot 15 lies beyond the 11 recorded channels and keeps the neutral scale.
        EXPECT_DOUBLE_EQ(doc.Scale(15), 1.0);
        EXPECT_FALSE(doc.IsDirty());
        EXPECT_EQ(doc.DataPresent(), data->ChannelsPresent());
    }
}

TEST_F(DataDocumentTest, AFileWithDataWidthZeroIsReadAsSixteenBits) {
    RecordingOptions options;
    options.frames = 100;
    const auto path = PatchedTrace("widthzero", options, RecordingHeader::DataWidth, 0);
    TDataDocument doc;
    ASSERT_TRUE(doc.Open(0, path.c_str()));
    EXPECT_NE(dynamic_cast<RawDataFile16*>(doc.GetData()), nullptr);
}

// The document counts its failed opens: the first is silent, the second and third each show a box,
// and after three it stops trying. The order of the calls below is therefore part of the test.
TEST_F(DataDocumentTest, FailedOpensAreSilentOnceThenReportedThenRefused) {
    win::MessageBoxRecorder boxes;
    const auto folder = ScratchFolder("failures");
    const auto path = folder / "missing.TRC";
    TDataDocument doc;
    doc.SetDocPath(path.c_str());
    EXPECT_EQ(doc.GetData(), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    // A failed open leaves no recording behind, so asking again makes a second attempt, and this
    // one is reported.
    EXPECT_EQ(doc.GetData(), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Unable to open data file.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "File read error.");
    EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, MB_ICONHAND);
    // An explicit Open counts towards the same limit as the attempts made through GetData.
    EXPECT_FALSE(doc.Open(0, nullptr));
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(doc.FailedOpenCount(), 3);
    // From now on the document does not even look at the file.
    std::unique_ptr<RawDataFile> good = MakeRecording();
    // A valid file now stands at the very path that failed, so the null result below can only come
    // from the refusal, not from a missing file.
    ASSERT_TRUE(WriteRecordingFile(*good, path));
    EXPECT_EQ(doc.GetData(), nullptr);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(doc.DataPresent(), 0);
}

TEST_F(DataDocumentTest, UnusableFilesAreRefusedAndDamagedOnesOpenSafely) {
    win::MessageBoxRecorder boxes;
    const auto folder = ScratchFolder("unusable");
    RecordingOptions options;
    options.frames = 200;
    const auto good = WriteTestTrace("source", options);
    std::ifstream in(good, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    auto write = [&](const std::string& name, const std::string& bytes) {
        const auto path = folder / name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed on.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    // Not a recording at all, and a header cut short: refused.
    for (const auto& path : {write("text.TRC", "this is not a recording"),
                             write("short.TRC", image.substr(0, 1000))}) {
        TDataDocument doc;
        EXPECT_FALSE(doc.Open(0, path.c_str())) << path;
        EXPECT_EQ(doc.GetData(), nullptr);
    }
    // Samples cut short, zero frames, zero channels: whatever the document
    // makes of them, it neither crashes nor claims more than it holds.
    std::string noFrames = image;
    // Each damaged copy changes one header field and leaves the samples as they were, so the
    // header disagrees with the stored data in a single way.
    std::memset(&noFrames[RecordingHeader::SampleCount], 0, 4);
    std::string noChannels = image;
    std::memset(&noChannels[RecordingHeader::NumberOfChannels], 0, 2);
    std::string manyChannels = image;
    manyChannels[RecordingHeader::NumberOfChannels] = 40;
    std::string overcounted = image;
    // Byte 2 of the little-endian count is worth 65,536 per step, so 0x10 adds 1,048,576 to the
    // 200 frames really stored.
    overcounted[RecordingHeader::SampleCount + 2] = 0x10; // a million frames more than stored
    for (const auto& path : {write("cut.TRC", image.substr(0, image.size() - 500)),
                             write("noframes.TRC", noFrames), write("nochannels.TRC", noChannels),
                             write("manychannels.TRC", manyChannels), write("overcounted.TRC", overcounted)}) {
        TDataDocument doc;
        // Refusing the file is as acceptable as opening it. Only an opened one has to go through
        // the drawing steps.
        if (doc.Open(0, path.c_str())) {
            RawDataFile* data = doc.GetData();
            ASSERT_NE(data, nullptr);
            // A sweep of it draws, whatever it holds.
            Canvas canvas(400, 300);
            OWL::TRect rect = canvas.Rect();
            SetupDC(canvas.DC(), rect);
            // The graph works on the recording the document owns. It is declared after the
            // document and so is destroyed before it.
            TSweepGraph graph(0, 0, 70, 35, 400, 300, data, nullptr, GlobalGraphColors(), 0xFFFF, 4.0);
            graph.Show(canvas.DC());
            graph.InitializeData(canvas.DC(), true);
            graph.DrawData(canvas.DC(), 0, 0);
        }
    }
}

// Slot n holds channel n + 1. In a vibration recording slot 0 keeps its scale of 1.0 while slots 3
// and 10 are doubled, and in any other recording slot 0 is doubled as well.
TEST_F(DataDocumentTest, ChangeScaleSparesTheJawChannelsOfVibrationRecordings) {
    struct Case {
        bool vibration;
        double jawScale; // slot 0 holds channel 1
    } cases[] = {{true, 1.0}, {false, 2.0}};
    for (const Case& c : cases) {
        RecordingOptions options;
        options.frames = 100;
        options.vibration = c.vibration;
        TDataDocument doc;
        // The child has a recording of its own, so its scales show whether the parent passes the
        // change on.
        TDataDocument child(&doc);
        RecordingView view(doc);
        doc.AttachData(MakeRecording(options).release());
        child.AttachData(MakeRecording(options).release());
        doc.ChangeScale(2.0);
        EXPECT_DOUBLE_EQ(doc.Scale(0), c.jawScale);
        EXPECT_DOUBLE_EQ(doc.Scale(3), 2.0); // channel 4
        EXPECT_DOUBLE_EQ(doc.Scale(10), 2.0); // channel 11
        EXPECT_DOUBLE_EQ(child.Scale(3), 2.0);
        EXPECT_DOUBLE_EQ(child.Scale(0), c.jawScale);
        ASSERT_FALSE(view.Events.empty());
        // Only the last event is compared, since attaching the recording may have sent others
        // before it.
        EXPECT_EQ(view.Events.back(), std::make_pair(static_cast<int>(vnScaleChanged), LPARAM{2}));
        doc.ChangeScale(0.5);
        EXPECT_EQ(view.Events.back().second, 0); // the factor, truncated
    }
    TDataDocument empty;
    // Without a recording the call does nothing at all: no event goes out and the scale stays 1.0.
    RecordingView view(empty);
    empty.ChangeScale(2.0);
    EXPECT_TRUE(view.Events.empty());
    EXPECT_DOUBLE_EQ(empty.Scale(0), 1.0);
}

// Property numbers start at 1, so 0 from FindProperty means not found. The lookup minds case, and
// number 12, one past the end, has no flags and a null name.
TEST_F(DataDocumentTest, TheDescriptionIsPropertyEleven) {
    TDataDocument doc;
    EXPECT_EQ(doc.PropertyCount(), 11);
    EXPECT_EQ(doc.FindProperty("Description"), 11);
    EXPECT_EQ(doc.FindProperty("description"), 0);
    EXPECT_STREQ(doc.PropertyName(11), "Description");
    EXPECT_EQ(doc.PropertyFlags(11), 1);
    EXPECT_EQ(doc.PropertyFlags(12), 0);
    EXPECT_EQ(doc.PropertyName(12), nullptr);
    EXPECT_EQ(doc.FindProperty("CreateTime"), 6); // the file document's stay
    char buffer[32] = "unchanged";
    EXPECT_EQ(doc.GetProperty(11, buffer, 10), 0); // no recording yet
    RecordingOptions options;
    options.frames = 10;
    options.description = "Twenty characters!!!";
    doc.AttachData(MakeRecording(options).release());
    // At most two characters fewer than the buffer size are copied: size 10 gives 8, "Twenty c".
    // With 32 bytes all 20 fit. The return value is the number of characters copied.
    EXPECT_EQ(doc.GetProperty(11, buffer, 10), 8);
    EXPECT_STREQ(buffer, "Twenty c");
    EXPECT_EQ(doc.GetProperty(11, buffer, sizeof buffer), 20);
    EXPECT_STREQ(buffer, "Twenty characters!!!");
}

TEST_F(DataDocumentTest, MarkedPositionsGoIntoTheRecordingAndStampItsVersion) {
    TDataDocument doc;
    RecordingOptions options;
    options.frames = 10;
    doc.AttachData(MakeRecording(options).release());
    // Attaching leaves the document dirty, so it is committed first. Otherwise the check after
    // marking would pass without the marking having done anything.
    doc.Commit(true);
    ASSERT_FALSE(doc.IsDirty());
    doc.MarkEGNPosition(MarkedClose, 5, 6, 7);
    EXPECT_TRUE(doc.IsDirty());
    int v = 0, a = 0, l = 0;
    doc.GetData()->GetUserClosePoint(v, a, l);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(l, 7);
    std::ostringstream out;
    ASSERT_TRUE(doc.GetData()->save(out));
    const std::string image = out.str();
    // Marking also changes the version in the recording, which shows up in bytes 2 and 3 of the
    // saved image.
    EXPECT_EQ(static_cast<unsigned char>(image[2]), 0x07);
    EXPECT_EQ(static_cast<unsigned char>(image[3]), 0x7F);
    doc.MarkEGNPosition(MarkedOpen, 1, 2, 3);
    doc.GetData()->GetUserOpenPoint(v, a, l);
    EXPECT_EQ(v, 1);
    doc.MarkEGNPosition(MarkedForward, 4, 4, 4);
    doc.GetData()->GetUserForwardPoint(v, a, l);
    EXPECT_EQ(l, 4);
    doc.MarkEGNPosition(MarkedUserPoint, 9, 8, 7);
    doc.GetData()->GetUserPoint(v, a, l);
    EXPECT_EQ(a, 8);
    // Another type only marks the document changed.
    doc.Commit(true);
    // The value 7 is none of the four types used above. The commit just before cleared the flag,
    // so only this call can have set it.
    doc.MarkEGNPosition(static_cast<MarkedPositionType>(7), 1, 1, 1);
    EXPECT_TRUE(doc.IsDirty());
}

TEST_F(DataDocumentTest, AttachTakesOwnershipAndDetachGivesItBack) {
    TDataDocument doc;
    RecordingOptions options;
    options.frames = 10;
    options.name = "Clench 1";
    options.width = 8;
    options.gainCode = 48;
    // Ownership passes with release(): from here on the document deletes the recording, unless
    // DetachData hands it back.
    doc.AttachData(MakeRecording(options).release());
    EXPECT_TRUE(doc.IsDirty());
    EXPECT_STREQ(doc.GetTitle(), "Clench 1");
    // An 8-bit recording with gain code 48 is scaled by 10. The 16-bit one attached next takes its
    // magnification, 5, so the scales are worked out anew on each attach.
    EXPECT_DOUBLE_EQ(doc.Scale(2), 10.0);
    options.name = "Clench 2";
    options.width = 16;
    options.magnification = 5;
    RawDataFile* second = MakeRecording(options).release();
    doc.AttachData(second); // the first one is deleted
    EXPECT_STREQ(doc.GetTitle(), "Clench 2");
    EXPECT_DOUBLE_EQ(doc.Scale(2), 5.0);
    options.name.clear();
    RawDataFile* unnamed = MakeRecording(options).release();
    doc.AttachData(unnamed);
    EXPECT_STREQ(doc.GetTitle(), "") << "an unnamed recording gives an empty title";
    // The recording this pointer named was deleted when the unnamed one was attached, so it is
    // pointed at the current one before the comparison.
    second = unnamed;
    // The caller owns the recording again and the unique_ptr frees it. The document is left closed
    // and clean, although attaching had made it dirty.
    std::unique_ptr<RawDataFile> back(doc.DetachData());
    EXPECT_EQ(back.get(), second);
    EXPECT_FALSE(doc.IsDirty());
    EXPECT_FALSE(doc.IsOpen());
}

// Attaching a recording makes the frame around a window view one pixel wider, so the frame has to
// exist as a real window before its width is taken.
TEST_F(DataDocumentTest, AttachingResizesEveryWindowViewsFrameByOnePixel) {
    class Frame : public OWL::TWindow {
    public:
        Frame() : OWL::TWindow(nullptr, "Frame") {
            Attr.W = 300;
            Attr.H = 200;
        }
    };
    class WindowView : public OWL::TWindowView {
    public:
        WindowView(OWL::TDocument& doc, OWL::TWindow* parent) : OWL::TWindowView(doc, parent) {}
    };
    TDataDocument doc;
    Frame frame;
    auto* view = new WindowView(doc, &frame);
    // Creating the frame also creates the view inside it, which the next line confirms.
    ASSERT_TRUE(frame.Create());
    ASSERT_TRUE(view->IsWindow());
    const int before = frame.GetWindowRect().Width();
    RecordingOptions options;
    options.frames = 10;
    doc.AttachData(MakeRecording(options).release());
    // Pending messages are run before measuring, so that a resize still under way is finished.
    ProcessEvents();
    EXPECT_EQ(frame.GetWindowRect().Width(), before + 1);
}

// Parent and child each hold their own recording, so the new text must be written into both. The
// commit beforehand makes the dirty check depend on SetDescription alone.
TEST_F(DataDocumentTest, DescriptionsReachTheViewsAndTheChildTraces) {
    TDataDocument doc;
    TDataDocument child(&doc);
    RecordingView view(doc);
    RecordingOptions options;
    options.frames = 10;
    doc.AttachData(MakeRecording(options).release());
    child.AttachData(MakeRecording(options).release());
    doc.Commit(true);
    doc.SetDescription("New words");
    EXPECT_STREQ(doc.GetData()->Description(), "New words");
    EXPECT_STREQ(child.GetData()->Description(), "New words");
    EXPECT_TRUE(doc.IsDirty());
    ASSERT_FALSE(view.Events.empty());
    EXPECT_EQ(view.Events.back().first, vnDataChanged);
    // A document that can get no recording ignores the call.
    win::MessageBoxRecorder boxes;
    // With neither path nor recording there is nothing to describe, so the document must stay
    // clean. The recorder above catches any message box the attempt to get a recording may raise.
    TDataDocument empty;
    empty.SetDescription("nothing");
    EXPECT_FALSE(empty.IsDirty());
}

// A document is dirty if its own flag is set, if a child is dirty or if a view says so. Each
// source is switched off before the next is tried, so that it is tested alone.
TEST_F(DataDocumentTest, DirtyCountsChildrenAndViewsAndCommitOrCloseClearIt) {
    TDataDocument doc;
    TDataDocument child(&doc);
    RecordingView view(doc);
    EXPECT_FALSE(doc.IsDirty());
    child.SetDirty(true);
    EXPECT_TRUE(doc.IsDirty());
    child.SetDirty(false);
    view.AnswerDirty = true;
    EXPECT_TRUE(doc.IsDirty());
    view.AnswerDirty = false;
    doc.SetDirty(true);
    EXPECT_TRUE(doc.Commit(true));
    EXPECT_FALSE(doc.IsDirty());
    doc.SetDirty(true);
    // Close succeeds on a dirty document here and clears the flag, just as Commit does.
    EXPECT_TRUE(doc.Close());
    EXPECT_FALSE(doc.IsDirty());
}

TEST_F(DataDocumentTest, RevertReadsTheFileAgainUnlessClearing) {
    RecordingOptions options;
    options.frames = 50;
    options.description = "On disk";
    const auto path = WriteTestTrace("revert", options);
    TDataDocument doc;
    doc.SetDocPath(path.c_str());
    ASSERT_NE(doc.GetData(), nullptr);
    doc.SetDescription("Edited");
    // With false the file is read again, so the edit is lost and the description is the stored
    // one.
    EXPECT_TRUE(doc.Revert(false));
    EXPECT_FALSE(doc.IsDirty());
    EXPECT_STREQ(doc.GetData()->Description(), "On disk");
    doc.SetDescription("Edited again");
    // With true the file is not read again, and the edited description survives.
    EXPECT_TRUE(doc.Revert(true));
    EXPECT_STREQ(doc.GetData()->Description(), "Edited again");
}

TEST_F(DataDocumentTest, TheDatabaseTraceBelongsToTheProgram) {
    TDataDocument doc;
    EXPECT_EQ(doc.GetDatabase(), nullptr);
    EXPECT_EQ(doc.GetTraceNumber(), 0u);
    // The address is made up and points to no object. The document may store and return it but
    // must not follow or delete it, even when it is destroyed at the end of the test.
    auto* database = reinterpret_cast<FirebirdDatabase*>(0x1000);
    doc.SetDatabaseTrace(database, 4711);
    EXPECT_EQ(doc.GetDatabase(), database);
    EXPECT_EQ(doc.GetTraceNumber(), 4711u);
}

} // namespace

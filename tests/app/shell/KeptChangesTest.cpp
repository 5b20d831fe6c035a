// The changes of stored recordings that the end of a session keeps: what
// a document counts as changed since it came from the database, the kept
// file's text read back (by table, and refused when it is not such a
// text), a second change of the same recording merged into the first, and
// the change applied to a recording without touching anything else of it.

#include "app/shell/KeptChanges.h"
#include "app/shell/RecoveredFiles.h"
#include "data/RawDataFile.h"
#include "data/TraceAnnotations.h"
#include "docview/DataDocument.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const TJawMarks kMarks = {TJawMark{120, -40, 7}, TJawMark{-3, 0, 2}, TJawMark{0, 55, -9}, TJawMark{1, 2, 3}};

std::string SaveImage(RawDataFile& recording) {
    std::ostringstream image(std::ios::binary);
    recording.save(image);
    return image.str();
}

TEST(KeptChangesTest, TheDocumentCountsOnlyWhatChangedSinceTheDatabase) {
    docviewtest::EnsureQtApp();
    TDataDocument doc;
    doc.AttachData(docviewtest::MakeRecording().release());
    doc.GetData()->Description("as stored");
    // Not stored: nothing is a change of a stored recording.
    doc.SetDescription("typed");
    EXPECT_TRUE(doc.UnstoredEdits().Empty());

    doc.SetDatabaseTrace(nullptr, 17);
    EXPECT_TRUE(doc.UnstoredEdits().Empty());
    doc.SetDescription("changed comment 1");
    doc.GetData()->EMGFunction(3);
    TTraceEdits expected;
    expected.Comment = "changed comment 1";
    expected.EMGType = 3;
    EXPECT_EQ(doc.UnstoredEdits(), expected);
    doc.MarkEGNPosition(MarkedClose, 4, 5, 6);
    ASSERT_TRUE(doc.UnstoredEdits().JawMarks);
    EXPECT_EQ((*doc.UnstoredEdits().JawMarks)[1], (TJawMark{4, 5, 6}));
    // Changed back: nothing to keep.
    doc.SetDescription("typed");
    EXPECT_FALSE(doc.UnstoredEdits().Comment);
    // Stored again: what it holds now is what the database holds.
    doc.SetDatabaseTrace(nullptr, 17);
    EXPECT_TRUE(doc.UnstoredEdits().Empty());
    doc.SetDirty(false);
}

TEST(KeptChangesTest, TheTextReadsBackByTable) {
    std::vector<calyra::TKeptChange> changes(4);
    changes[0].TraceNumber = 1;
    changes[0].TraceName = "24051401.TRC";
    changes[0].Edits.Comment = "changed comment 1";
    changes[1].TraceNumber = 2147483647;
    changes[1].Edits.EMGType = 2;
    changes[2].TraceNumber = 40;
    changes[2].TraceName = "Zo\xEB \xC6r\xF8\n=x";
    changes[2].Edits.JawMarks = kMarks;
    changes[3].TraceNumber = 41;
    changes[3].Edits.Comment = std::string(126, 'c') + "\r\nline two \xE9";
    changes[3].Edits.EMGType = 0;
    changes[3].Edits.JawMarks = TJawMarks{};
    for (const calyra::TKeptChange& change : changes) {
        calyra::TKeptChange back;
        ASSERT_TRUE(calyra::ParseKeptChange(calyra::KeptChangeText(change), back)) << calyra::KeptChangeText(change);
        EXPECT_EQ(back.TraceNumber, change.TraceNumber);
        EXPECT_EQ(back.TraceName, change.TraceName);
        TTraceEdits edits = change.Edits;
        if (edits.Comment) {
            edits.Comment = edits.Comment->substr(0, 126); // as much as a recording holds
        }
        EXPECT_EQ(back.Edits, edits);
    }
}

TEST(KeptChangesTest, TextsThatAreNoChangeAreRefused) {
    const std::string head = "CALYRA KEPT CHANGE 1\n";
    const std::string texts[] = {
        "",
        "CALYRA KEPT CHANGE 2\nTrace=1\nEMGType=1\n",
        head + "EMGType=1\n",                           // no trace
        head + "Trace=1\n",                             // no change
        head + "Trace=0\nEMGType=1\n",
        head + "Trace=-4\nEMGType=1\n",
        head + "Trace=2147483648\nEMGType=1\n",
        head + "Trace=1x\nEMGType=1\n",
        head + "Trace=1\nTrace=2\nEMGType=1\n",
        head + "Trace=1\nEMGType=65536\n",
        head + "Trace=1\nEMGType=\n",
        head + "Trace=1\nComment=4\n",                  // half a byte
        head + "Trace=1\nComment=00\n",                 // a zero byte
        head + "Trace=1\nComment=4G\n",
        head + "Trace=1\nComment=" + std::string(254, '4') + "\n", // 127 bytes
        head + "Trace=1\nJawMarks=1 2 3\n",
        head + "Trace=1\nJawMarks=1 2 3 4 5 6 7 8 9 10 11 12 13\n",
        head + "Trace=1\nJawMarks=1 2 3 4 5 6 7 8 9 10 11 2147483648\n",
        head + "Trace=1\nJawMarks=1  2 3 4 5 6 7 8 9 10 11 12\n",
        head + "Trace=1\nColour=red\n",
        head + "Trace=1\nEMGType 1\n",
        head + "Trace=1\nEMGType=1\n" + std::string(5000, 'x'),
    };
    for (const std::string& text : texts) {
        calyra::TKeptChange change;
        EXPECT_FALSE(calyra::ParseKeptChange(text, change)) << text;
    }
    calyra::TKeptChange change;
    EXPECT_TRUE(calyra::ParseKeptChange(head + "Trace=1\nJawMarks=1 2 3 4 5 6 7 8 9 10 11 -2147483648\n", change));
}

TEST(KeptChangesTest, ASecondChangeOfTheSameRecordingIsMergedIntoTheFirst) {
    shelltest::ProgramEnvironment environment("kept-changes");
    calyra::TKeptChange first;
    first.TraceNumber = 12;
    first.TraceName = "24051401.TRC";
    first.Edits.Comment = "first";
    first.Edits.EMGType = 1;
    const std::string path = calyra::KeepChange(first);
    ASSERT_EQ(path, calyra::RecoveredFolder() + "/stored-12.change");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    calyra::TKeptChange second = first;
    second.Edits = {};
    second.Edits.Comment = "second";
    second.Edits.JawMarks = kMarks;
    EXPECT_EQ(calyra::KeepChange(second), path);
    calyra::TKeptChange other;
    other.TraceNumber = 9;
    other.Edits.EMGType = 2;
    ASSERT_FALSE(calyra::KeepChange(other).empty());
    // Nothing to keep: no file.
    calyra::TKeptChange none;
    none.TraceNumber = 10;
    EXPECT_TRUE(calyra::KeepChange(none).empty());
    // A file of another name is none of them.
    std::ofstream(calyra::RecoveredFolder() + "/stored-x.change") << "CALYRA KEPT CHANGE 1\n";

    const std::vector<std::string> files = calyra::KeptChangeFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], calyra::RecoveredFolder() + "/stored-9.change");
    EXPECT_EQ(files[1], path);
    calyra::TKeptChange kept;
    ASSERT_TRUE(calyra::ReadKeptChange(path, kept));
    TTraceEdits merged;
    merged.Comment = "second";
    merged.EMGType = 1;
    merged.JawMarks = kMarks;
    EXPECT_EQ(kept.Edits, merged);
}

TEST(KeptChangesTest, ApplyingChangesNothingElseOfTheRecording) {
    const std::unique_ptr<RawDataFile> recording = docviewtest::MakeRecording();
    recording->Description("a much longer comment as it was stored");
    recording->EMGFunction(1);
    const std::string before = SaveImage(*recording);

    TTraceEdits edits;
    edits.Comment = "short";
    edits.EMGType = 2;
    edits.JawMarks = kMarks;
    edits.ApplyTo(*recording);
    EXPECT_EQ(TTraceAnnotations::Of(*recording).Comment, "short");
    EXPECT_EQ(recording->EMGFunction(), 2);
    EXPECT_EQ(TTraceAnnotations::Of(*recording).JawMarks, kMarks);

    // Put back as it was: the same bytes, every sample and field.
    const std::unique_ptr<RawDataFile> original = docviewtest::MakeRecording();
    TTraceEdits back = TTraceEdits::Between(TTraceAnnotations::Of(*recording), TTraceAnnotations::Of(*original));
    back.Comment = "a much longer comment as it was stored";
    back.EMGType = 1;
    back.ApplyTo(*recording);
    EXPECT_EQ(SaveImage(*recording), before);
}

} // namespace

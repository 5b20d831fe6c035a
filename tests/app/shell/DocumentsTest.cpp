// Files dropped on the main window, and bringing a document to the front.

#include "app/shell/CALYRAApp.h"

#include "app/shell/ClyDocManager.h"
#include "app/shell/MDIFrame.h"
#include "docview/DataDocument.h"
#include "image/ImageDocument.h"
#include "platform/owl/Frame.h"
#include "platform/win/DropFiles.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/StartedProgram.h"
#include "tests/docview/core/TestRecordings.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

// A started program whose splash has been closed.
struct StartedProgram : shelltest::StartedProgram {
    using shelltest::StartedProgram::StartedProgram;

    // Drops the files on the main window as the desktop does.
    void Drop(const std::vector<std::string>& files) {
        // The handle carries the file names, the drop point and the client-area flag in wParam.
        // Callers look at the document list right after this returns, so the whole drop has to be
        // handled inside the SendMessage call.
        win::DroppedFiles dropped;
        dropped.Names = files;
        dropped.Point = POINT{40, 60};
        dropped.InClient = true;
        App.GetMainWindow()->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(win::CreateDropHandle(dropped)), 0);
    }
};

TEST(FileDropTest, ARecordingAPictureAndATextFileOpenInDropOrder) {
    docviewtest::EnsureQtApp();
    win::MessageBoxRecorder boxes;
    StartedProgram program("drop");
    // Boxes shown while the program started are discarded, so the count checked below covers only
    // the drop. The recorder is declared before the program and is therefore destroyed after it.
    boxes.Clear();
    // Without this flag the drop is refused with a message box, as WithoutAPatientNothingIsOpened
    // checks.
    program.App.PatientSelected = true;

    const auto folder = program.Environment.Folder();
    const auto trace = docviewtest::WriteTestTrace("dropped");
    const auto lowerCase = folder / "dropped.trc"; // the extension is compared without case
    std::filesystem::copy_file(trace, lowerCase);
    const auto picture = folder / "picture.png";
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
    const auto text = folder / "notes.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is dropped.
    std::ofstream(text) << "just some text\n";

    program.Drop({lowerCase.string(), picture.string(), text.string()});

    TClyDocManager* manager = program.App.GetClyDocManager();
    // Three files give two documents, since the text file adds none. The assertion stops the test
    // before entries 0 and 1 are read from a shorter list.
    ASSERT_EQ(manager->GetDocList().size(), 2u);
    auto* recording = dynamic_cast<TDataDocument*>(manager->GetDocList()[0]);
    ASSERT_NE(recording, nullptr);
    // Named as a new trace of the patient ("%02d%02d%02d%02d.TRC"), not yet stored.
    ASSERT_NE(recording->GetDocPath(), nullptr);
    // regex_match has to cover the whole string, so a name with a folder in front fails. Four
    // two-digit fields such as 24, 03, 07 and 15 give "24030715.TRC"; a field of 100 or more would
    // print three digits and break the match.
    EXPECT_TRUE(std::regex_match(std::string(recording->GetDocPath()), std::regex("[0-9]{8}\\.TRC")))
        << recording->GetDocPath();
    EXPECT_EQ(recording->GetTraceNumber(), 0u);
    EXPECT_TRUE(recording->IsOpen());
    EXPECT_TRUE(recording->IsDirty());
    ASSERT_NE(recording->GetViewList(), nullptr);
    EXPECT_NE(dynamic_cast<CALYRAMDIChild*>(recording->GetViewList()->GetWindow()->GetParentO()), nullptr);

    auto* imageDoc = dynamic_cast<TImageDocument*>(manager->GetDocList()[1]);
    ASSERT_NE(imageDoc, nullptr);
    // Unlike the recording, the picture keeps the path it was dropped with.
    EXPECT_STREQ(imageDoc->GetDocPath(), picture.c_str());
    EXPECT_TRUE(imageDoc->IsDirty());
    EXPECT_NE(imageDoc->GetViewList(), nullptr);

    const auto shown = boxes.Boxes();
    // One box for three files: the recording and the picture open silently, and only the text file
    // is reported.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Unsupported file format.");
    EXPECT_EQ(shown[0].caption, "Error loading file");
    EXPECT_EQ(shown[0].type, MB_OK);

    // The same recording dropped again opens a second time.
    program.Drop({lowerCase.string()});
    EXPECT_EQ(manager->GetDocList().size(), 3u);

    // One No for each of the three open documents, queued before CanClose asks, so that closing
    // goes ahead without saving.
    for (int answer : {IDNO, IDNO, IDNO}) {
        boxes.QueueAnswer(answer);
    }
    EXPECT_TRUE(program.App.CanClose());
}

TEST(FileDropTest, WithoutAPatientNothingIsOpened) {
    docviewtest::EnsureQtApp();
    win::MessageBoxRecorder boxes;
    StartedProgram program("drop-no-patient");
    boxes.Clear();
    program.Drop({docviewtest::WriteTestTrace("refused").string()});
    EXPECT_TRUE(program.App.GetDocManager()->GetDocList().empty());
    const auto shown = boxes.Boxes();
    // A single box together with an empty list shows that the refusal replaces opening.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "You need to select a patient before Calyra will accept dropped files.");
    EXPECT_EQ(shown[0].caption, "Drag and Drop Error");
    // MB_OK is zero, so the stop icon is what sets this type apart from the plain box for an
    // unsupported file.
    EXPECT_EQ(shown[0].type, MB_OK | MB_ICONSTOP);
}

TEST(ActivateDocumentTest, RestoresAndRaisesTheViewsOfTheDocument) {
    docviewtest::EnsureQtApp();
    win::MessageBoxRecorder boxes;
    StartedProgram program("activate");
    program.App.PatientSelected = true;
    program.Drop({docviewtest::WriteTestTrace("first").string(), docviewtest::WriteTestTrace("second").string()});
    TClyDocManager* manager = program.App.GetClyDocManager();
    ASSERT_EQ(manager->GetDocList().size(), 2u);
    OWL::TDocument* first = manager->GetDocList()[0];
    // The view's window sits inside an MDI child, and it is this parent that is minimized,
    // restored and activated.
    OWL::TWindow* child = first->GetViewList()->GetWindow()->GetParentO();
    child->ShowWindow(SW_MINIMIZE);
    docviewtest::ProcessEvents();
    // If the child were not minimized here, the check after ActivateDocument would pass without
    // anything having been restored.
    ASSERT_TRUE(child->IsIconic());

    program.App.ActivateDocument(first);
    docviewtest::ProcessEvents();
    EXPECT_FALSE(child->IsIconic());
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(program.App.GetMainWindow());
    // Restoring alone is not enough: with two recordings open, the first one's child must also be
    // the active one.
    EXPECT_EQ(frame->GetClientWindow()->GetActiveMDIChild(), child);

    // While the chewing-pattern summaries are tiled nothing is raised.
    program.App.Tiling = true;
    // The call above restored the child, so it is minimized again; the same ActivateDocument call
    // must now leave it as it is.
    child->ShowWindow(SW_MINIMIZE);
    program.App.ActivateDocument(first);
    EXPECT_TRUE(child->IsIconic());

    // Two recordings are open, hence two answers.
    boxes.QueueAnswer(IDNO);
    boxes.QueueAnswer(IDNO);
    EXPECT_TRUE(program.App.CanClose());
}

} // namespace

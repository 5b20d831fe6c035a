// The live EMG views of ZQV mode show documents of their own (the monitor's
// file, the running recording's borrowed file) that stand in the document
// manager's list. The manager's commands a user can reach must neither
// close, save nor delete them while the views sample.

#include "tests/app/acquisition/RecordingTestSupport.h"

#include "app/settings/Preset.h"
#include "app/shell/ClyDocManager.h"
#include "app/shell/MDIFrame.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using rectest::RecordingTest;

constexpr UINT kFinish = 0x8003;
constexpr UINT kStart = 108;

class LiveDocumentsTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        App->ZQVMode = true;
    }

    TClyDocManager& Manager() { return *App->GetClyDocManager(); }

    bool Listed(const OWL::TDocument* doc) {
        const auto& docs = Manager().GetDocList();
        return std::find(docs.begin(), docs.end(), doc) != docs.end();
    }

    // Makes the MDI child `frame` the active one.
    void Activate(OWL::TWindow* frame) {
        auto* main = dynamic_cast<OWL::TMDIFrame*>(App->GetMainWindow());
        ASSERT_NE(main, nullptr);
        auto* child = dynamic_cast<OWL::TMDIChild*>(frame);
        ASSERT_NE(child, nullptr);
        main->GetClientWindow()->ActivateChild(child);
        ASSERT_EQ(main->GetClientWindow()->GetActiveMDIChild(), child);
    }

    // The board fills `file`.
    void ExpectSampled(RawDataFile* file) {
        const unsigned before = file->DataEnd();
        Board->AdvanceFrames(20);
        EXPECT_EQ(file->DataEnd(), before + 20 * static_cast<unsigned>(App->ChannelCount));
    }
};

TEST_F(LiveDocumentsTest, TheManagersCommandsLeaveTheLiveViewsDocumentsAlone) {
    TPreset& preset = AddPreset(210, "Clench");
    SelectPatient();
    Arm(preset);
    ASSERT_TRUE(App->LiveEMGRunning);
    TDataDocument* monitor = App->LiveEMGDocument;
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(Listed(monitor)) << "the monitor's document is one of the open documents";

    // With a live view active there is no current document: closing,
    // saving or deleting it does nothing.
    auto commandsLeaveTheLiveDocuments = [&](OWL::TWindow* child, TDataDocument* doc) {
        Activate(child);
        EXPECT_EQ(Manager().GetCurrentDoc(), nullptr);
        EXPECT_EQ(Manager().GetCurrentRootDoc(), nullptr);
        doc->SetDirty(true); // as if it had been changed
        for (UINT command : {TClyDocManager::CM_CLOSEDOCUMENT, TClyDocManager::CM_SAVETRACE,
                             TClyDocManager::CM_DELETETRACE}) {
            Command(command);
            Pump();
        }
        doc->SetDirty(false);
        EXPECT_TRUE(Boxes->Boxes().empty()) << "no question about a live document";
        EXPECT_EQ(App->LiveEMGDocument, monitor);
        EXPECT_TRUE(Listed(monitor));
        EXPECT_TRUE(Listed(doc));
    };
    commandsLeaveTheLiveDocuments(App->LiveEMGWindow, monitor);

    Command(kStart);
    ASSERT_TRUE(App->RealTimeRunning);
    TDataDocument* levels = App->RecordingLiveEMGDocument;
    ASSERT_NE(levels, nullptr);
    EXPECT_TRUE(Listed(levels));
    // The waiting monitor's window is hidden under the recording's levels.
    EXPECT_FALSE(App->LiveEMGWindow->IsWindowVisible());
    commandsLeaveTheLiveDocuments(App->RecordingLiveEMGChild, levels);
    ASSERT_EQ(App->RecordingLiveEMGDocument, levels);
    ExpectSampled(App->RecordingFile.get());

    // Kept: the recording becomes a document of its own, and the monitor
    // samples again.
    Send(kFinish);
    ASSERT_FALSE(App->RealTimeRunning);
    ASSERT_TRUE(App->LiveEMGRunning);
    ASSERT_EQ(App->LiveEMGDocument, monitor);
    OWL::TDocument* kept = nullptr;
    for (TDataDocument* doc : DataDocuments()) {
        if (doc != monitor) {
            kept = doc;
        }
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Manager().FindDocument(nullptr), nullptr)
        << "the monitor's document, which has no path, is not found";

    // Discard all: the kept recording goes, the monitor stays and samples.
    Boxes->QueueAnswer(IDYES);
    Command(TClyDocManager::CM_DISCARDALL);
    Pump();
    EXPECT_FALSE(Listed(kept));
    ASSERT_EQ(App->LiveEMGDocument, monitor);
    EXPECT_TRUE(Listed(monitor));
    ExpectSampled(App->LiveEMGFile);

    // Closing the patient's documents leaves the monitor's to the monitor.
    EXPECT_TRUE(App->ClosePatient());
    ASSERT_EQ(App->LiveEMGDocument, monitor);
    EXPECT_TRUE(Listed(monitor));
    EXPECT_EQ(monitor->GetData(), App->LiveEMGFile);
    ExpectSampled(App->LiveEMGFile);

    App->StopLiveEMG(true);
    EXPECT_FALSE(Listed(monitor)) << "the monitor's document goes with the monitor";
}

} // namespace

// A stored recording of EMG and jaw tracking together that is no chewing
// recording: it opens in its jaw-tracking sweep with the jaw-tracking zoom
// layout; the right button in its X-Y view offers the other views of the
// recording, among them its EMG sweep; that sweep's zoom marks windows into
// an EMG summary; the analysis-views menu then holds the EGN and the EMG
// analysis, each bringing its own group of views up; the EMG summary stored
// opens again from the trace list in the EMG sweep with its window.

#include "app/shell/CALYRAApp.h"

#include "app/shell/ClyDocManager.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "docview/DocViewModule.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/StartedProgram.h"
#include "tests/docview/core/TestRecordings.h"
#include "views/egn/EGNSweepView.h"
#include "views/egn/XYView.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSweepView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

PatientRecord Patient() {
    PatientRecord patient;
    patient.FirstName = "Ada";
    patient.LastName = "Lovelace";
    patient.Sex = "F";
    patient.PatientId = "COMB-1";
    patient.SetBirthDate(1965, 12, 10);
    return patient;
}

template <class View> View* FindView(OWL::TDocument& doc) {
    for (OWL::TView* view = doc.GetViewList(); view; view = doc.NextView(view)) {
        if (auto* found = dynamic_cast<View*>(view)) {
            return found;
        }
    }
    return nullptr;
}

// The frame (MDI child) around a view's window.
OWL::TWindow* FrameOf(OWL::TView* view) {
    return view && view->GetWindow() ? view->GetWindow()->GetParentO() : nullptr;
}

// The command ids of a pop-up menu's items, in order.
std::vector<UINT> MenuIds(HMENU menu) {
    std::vector<UINT> ids;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        ids.push_back(::GetMenuItemID(menu, i));
    }
    return ids;
}

TEST(CombinedRecordingTest, TheEMGOfAJawAndEMGRecordingIsReachedMarkedStoredAndReopened) {
    win::MessageBoxRecorder boxes;
    shelltest::StartedProgramWithPatient program("combined-recording", Patient());
    boxes.Clear(); // what the start-up showed
    ASSERT_NE(program.App.Database, nullptr);
    HMENU viewsMenu = ::CreatePopupMenu();
    program.App.ViewsMenu = viewsMenu;

    // Jaw tracking and four EMG channels, recorded with a preset of the
    // sweep kind (not a chewing preset), jaw and muscle functions set.
    docviewtest::RecordingOptions options;
    options.frames = 6000;
    auto recording = docviewtest::MakeRecording(options);
    recording->TraceType('B');
    recording->EGNFunction(4);
    recording->EMGFunction(3);
    ASSERT_EQ(recording->ChannelsPresent(), 0x1f);
    const int number = program.App.Database->StoreTrace(
        recording.get(), program.App.CurrentPatient.PatNum, "24051402", false, 0);
    ASSERT_GT(number, 0);

    // Opened from the trace list with the automatic zoom: the jaw-tracking
    // sweep and its zoom layout.
    CALYRAApp::TTraceChoice choice;
    choice.TraceNumbers = {std::to_string(number)};
    choice.TraceNames = {"24051402"};
    auto* data = dynamic_cast<TDataDocument*>(program.App.OpenChosenTraces(choice, true, 255, true));
    ASSERT_NE(data, nullptr);
    docviewtest::ProcessEvents();
    EXPECT_STREQ(data->GetTemplate()->GetDescription(), "Jaw Tracker (EGN Sweep)");
    auto* jaw = FindView<TEGNSweepView>(*data);
    ASSERT_NE(jaw, nullptr);
    ASSERT_NE(jaw->GetSummaryDocument(), nullptr);
    auto* xy = FindView<TXYView>(*data);
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(FindView<TEMGSweepView>(*data), nullptr);

    // The right button in the X-Y view lists the views the recording may
    // still get, the EMG sweep among them; chosen, it opens on the same
    // recording.
    // The user's click brings the X-Y view's frame forward first.
    auto* xyFrame = dynamic_cast<OWL::TMDIChild*>(FrameOf(xy));
    ASSERT_NE(xyFrame, nullptr);
    dynamic_cast<OWL::TMDIFrame*>(program.App.GetMainWindow())->GetClientWindow()->ActivateChild(xyFrame);
    docviewtest::ProcessEvents();
    std::vector<OWL::TPopupMenuItem> offered;
    {
        OWL::TPopupMenuRecorder menus;
        xy->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(40, 40));
        docviewtest::ProcessEvents();
        ASSERT_EQ(menus.Count(), 1u);
        offered = menus.Menus()[0].Items;
    }
    const auto emgItem = std::find_if(offered.begin(), offered.end(), [](const OWL::TPopupMenuItem& item) {
        return item.Text == "Muscles (EMG Sweep)";
    });
    ASSERT_NE(emgItem, offered.end());
    EXPECT_TRUE(emgItem->Enabled);
    {
        OWL::TPopupMenuRecorder menus;
        menus.QueueChoice(emgItem->Id);
        xy->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(40, 40));
        docviewtest::ProcessEvents();
    }
    auto* emg = FindView<TEMGSweepView>(*data);
    ASSERT_NE(emg, nullptr);

    // Its zoom and a marked window: the EMG summary holds it.
    std::vector<std::string> asked;
    auto previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        asked.push_back(dialog.GetCaption());
        dialog.CloseWindow(IDCANCEL);
    });
    emg->SendMessage(WM_COMMAND, clydocvw::CM_ZOOM);
    docviewtest::ProcessEvents();
    emg->SendMessage(WM_COMMAND, clydocvw::CM_MARKWINDOW);
    docviewtest::ProcessEvents();
    OWL::SetDialogDriver(previous);
    EXPECT_TRUE(asked.empty()) << asked.front();
    TEMGSummaryDocument* summary = emg->GetSummaryDocument();
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->NumberOfMarkers(), 1);
    const unsigned start = summary->GetMark(short{0})->GetStart();

    // The analysis-views menu of the recording: the jaw-tracking and the
    // EMG analysis. Each brings its own views up and sends the others'
    // down to their icons.
    program.App.BuildViewsMenu(*data);
    EXPECT_EQ(MenuIds(viewsMenu), (std::vector<UINT>{8021, 8020}));
    program.App.RouteCommand(8020);
    docviewtest::ProcessEvents();
    EXPECT_FALSE(FrameOf(emg)->IsIconic());
    EXPECT_TRUE(FrameOf(jaw)->IsIconic());
    program.App.RouteCommand(8021);
    docviewtest::ProcessEvents();
    EXPECT_FALSE(FrameOf(jaw)->IsIconic());
    EXPECT_TRUE(FrameOf(emg)->IsIconic());

    // Stored under a title; every view closed.
    summary->SetTitle("combined");
    ASSERT_TRUE(summary->Commit(true));
    const int analysis = summary->GetAnalysisNumber();
    ASSERT_GT(analysis, 0);
    EXPECT_EQ(program.App.Database->GetSummaryType(analysis), "EMG");
    for (OWL::TDocument* open : std::vector<OWL::TDocument*>(program.App.GetClyDocManager()->GetDocList())) {
        open->SetDirty(false);
    }
    ASSERT_TRUE(program.App.GetClyDocManager()->CloseDocument(data));
    docviewtest::ProcessEvents();

    // Chosen with its EMG summary in the trace list: the EMG sweep, its
    // summary open with the stored window.
    choice.Kind = "EMG";
    choice.SummaryNumber = std::to_string(analysis);
    data = dynamic_cast<TDataDocument*>(program.App.OpenChosenTraces(choice, true, 255, true));
    ASSERT_NE(data, nullptr);
    docviewtest::ProcessEvents();
    emg = dynamic_cast<TEMGSweepView*>(data->GetViewList());
    ASSERT_NE(emg, nullptr);
    ASSERT_NE(emg->GetSummaryDocument(), nullptr);
    ASSERT_EQ(emg->GetSummaryDocument()->NumberOfMarkers(), 1);
    EXPECT_EQ(emg->GetSummaryDocument()->GetMark(short{0})->GetStart(), start);
    EXPECT_EQ(emg->GetSummaryDocument()->GetTitle(), "combined");

    for (OWL::TDocument* open : std::vector<OWL::TDocument*>(program.App.GetClyDocManager()->GetDocList())) {
        open->SetDirty(false);
    }
    program.App.ViewsMenu = nullptr;
    ::DestroyMenu(viewsMenu);
}

} // namespace

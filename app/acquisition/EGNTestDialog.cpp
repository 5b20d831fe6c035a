/*
 * Runs a loopback test over three axes of the acquisition hardware and shows one result for all of
 * them. AddDialogResource supplies the template, the constructor attaches control objects to its
 * ids, and SetupWindow adjusts the finished window. CmTest does the whole test in one call; the
 * flag Testing, which it holds true meanwhile, blocks both a second start and closing.
 */
#include "app/acquisition/EGNTestDialog.h"

#include "app/acquisition/JawTrackerStrings.h"
#include "app/shell/DialogPlacement.h"
#include "platform/help/Help.h"
#include "platform/hw/HardwareInterface.h"
#include "platform/owl/Application.h"

#include <QLabel>

using namespace OWL;

namespace {

constexpr UINT kStatusLength = 26; // 25 characters and the zero
constexpr UINT kResultLength = 11; // 10 characters and the zero

} // namespace

const TResponseTable<EGNTestDialog> EGNTestDialog::ResponseTable{
    {&TDialog::ResponseTable},
    {OnCommand(kTestButton, &EGNTestDialog::CmTest), OnCommand(kHelpButton, &EGNTestDialog::CmHelp),
     OnMessage(WM_HELP, &EGNTestDialog::EvHelp)}};

void EGNTestDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.caption = "Tarvik Loopback Test";
    dialog.cx = 200;
    dialog.cy = 120;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    // The status and result items start empty because CmTest fills them. Items with the id -1 are
    // not addressed by this class.
    dialog.items = {
        {"STATIC",
         "Connect the jawtracker loopback plug and press the Test button to test the interface.",
         kInstructionId, 10, 8, 180, 20, WS_CHILD | WS_VISIBLE},
        {"BUTTON", "", -1, 6, 32, 188, 54, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
        {"STATIC", "", kStatusId, 14, 44, 172, 10, WS_CHILD | WS_VISIBLE | SS_CENTER},
        {"STATIC", "Result:", -1, 40, 64, 40, 10, WS_CHILD | WS_VISIBLE},
        {"STATIC", "", kResultId, 84, 64, 60, 10, WS_CHILD | WS_VISIBLE},
        {"BUTTON", "&Test", kTestButton, 14, 96, 50, 14, button},
        {"BUTTON", "OK", IDOK, 75, 96, 50, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Help", kHelpButton, 136, 96, 50, 14, button},
    };
    resources.AddDialog(kDialogId, dialog);
}

EGNTestDialog::EGNTestDialog(TWindow* parent, HardwareInterface* hardware, TResId resId,
                             TModule* module)
    : TDialog(parent, resId, module), TestButton(new TButton(this, kTestButton)),
      OkButton(new TButton(this, IDOK)), Status(new TStatic(this, kStatusId, kStatusLength)),
      Result(new TStatic(this, kResultId, kResultLength)), Hardware(hardware) {}

std::string EGNTestDialog::ProgramString(UINT id) const {
    // The dialog's own module is asked first and the application second; the text is empty when
    // neither has the string.
    std::string text = GetModule() ? GetModule()->LoadString(id) : std::string();
    if (text.empty()) {
        if (TApplication* app = GetApplication()) {
            text = app->LoadString(id);
        }
    }
    return text;
}

void EGNTestDialog::CmTest() {
    if (Testing) {
        return;
    }
    Testing = true;
    TestButton->EnableWindow(false);
    OkButton->EnableWindow(false);
    Result->SetText("");
    bool failed = false;
    for (int axis = 0; axis < 3; ++axis) {
        // The channel only picks the status text, while the test itself goes by axis. Channels 0,
        // 1 and 3 have a text; any other value, such as the -1 used without hardware, leaves the
        // status unchanged.
        const int channel = Hardware ? Hardware->AxisChannel(axis) : -1;
        UINT testing = 0;
        switch (channel) {
        case 0:
            testing = calyra::IDS_TESTING_AP;
            break;
        case 1:
            testing = calyra::IDS_TESTING_VERTICAL;
            break;
        case 3:
            testing = calyra::IDS_TESTING_LATERAL;
            break;
        default:
            break;
        }
        if (testing != 0) {
            Status->SetText(ProgramString(testing).c_str());
        }
        // Without an interface no axis can pass.
        if (!Hardware || Hardware->TestAxis(axis) == 0) {
            // One failing axis decides the result, but the loop goes on to the remaining axes. The
            // flag keeps the pass text from replacing this one afterwards.
            Result->SetText(ProgramString(calyra::IDS_LOOPBACK_FAIL).c_str());
            failed = true;
        }
    }
    Status->SetText("");
    if (!failed) {
        Result->SetText(ProgramString(calyra::IDS_LOOPBACK_PASS).c_str());
    }
    TestButton->EnableWindow(true);
    OkButton->EnableWindow(true);
    Testing = false;
}

void EGNTestDialog::CmHelp() {
    RH_ShowHelp(GetHandle(), HelpFile.c_str(), HH_HELP_CONTEXT, kHelpContext);
}

LRESULT EGNTestDialog::EvHelp(WPARAM, LPARAM) {
    CmHelp();
    return TRUE;
}

bool EGNTestDialog::CanClose() {
    // While a test runs the base class is not even asked.
    return !Testing && TDialog::CanClose();
}

void EGNTestDialog::SetupWindow() {
    TDialog::SetupWindow();
    // The instruction runs over two lines, as a plain static's text wraps.
    if (TWindow* instruction = GetDlgItemWindow(kInstructionId)) {
        // Wrapping is set on the Qt label behind the control; a widget of another kind is left as
        // it was created.
        if (auto* label = qobject_cast<QLabel*>(instruction->GetWidget())) {
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
    }
    CentreOverParent(*this);
}

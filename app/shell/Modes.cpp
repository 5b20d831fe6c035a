// The application's modes: patient mode (0), record mode (1), review mode
// (2) and a running real-time mode (3). Each has its menu, caption and
// toolbar; record mode first finds and checks the acquisition interface.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/RecordingCodes.h"
#include "app/settings/AppSettings.h"
#include "app/settings/PresetBar.h"
#include "app/settings/PresetSheetRecord.h"
#include "app/shell/MessageDialogs.h"
#include "app/shell/ModeResources.h"
#include "app/shell/ProgramResources.h"
#include "app/shell/ProgramStrings.h"
#include "app/shell/SmartToolbar.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/ButtonGadget.h"
#include "platform/owl/DecoratedFrame.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Harbor.h"
#include "platform/owl/StatusBar.h"
#include "platform/win/MessageBox.h"

#include <QProcess>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// Status bar text field shared by the modes: it holds the patient's name, or in record mode the
// name of the interface or "DEMO".
constexpr int kPatientGadget = 77;
constexpr UINT kCmConvert = 116;
constexpr UINT kCmFilterRealtimeEMG = 243;
constexpr UINT kCmZoomView = 23550;
// Zero-based places of pop-ups in the menu bars built in ModeResources.cpp: "&Presets" in record
// mode, "&File" in review mode.
constexpr int kPresetsMenu = 1;
constexpr int kFileMenu = 0;
constexpr UINT kConvertPosition = 10; // before "Cop&y", after the printing group
// The limits below cut the loaded strings before they go into a caption or a menu item.
constexpr std::size_t kProgramNameChars = 160;
constexpr std::size_t kModeNameChars = 40;
constexpr std::size_t kConvertChars = 20;
// The buffer for the name is one character longer, for the closing zero.
constexpr int kDeviceNameChars = 200;
// The device text's calibration entry.
constexpr const char* kCalibrationTag = "HALVORSTEAD_CALIBRATION:";
// The jaw tracker's channels that mark an acquisition unit as its own.
constexpr int kJawTrackerVertical = 1;
constexpr int kJawTrackerSagittal = 12;

// A file on the search path (PATH), or "" when it is not there.
std::string FindOnSearchPath(const std::string& name) {
    // getenv() gives null when PATH is not set, and a string stream can't be built from null. The
    // empty text used instead makes the loop end at once, so the result is "".
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry, as between the colons of "/a::/b", does not stand for the current folder
        // here.
        if (folder.empty()) {
            continue;
        }
        // With the error code argument, a folder that is missing or can't be read counts as "not
        // here" instead of throwing, and the search goes on with the next one.
        std::error_code error;
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate.string();
        }
    }
    return {};
}

// Counts bytes, not letters. Text at or below the limit comes back unchanged.
std::string Truncated(std::string text, std::size_t chars) {
    if (text.size() > chars) {
        text.resize(chars);
    }
    return text;
}

// The number after the calibration tag's next ':' (decimal), 0 when there is none.
int CalibrationFrom(const std::string& deviceInfo) {
    // The tag ends in a colon itself, so that colon is the one found below.
    // "HALVORSTEAD_CALIBRATION:512" gives 512; text without digits after the colon gives 0, which
    // the caller treats as no calibration.
    const std::size_t tag = deviceInfo.find(kCalibrationTag);
    if (tag == std::string::npos) {
        return 0;
    }
    const std::size_t colon = deviceInfo.find(':', tag);
    return colon == std::string::npos ? 0 : std::atoi(deviceInfo.c_str() + colon + 1);
}

// The icon flag also picks the sound. With no button flag the box has just an OK button, so there
// is no answer to return.
void ShowRecordMessage(HWND owner, const std::string& text, const std::string& caption, UINT icon) {
    MessageBeep(icon);
    MessageBox(owner, text.c_str(), caption.c_str(), icon);
}

} // namespace

// ---------------------------------------------------------------------------
// Small helpers

std::string CALYRAApp::GetPatientDisplayName(const PatientRecord* patient) const {
    // Null stands for the current patient. Missing parts leave no stray blanks or dots: a full
    // record gives "First I. Last", one without an initial "First Last".
    const PatientRecord& p = patient ? *patient : CurrentPatient;
    std::string name = p.FirstName;
    if (!name.empty()) {
        name += ' ';
    }
    if (!p.Initial.empty()) {
        name += p.Initial + ". ";
    }
    return name + p.LastName;
}

// Gives "Program - Review Mode", followed by five blanks and the patient's name when
// ShowPatientName is set.
std::string CALYRAApp::ModeCaption(UINT modeString) const {
    std::string caption = Truncated(LoadString(calyra::IDS_PROGRAM_NAME), kProgramNameChars) + " - " +
                          Truncated(LoadString(modeString), kModeNameChars);
    if (ShowPatientName) {
        caption += "     " + GetPatientDisplayName();
    }
    return caption;
}

// Does nothing when there is no status bar or it has no text gadget with this id, so callers need
// not check.
void CALYRAApp::SetPatientGadgetText(const std::string& text) {
    if (auto* gadget = StatusBar ? dynamic_cast<OWL::TTextGadget*>(StatusBar->GadgetWithId(kPatientGadget)) : nullptr) {
        gadget->SetText(text.c_str());
    }
}

// Null when the main window is not an MDI frame, has no client window, or no child is active.
OWL::TMDIChild* CALYRAApp::ActiveChild() const {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    return client ? client->GetActiveMDIChild() : nullptr;
}

// Accepts null, so the result of ActiveChild() can be passed on unchecked.
void CALYRAApp::ReactivateChild(OWL::TMDIChild* child) {
    if (child && child->IsWindow()) {
        // Imitates the notice an MDI client sends to a child being activated: the first parameter
        // is the window losing activation, here none, the second the one gaining it.
        child->SendMessage(WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(child->GetHandle()));
    }
}

// Compares the unit ids noted at the last search with what the interface reports now. A noted id
// of 0 means nothing was recorded and never counts as a change. With 5 noted and 7 reported the
// result is true. The second id counts only if more than one unit was found.
bool CALYRAApp::HardwareChanged() const {
    if (!AcquisitionInterface) {
        return false;
    }
    if (DAQInterface[0] != 0 && DAQInterface[0] != AcquisitionInterface->InterfaceId(0)) {
        return true;
    }
    return NumDAQInterfaces > 1 && DAQInterface[1] != 0 && DAQInterface[1] != AcquisitionInterface->InterfaceId(1);
}

// Leaving is barred while data is being acquired, except in ZQVMode, where ExitCurrentMode() stops
// the live EMG first.
void CALYRAApp::CeExitCurrentMode(OWL::TCommandEnabler& enabler) { enabler.Enable(ZQVMode || !IsAcquiring()); }

// ---------------------------------------------------------------------------
// A patient was chosen

void CALYRAApp::OnPatientSelected(bool record) {
    if (!CurrentPatient.LastName.empty()) {
        PatientSelected = true;
    }
    if (ShowPatientName) {
        SetPatientGadgetText(GetPatientDisplayName());
    }
    if (StatusBar) {
        StatusBar->SetHintText(nullptr);
    }
    // Trace numbering and measurements belong to one patient and start afresh here; the printer
    // below is created once and kept for later patients.
    TraceSequence = 1;
    PatientMeasurements = TPatientMeasurements{};
    if (!Printer) {
        Printer = CreatePrinter();
    }
    // Any value other than "F", an empty one included, selects the male picture and settings.
    const bool female = CurrentPatient.Sex == "F";
    FemalePatient(female);
    SetPatientFace(female);
    if (record) {
        // This may end elsewhere than in record mode: a failed interface check leaves the mode as
        // it was or has already switched to review mode.
        EnterRecordMode();
    } else {
        EnterReviewMode();
    }
}

// A picture on the search path wins over the one in the program folder. The fallback path is used
// without testing that the file exists.
void CALYRAApp::SetPatientFace(bool female) {
    const std::string name = female ? "fface.bmp" : "mface.bmp";
    std::string path = FindOnSearchPath(name);
    if (path.empty()) {
        path = (std::filesystem::path(ProgramFolder) / name).string();
    }
    FacePicture = path;
    EMGActivityImage(path);
}

// ---------------------------------------------------------------------------
// Record mode

void CALYRAApp::EnterRecordMode() {
    // The status check runs only after a successful search. Both return true for a demo as well,
    // so false means that record mode is not entered this time. The setup is read before the mode
    // is shown, so the presets are loaded when the preset bar is created.
    if (!FindAcquisitionInterface() || !CheckInterfaceStatus()) {
        return;
    }
    ReadInterfaceSetup();
    ShowRecordMode();
}

// Returns true to go on, either with an interface or as a demo without one, and false when the
// user has to act first or the search failed. Callers must therefore still test
// AcquisitionInterface for null after true.
bool CALYRAApp::FindAcquisitionInterface() {
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    // A failing interface is looked for again, and so is one that was replaced.
    if (AcquisitionInterface && AcquisitionInterface->Status() != 0 && !DemoMode) {
        AcquisitionInterface.reset();
    }
    // InterfaceReplaced outlives the interface dropped here: ReadInterfaceSetup() uses it to ask
    // for the magnet strength once the new unit reports a calibration.
    if (AcquisitionInterface && HardwareChanged()) {
        InterfaceReplaced = true;
        AcquisitionInterface.reset();
    }
    // An interface that is kept also keeps its noted ids and zero targets; the code below runs
    // just for a newly created one.
    if (AcquisitionInterface) {
        return true;
    }
    if (!CreateAcquisitionInterface) {
        // This build has no acquisition layer: as with an interface that is
        // not there, recording is impossible and record mode runs as a demo.
        if (!DemoMode) {
            // Set before the message, so later entries into record mode skip the message and go
            // straight on as a demo.
            DemoMode = true;
            ShowRecordMessage(owner, LoadString(calyra::IDS_INTERFACE_NOT_PRESENT),
                              LoadString(calyra::IDS_RECORD_ERROR), MB_ICONINFORMATION);
        }
        return true;
    }

    {
        TMessageDialog searching(GetMainWindow(), LoadString(calyra::IDS_SEARCHING_INTERFACE).c_str(),
                                 TMessageDialog::kDialogId, this);
        searching.Create();
        Hourglass(true);
        // An exception from the search must not skip the two lines after the handler, or the
        // dialog and the hourglass would stay. It is turned into "no interface", which ends the
        // attempt below.
        try {
            AcquisitionInterface = CreateAcquisitionInterface(WaveTable);
        } catch (...) {
            AcquisitionInterface.reset();
        }
        searching.Destroy();
        Hourglass(false);
    }
    if (!AcquisitionInterface) {
        return false;
    }

    // This reference points into AcquisitionInterface, so wherever the pointer is reset below, the
    // function returns right after.
    HardwareInterface& hw = *AcquisitionInterface;
    const int status = hw.Status();
    if (hw.IsAutoConfigured()) {
        NumDAQInterfaces = hw.InterfaceCount();
        std::string message;
        if (NumDAQInterfaces == 0) {
            message = LoadString(calyra::IDS_PLUG_IN_INTERFACE);
        } else {
            DAQInterface[0] = hw.InterfaceId(0);
            // With a single unit the second noted id keeps its old value; HardwareChanged() does
            // not look at it while the count is 1.
            if (NumDAQInterfaces > 1) {
                DAQInterface[1] = hw.InterfaceId(1);
            }
            DAQInterfaceType = hw.DeviceType();
        }
        // Checked last because it replaces the plug-in message: two clashing units matter more
        // than the count.
        if (status == calyra::recording::kStatusIncompatibleUnits) {
            message = LoadString(calyra::IDS_TWO_INTERFACES);
        }
        // OK drops the interface, so the next entry searches again. Cancel keeps it and carries on
        // as a demo.
        if (!message.empty()) {
            MessageBeep(MB_ICONHAND);
            if (MessageBox(owner, message.c_str(), LoadString(calyra::IDS_RECORD_ERROR).c_str(),
                           MB_OKCANCEL | MB_ICONHAND) == IDOK) {
                // The user plugs the interface in and enters record mode again.
                AcquisitionInterface.reset();
                return false;
            }
            DemoMode = true;
            ShowRecordMessage(owner, LoadString(calyra::IDS_INTERFACE_NOT_PRESENT),
                              LoadString(calyra::IDS_RECORD_ERROR), MB_ICONINFORMATION);
        }
    } else {
        // Configured by InstaCal: a changed configuration is set up there.
        const int deviceType = hw.DeviceType();
        const int count = hw.InterfaceCount();
        // A unit that is not there gets id 0, which the comparison below relies on.
        const int id0 = count > 0 ? hw.InterfaceId(0) : 0;
        const int id1 = count > 1 ? hw.InterfaceId(1) : 0;
        NumDAQInterfaces = count;
        // No unit at all counts as changed. A different first id counts only together with a
        // different device type, whereas the second id counts alone. With {5, 9} noted and only
        // unit 5 found, id1 is 0, 9 differs from 0, and the result is true. With {0, 0} noted, any
        // unit found is accepted.
        const bool changed = count == 0 ||
                             (deviceType != DAQInterfaceType && DAQInterface[0] != 0 && DAQInterface[0] != id0) ||
                             (DAQInterface[1] != 0 && DAQInterface[1] != id1);
        // Must follow the comparison, which needs the old ids. They are stored even after a
        // change, so the next entry with the same units finds no difference.
        DAQInterface = {id0, id1};
        if (count > 0) {
            DAQInterfaceType = deviceType;
        }
        if (changed) {
            if (Mode != mdReview) {
                EnterReviewMode();
            }
            // The user's answer makes no difference here: the interface is dropped and record mode
            // is not entered.
            RunInstaCal(id0 != 0 ? calyra::IDS_INSTACAL_CHANGED : calyra::IDS_INSTACAL_PLUG_IN);
            AcquisitionInterface.reset();
            return false;
        }
    }

    // Zero targets: the middle of the range for the first axis marked 1,
    // the top of the range for every other one.
    const unsigned full = 1u << (hw.GetResolution() - 1);
    // For a resolution of 12 bits, full is 1 << 11 = 2048, and the marked axis gets 1024. The
    // resolution has to lie between 1 and 16 for the value to fit an unsigned short.
    for (auto& set : ZeroTargets) {
        set.fill(static_cast<unsigned short>(full));
    }
    // Only the first set gets a middle value, and only for the first match. Without a match, all
    // targets stay at full.
    for (int axis = 0; axis < 6; ++axis) {
        if (hw.AxisChannel(axis) == 1) {
            ZeroTargets[0][static_cast<std::size_t>(axis)] = static_cast<unsigned short>(full / 2);
            break;
        }
    }
    return true;
}

// Returns false only when the user agreed to run InstaCal; the interface is then dropped and
// searched for at the next entry. A bad status alone does not stop record mode but turns it into a
// demo.
bool CALYRAApp::CheckInterfaceStatus() {
    if (!AcquisitionInterface) {
        return true;
    }
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    if (!DemoMode) {
        const int status = AcquisitionInterface->Status();
        if (status == calyra::recording::kStatusAbsent || status == calyra::recording::kStatusNotConfigured ||
            status == calyra::recording::kStatusIncompatibleUnits) {
            if (Mode != mdReview) {
                EnterReviewMode();
            }
            const UINT message =
                status == calyra::recording::kStatusIncompatibleUnits ? calyra::IDS_INSTACAL_TWO_INTERFACES
                                                                      : calyra::IDS_INSTACAL_PLUG_IN;
            // Reached with another answer when the user cancels or the program is not found; the
            // code then goes on to the demo decision below.
            if (RunInstaCal(message) == IDOK) {
                AcquisitionInterface.reset();
                return false;
            }
        }
        if (AcquisitionInterface->Status() == calyra::recording::kStatusNotConfigured) {
            ShowRecordMessage(owner, LoadString(calyra::IDS_INTERFACE_NOT_PRESENT),
                              LoadString(calyra::IDS_RECORD_ERROR), MB_ICONINFORMATION);
        }
    }
    // Covers every non-zero status, including ones not handled above.
    if (AcquisitionInterface->Status() != 0) {
        DemoMode = true;
    }
    return true;
}

void CALYRAApp::ReadInterfaceSetup() {
    // Null in a demo without an interface, hence the tests below.
    HardwareInterface* hw = AcquisitionInterface.get();
    if (hw && hw->SupportsDirectRead()) {
        DirectRead = true;
        // Emptied first, since this runs at each entry into record mode and would otherwise add
        // the same units again.
        JawTrackerChannelSets.clear();
        OtherChannelSets.clear();
        for (int unit = 0; unit < hw->UnitCount(); ++unit) {
            int channels[16] = {};
            ChannelList set;
            set.Assign(hw->GetChannels(unit, channels), channels);
            // One matching channel places the whole unit: channels 4, 12 and 13 go to the jaw
            // tracker sets because of 12, while 4 and 5 go to the others.
            if (set.Contains(kJawTrackerVertical) || set.Contains(kJawTrackerSagittal)) {
                JawTrackerChannelSets.push_back(set);
            } else {
                OtherChannelSets.push_back(set);
            }
        }
    }
    // Runs with or without an interface, as a demo needs presets too.
    LoadPresets();
    if (hw) {
        const int calibration = CalibrationFrom(hw->DeviceInfo());
        // A missing or zero entry leaves the earlier calibration value alone and also skips the
        // magnet question.
        if (calibration > 0) {
            CalibrationValue = calibration;
            // A replaced interface asks for the magnet strength.
            if (InterfaceReplaced || AskMagnet) {
                ChooseMagnet();
            }
        }
    }
}

void CALYRAApp::ShowRecordMode() {
    // Tests the mode being left, so Mode may change only after this. Coming from record or
    // real-time mode, there is no toolbar to remove.
    if (Mode == mdPatient) {
        RemoveMainToolbar();
    } else if (Mode == mdReview) {
        RemoveReviewToolbar();
    }
    Mode = mdRecord;

    auto* frame = dynamic_cast<OWL::TDecoratedMDIFrame*>(GetMainWindow());
    if (frame && frame->GetClientWindow()) {
        // Noted before the menu and bars change, so the same child can be activated again
        // afterwards.
        OWL::TMDIChild* active = ActiveChild();
        frame->SetMenuDescr(OWL::TMenuDescr(calyra::IDM_RECORD_MODE, 1, 1, 0, 1, 1, 1, this));
        frame->SetCaption(ModeCaption(calyra::IDS_RECORD_MODE).c_str());
        CreatePresetBar(frame);
        ReactivateChild(active);
        // Has to follow SetMenuDescr(), which brings in a menu that still has the item, and so is
        // repeated at each entry.
        if (!ZQVMode && frame->GetMenuDescr()) {
            if (HMENU presets = ::GetSubMenu(frame->GetMenuDescr()->GetHandle(), kPresetsMenu)) {
                ::DeleteMenu(presets, kCmFilterRealtimeEMG, MF_BYCOMMAND);
            }
        }
        // Redraws the children at once instead of waiting for the next paint message.
        for (OWL::TMDIChild* child : frame->GetClientWindow()->GetMDIChildren()) {
            child->Invalidate();
            child->UpdateWindow();
        }
    }

    if (DemoMode || !AcquisitionInterface) {
        SetPatientGadgetText("DEMO");
    } else {
        // Zero-filled and one longer than the length passed on, so the text stays terminated even
        // if all 200 characters are written.
        char name[kDeviceNameChars + 1] = {};
        AcquisitionInterface->DeviceName(name, kDeviceNameChars);
        SetPatientGadgetText(name);
    }
}

// Returns IDOK when the user agreed, even if the program then failed to start, and IDCANCEL
// without asking when it is not on the search path.
int CALYRAApp::RunInstaCal(UINT messageId) {
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    const std::string program = FindOnSearchPath(Truncated(LoadString(calyra::IDS_INSTACAL_PROGRAM), 32));
    if (program.empty()) {
        ShowRecordMessage(owner, LoadString(calyra::IDS_INSTACAL_MISSING), LoadString(calyra::IDS_RECORD_ERROR),
                          MB_ICONINFORMATION);
        return IDCANCEL;
    }
    MessageBeep(MB_ICONHAND);
    const int answer = MessageBox(owner, LoadString(messageId).c_str(), LoadString(calyra::IDS_RECORD_ERROR).c_str(),
                                  MB_OKCANCEL | MB_ICONHAND);
    if (answer != IDOK) {
        return answer;
    }
    Hourglass(true);
    // The program is started directly, without a shell.
    if (!QProcess::startDetached(QString::fromLocal8Bit(program.c_str()), {})) {
        // A detached start does not wait for the program to finish, so InstaCal may still be
        // running when this function returns.
        ShowRecordMessage(owner, LoadString(calyra::IDS_INSTACAL_NOT_STARTED), LoadString(calyra::IDS_ERROR),
                          MB_ICONEXCLAMATION);
    }
    Hourglass(false);
    return answer;
}

// ---------------------------------------------------------------------------
// Review mode

void CALYRAApp::EnterReviewMode() {
    // Live activity ends before the menu and bars it was started from are replaced.
    if (ZQVMode) {
        StopLiveEMG(true);
    }
    if (EMGActivityWindow) {
        StopEMGActivity();
    }
    if (Mode == mdPatient) {
        RemoveMainToolbar();
    }
    bool zoom = false;
    auto* mdiFrame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    if (mdiFrame && mdiFrame->GetClientWindow()) {
        OWL::TMDIChild* active = ActiveChild();
        // An existing preset bar shows that record mode is being left. AutoZoom is taken over only
        // then, so entering from patient mode opens no zoom view.
        if (PresetBar) {
            zoom = AutoZoom;
            DeletePresetBar();
        }
        if (auto* frame = dynamic_cast<OWL::TDecoratedMDIFrame*>(mdiFrame)) {
            ShowReviewToolbar();
            frame->SetMenuDescr(OWL::TMenuDescr(calyra::IDM_REVIEW_MODE, 1, 1, 0, 1, 1, 1, this));
            // The template has no "Con&vert..." item, so it is added each time the menu has been
            // set, never before.
            if (HMENU file = frame->GetMenuDescr() ? ::GetSubMenu(frame->GetMenuDescr()->GetHandle(), kFileMenu)
                                                   : nullptr) {
                ::InsertMenu(file, kConvertPosition, MF_BYPOSITION | MF_STRING, kCmConvert,
                             Truncated(LoadString(calyra::IDS_CONVERT), kConvertChars).c_str());
            }
            frame->SetCaption(ModeCaption(calyra::IDS_REVIEW_MODE).c_str());
        }
        ReactivateChild(active);
    }
    Mode = mdReview;

    // The recording in front opens its zoom view when coming from record mode.
    OWL::TMDIChild* active = ActiveChild();
    auto* view = active ? dynamic_cast<OWL::TView*>(active->GetClientWindow()) : nullptr;
    if (view) {
        OWL::TDocument* root = &view->GetDocument();
        // The active view may belong to a child document; the type test and the view list need the
        // topmost one.
        while (root->GetParentDoc()) {
            root = root->GetParentDoc();
        }
        if (dynamic_cast<TDataDocument*>(root)) {
            // The command goes to the first view of the recording, which need not be the active
            // one.
            auto* first = dynamic_cast<OWL::TWindowView*>(root->GetViewList());
            if (first && zoom) {
                first->SendMessage(WM_COMMAND, kCmZoomView, 0);
            }
        }
    }
    // A review toolbar built just now doesn't yet show whether a link is open.
    UpdateTScanButton();
}

// ---------------------------------------------------------------------------
// Leaving a mode

void CALYRAApp::ExitCurrentMode() {
    auto* frame = dynamic_cast<OWL::TFrameWindow*>(GetMainWindow());
    switch (Mode) {
    case mdPatient: ClosePatient(); break;
    case mdRecord:
        // Goes first because ClosePatient() removes just the review toolbar and then shows the
        // main one, which would otherwise join the preset bar.
        DeletePresetBar();
        // A document that refuses to close keeps record mode, with its bar.
        if (!ClosePatient()) {
            CreatePresetBar(frame);
        }
        break;
    case mdReview: ClosePatient(); break;
    case mdRealTime:
        if (ZQVMode) {
            StopLiveEMG(true);
        }
        // If data is still being acquired after the live EMG was stopped, the mode stays as it is.
        if (IsAcquiring()) {
            return;
        }
        // The running live mode closes.
        if (EMGActivityWindow) {
            CloseEMGActivity();
        } else if (BiteRegView) {
            CloseBiteRegistration();
        } else if (CalibrationView) {
            Close3DCalibration();
        } else if (SkullDemoView) {
            LeaveSkullAnimation();
        }
        {
            // Read after the live view has closed, so it can't be the window that just went away.
            // Real-time mode leads back to record mode, not to patient mode, and checks the
            // interface again on the way.
            OWL::TMDIChild* active = ActiveChild();
            EnterRecordMode();
            ReactivateChild(active);
        }
        break;
    default: break;
    }
}

// Works in two passes: all recordings are asked first and closed only when none refuses. On false
// nothing has been closed and mode, menu and patient are unchanged.
bool CALYRAApp::ClosePatient() {
    OWL::TDocManager* manager = GetDocManager();
    if (manager) {
        for (OWL::TDocument* doc : manager->GetDocList()) {
            if (!IsLiveDocument(*doc) && !doc->CanClose()) {
                return false;
            }
        }
        // Runs over a copy, because closing and deleting documents can change the manager's own
        // list.
        for (OWL::TDocument* doc : std::vector<OWL::TDocument*>(manager->GetDocList())) {
            // A live view's document goes with its view.
            if (IsLiveDocument(*doc)) {
                continue;
            }
            doc->Close();
            // Sent between closing and deleting, while the document object still exists for those
            // who receive the event.
            manager->PostEvent(OWL::dnClose, *doc);
            delete doc;
        }
    }
    if (Mode == mdReview) {
        RemoveReviewToolbar();
    }
    Mode = mdPatient;
    auto* frame = dynamic_cast<OWL::TFrameWindow*>(GetMainWindow());
    if (frame) {
        frame->SetMenuDescr(OWL::TMenuDescr(calyra::IDM_PATIENT_MODE, 1, 0, 1, 0, 1, 1, this));
    }
    // Cleared only after the documents are gone, and before the caption is set without a patient's
    // name.
    CurrentPatient = PatientRecord();
    PatientSelected = false;
    SetPatientGadgetText(" ");
    if (frame) {
        const std::string caption =
            LoadString(calyra::IDS_PROGRAM_NAME) + " - " + LoadString(calyra::IDS_PATIENT_MODE);
        frame->SetCaption(caption.c_str());
    }
    ShowMainToolbar();
    return true;
}

// Does nothing without a review toolbar, so it may be called in any mode.
void CALYRAApp::UpdateTScanButton() {
    if (!ReviewToolbar) {
        return;
    }
    // Pairs each button with its link kind. With a link window open and TScanLinkKind 2, button
    // 209 is down and 201 up; without a window both are up. A button left out because its program
    // is not installed is skipped by the cast.
    for (const auto& [id, kind] : {std::pair{201, 1}, std::pair{209, 2}}) {
        if (auto* button = dynamic_cast<OWL::TButtonGadget*>(ReviewToolbar->GadgetWithId(id))) {
            button->SetButtonState(TScanWindow && TScanLinkKind == kind ? OWL::TButtonGadget::Down
                                                                  : OWL::TButtonGadget::Up);
        }
    }
}

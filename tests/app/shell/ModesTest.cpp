// The application's modes: entering record and review mode, the checks of
// the acquisition interface before record mode, and leaving a mode.

#include "app/shell/CALYRAApp.h"

#include "app/settings/Preset.h"
#include "app/settings/PresetBar.h"
#include "app/settings/PresetSheetRecord.h"
#include "app/shell/ClyButton.h"
#include "app/shell/ListDialogs.h"
#include "app/shell/SearchableListBox.h"
#include "app/shell/ShellForm.h"
#include "app/shell/SmartToolbar.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/owl/StatusBar.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace OWL;

namespace {

// An acquisition interface that answers as told.
struct InterfaceAnswers {
    // Zero lets record mode begin; the problem cases use 1024 with one interface present to bring
    // up the question about two incompatible ones.
    int status = 0;
    bool autoConfigured = true;
    // Zero plays the unplugged interface, which makes record mode ask before going on.
    int count = 1;
    // The first id is what DAQInterface[0] must hold once record mode has been entered.
    int ids[2] = {4711, 0};
    int deviceType = 7;
    // In bits. The zero targets follow from it: 12 bits give 2048, which is 2 to the power 11.
    int resolution = 12;
    int markedAxis = 2; // the axis whose AxisChannel answers 1 (-1: none)
    // The number at the end is the one expected in CalibrationValue, so changing it here means
    // changing the 35 in the tests too.
    std::string info = "USB-1608 HALVORSTEAD_CALIBRATION: 35";
    // One set of three channels and one of four. Entering record mode is expected to sort them
    // into one jaw tracker set and one other set.
    std::vector<std::vector<int>> units = {{0, 1, 3}, {4, 5, 6, 7}};
};

// Entering record mode asks this class about presence, ids, resolution and channels, and each of
// those answers comes from the stored set. The members that drive a recording do nothing or return
// fixed values.
class FakeInterface : public HardwareInterface {
public:
    explicit FakeInterface(const InterfaceAnswers& answers) : A(answers) {}
    int Status() const override { return A.status; }
    bool IsAutoConfigured() const override { return A.autoConfigured; }
    int InterfaceCount() const override { return A.count; }
    // Ids exist for index 0 and 1, and anything higher answers 0. The index must not be negative.
    int InterfaceId(int index) const override { return index < 2 ? A.ids[index] : 0; }
    int DeviceType() const override { return A.deviceType; }
    int GetResolution() const override { return A.resolution; }
    // With markedAxis at -1 no axis from 0 upwards matches, so all of them answer 0.
    int AxisChannel(int axis) const override { return axis == A.markedAxis ? 1 : 0; }
    bool SupportsDirectRead() const override { return true; }
    int UnitCount() const override { return static_cast<int>(A.units.size()); }
    // Copies the unit's whole set and returns its length. The caller's buffer must have room for
    // it, four entries for the second default unit, and unit must lie below UnitCount().
    int GetChannels(int unit, int* channels) const override {
        const auto& set = A.units[static_cast<std::size_t>(unit)];
        std::copy(set.begin(), set.end(), channels);
        return static_cast<int>(set.size());
    }
    std::string DeviceInfo() const override { return A.info; }
    // The same name is expected in the status bar's gadget in record mode. snprintf cuts it to the
    // buffer's size and still terminates it.
    void DeviceName(char* buffer, int size) const override { std::snprintf(buffer, static_cast<std::size_t>(size), "USB-1608"); }
    // The rest of the interface is not asked by the mode changes.
    void Reset() override {}
    int MaxChannels() const override { return 16; }
    int InputRange() const override { return 10; }
    void SetIdle(bool) override {}
    int ReadChannel(int, int) override { return 0; }
    void Configure(int, int, const ChannelRecord*, RawDataFile*, bool, bool, bool, int) override {}
    double ReadChannelValue(int, int) override { return 0.0; }
    void Start() override {}
    void Restart() override {}
    void Stop() override {}
    void Pause() override {}
    void Resume() override {}
    bool ZeroAxis(int, int, int) override { return true; }
    int DetectAxis(int, int) override { return 1; }
    int TestAxis(int) override { return 1; }
    bool FailedToZero(int) const override { return false; }
    void RunServiceFunction() override {}
    int ErrorCode() const override { return 0; }
    std::string ErrorText() const override { return {}; }
    bool IsAcquiring() const override { return false; }
    int ActualSampleRate() const override { return 1000; }
    int IsConfigured() const override { return 1; }
    int MetronomePhase() const override { return 0; }
    // Hands the given file straight back and keeps no hold on it.
    RawDataFile* SetDataFile(RawDataFile* file) override { return file; }
    void SetMaxOpening(int) override {}
    void SetAxisScale(const double*) override {}
    void SetMagnetScale(double) override {}
    void ClearStatus(int) override {}

private:
    // A copy taken at construction, so later changes to the fixture's Answers reach only
    // interfaces created afterwards.
    InterfaceAnswers A;
};

// Gives each test a freshly started application whose interface factory makes fakes. A test
// adjusts Answers or ThrowOnCreate first, then enters a mode and looks at the caption, the status
// bar, the menus and the recorded message boxes.
class ModesTest : public ::testing::Test {
protected:
    // The Qt application must exist before the program object is made. The factory is put in place
    // after InitInstance and before a test can enter record mode. If the main window is missing,
    // the fatal assertion ends the set-up and the test body does not run.
    void SetUp() override {
        docviewtest::EnsureQtApp();
        App = std::make_unique<CALYRAApp>(shelltest::Arguments());
        App->InitInstance();
        ASSERT_NE(App->GetMainWindow(), nullptr);
        // Reads Answers and ThrowOnCreate when it is called, not when it is installed, so tests
        // can still change them after the set-up. The table of 360 values is ignored.
        App->CreateAcquisitionInterface = [this](const std::array<float, 360>&) {
            // Counted before the throw, so a failed attempt counts as well.
            ++Created;
            if (ThrowOnCreate) {
                throw std::runtime_error("no driver");
            }
            return std::make_unique<FakeInterface>(Answers);
        };
        App->CurrentPatient.FirstName = "Ada";
        App->CurrentPatient.Initial = "B";
        App->CurrentPatient.LastName = "Lovelace";
        App->CurrentPatient.Sex = "F";
    }
    std::string Caption() const { return App->GetMainWindow()->GetCaption(); }
    // Gadget 77 is shared by the modes: it shows the patient's name in review mode, the device
    // name or "DEMO" in record mode, and a single space in patient mode. A missing gadget gives an
    // empty string, which none of these expectations accept.
    std::string PatientGadget() const {
        auto* gadget = dynamic_cast<TTextGadget*>(App->StatusBar->GadgetWithId(77));
        return gadget ? gadget->GetText() : "";
    }
    // Searches the popups directly under the menu bar, one level deep. The bar is fetched anew on
    // each call because its contents differ from mode to mode.
    bool MenuHas(UINT id) const {
        auto* frame = dynamic_cast<TFrameWindow*>(App->GetMainWindow());
        HMENU bar = frame->GetMenuDescr()->GetHandle();
        for (int i = 0; i < ::GetMenuItemCount(bar); ++i) {
            TMenu popup(::GetSubMenu(bar, i));
            for (int j = 0; j < popup.GetMenuItemCount(); ++j) {
                if (popup.GetMenuItemID(j) == id) {
                    return true;
                }
            }
        }
        return false;
    }

    // Declared before App, as Boxes is, and members are destroyed in reverse order, so both
    // outlast the application.
    shelltest::ProgramEnvironment Environment{"modes"};
    win::MessageBoxRecorder Boxes;
    std::unique_ptr<CALYRAApp> App;
    InterfaceAnswers Answers;
    int Created = 0;
    bool ThrowOnCreate = false;
};

TEST_F(ModesTest, ChoosingAPatientEntersReviewOrRecordMode) {
    // False leads to review mode; true would lead straight to record mode.
    App->OnPatientSelected(false);
    EXPECT_TRUE(App->PatientSelected);
    EXPECT_EQ(App->Mode, CALYRAApp::mdReview);
    EXPECT_EQ(Caption(), "Calyra - Review Mode     Ada B. Lovelace");
    EXPECT_EQ(PatientGadget(), "Ada B. Lovelace");
    EXPECT_TRUE(MenuHas(116)); // "Con&vert..." joins the review menu
    EXPECT_TRUE(MenuHas(111));

    // With the name switched off, the caption ends after the mode instead of going on with spaces
    // and the patient's name.
    App->ShowPatientName = false;
    App->EnterRecordMode();
    EXPECT_EQ(App->Mode, CALYRAApp::mdRecord);
    EXPECT_EQ(Caption(), "Calyra - Record Mode");
    EXPECT_EQ(PatientGadget(), "USB-1608");
    EXPECT_NE(App->PresetBar, nullptr);
    EXPECT_FALSE(MenuHas(243)); // outside ZQV mode
    EXPECT_TRUE(MenuHas(101));
    EXPECT_EQ(Boxes.Count(), 0u);
    // Facts read from the interface.
    EXPECT_EQ(App->CalibrationValue, 35);
    EXPECT_EQ(App->DAQInterface[0], 4711);
    EXPECT_EQ(App->JawTrackerChannelSets.size(), 1u);
    EXPECT_EQ(App->OtherChannelSets.size(), 1u);

    // Entering record mode again finds the interface already there.
    App->EnterRecordMode();
    // Still one: the second entry reuses the interface because its id matches the remembered one.
    EXPECT_EQ(Created, 1);

    // Patient menu: back to patient mode, the patient closed.
    App->ExitCurrentMode();
    EXPECT_EQ(App->Mode, CALYRAApp::mdPatient);
    EXPECT_FALSE(App->PatientSelected);
    EXPECT_EQ(App->PresetBar, nullptr);
    EXPECT_EQ(Caption(), "Calyra - Patient Mode");
    EXPECT_EQ(PatientGadget(), " ");
    EXPECT_TRUE(MenuHas(141));
}

// Review mode's File menu: the page layout and the printer's set-up follow
// "&Print...".
TEST_F(ModesTest, ReviewModesFileMenuHoldsThePageLayoutAndPrintSetupBesidePrint) {
    App->OnPatientSelected(false);
    ASSERT_EQ(App->Mode, CALYRAApp::mdReview);
    auto* frame = dynamic_cast<TFrameWindow*>(App->GetMainWindow());
    // Position 0 on the bar is the File menu.
    TMenu file(::GetSubMenu(frame->GetMenuDescr()->GetHandle(), 0));
    std::vector<std::pair<UINT, std::string>> items;
    for (int i = 0; i < file.GetMenuItemCount(); ++i) {
        char text[64] = {};
        // Read by position, so the text belongs to the same item as the id taken in the next
        // statement. The ampersands stay in the text.
        file.GetMenuString(static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        items.emplace_back(file.GetMenuItemID(i), text);
    }
    const auto print = std::find_if(items.begin(), items.end(), [](const auto& item) { return item.first == 24337; });
    ASSERT_NE(print, items.end());
    // The distance to the end counts the Print entry itself, so three means that print[1] and
    // print[2] can be read.
    ASSERT_GE(items.end() - print, 3);
    EXPECT_EQ(print[1], (std::pair<UINT, std::string>{24342, "Page &Layout..."}));
    EXPECT_EQ(print[2], (std::pair<UINT, std::string>{24346, "P&rint Setup..."}));
}

// The "&Presets" menu's entries after its own commands: id, text and
// whether it is greyed.
struct PresetEntry {
    UINT id;
    std::string text;
    bool grey;
    // Lets whole vectors of entries be compared in one expectation.
    bool operator==(const PresetEntry&) const = default;
};

// Google Test uses this to print entries when a comparison fails, for example 5 "&1 Clench" grey.
std::ostream& operator<<(std::ostream& out, const PresetEntry& entry) {
    return out << entry.id << " \"" << entry.text << "\"" << (entry.grey ? " grey" : "");
}

// Call this in record mode, where position 1 on the bar is the Presets menu.
std::vector<PresetEntry> PresetMenuEntries(CALYRAApp& app) {
    auto* frame = dynamic_cast<TFrameWindow*>(app.GetMainWindow());
    TMenu presets(::GetSubMenu(frame->GetMenuDescr()->GetHandle(), 1));
    std::vector<PresetEntry> entries;
    for (int i = 0; i < presets.GetMenuItemCount(); ++i) {
        const UINT id = presets.GetMenuItemID(i);
        // These are the menu's own commands; what remains is the list of presets.
        if (id == 101 || id == 113 || id == 102 || id == 136 || id == 243) {
            continue;
        }
        char text[64] = {};
        presets.GetMenuString(static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        entries.push_back(
            {id, text,
             (presets.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0});
    }
    return entries;
}

// What the entries must be: one per enabled preset in order, numbered, none
// greyed when made (the linked programs' presets are greyed by their
// commands' enablers only while their program is not installed).
std::vector<PresetEntry> ExpectedEntries(const CALYRAApp& app) {
    std::vector<PresetEntry> entries;
    int number = 0;
    for (const TPreset* preset : app.OrderedPresets) {
        if (!preset->IsEnabled()) {
            continue;
        }
        // Only enabled presets are counted, so a disabled one leaves no gap in the numbers.
        ++number;
        // The first ten get a digit as their access key. The first becomes "&1 Clench", the tenth
        // starts with "&0" because 10 % 10 is 0, and from the eleventh on the name stands alone.
        const std::string text = number <= 10
                                     ? "&" + std::to_string(number % 10) + " " + preset->GetName()
                                     : preset->GetName();
        entries.push_back({static_cast<UINT>(preset->GetId()), text, false});
    }
    return entries;
}

// Makes an enabled preset with two channels. Both channels are set before the groups are derived
// from them. Each preset made here starts with id 151, so the menu is compared with the ids found
// in OrderedPresets instead.
std::shared_ptr<TPreset> MusclePreset(const std::string& name) {
    auto preset = std::make_shared<TPreset>(151, name.c_str());
    preset->SetChannel(0, ChannelRecord(4, 0, 1, "TA-R"));
    preset->SetChannel(1, ChannelRecord(7, 0, 1, "TA-L"));
    preset->DeriveChannelGroups();
    preset->SetEnabled(true);
    preset->SetModified(true);
    preset->UpdateDescription();
    return preset;
}

TEST_F(ModesTest, RecordModeListsThePresetsInItsMenuAndKeepsTheEntriesCurrent) {
    App->PresetList = std::make_unique<std::vector<std::shared_ptr<TPreset>>>();
    for (const char* name : {"Clench", "Open wide", "Swallow"}) {
        App->PresetList->push_back(MusclePreset(name));
    }
    // The list is filled and saved before record mode is entered, so that its menu and preset bar
    // can show these three.
    App->SavePresets(0);
    App->OnPatientSelected(false);
    App->EnterRecordMode();
    ASSERT_EQ(App->Mode, CALYRAApp::mdRecord);
    ASSERT_GE(App->OrderedPresets.size(), 3u);
    EXPECT_EQ(PresetMenuEntries(*App), ExpectedEntries(*App));

    // Every button is made enabled, the T-Scan and MatScan presets' among
    // them: the link with those programs is there.
    ASSERT_NE(App->PresetBar, nullptr);
    // Without this flag the loop would also pass on a bar with no buttons or without a linked
    // program's preset.
    bool linkedSeen = false;
    for (TPresetButton* button : App->PresetBar->GetButtons()) {
        const int id = button->GetPreset()->GetId();
        linkedSeen = linkedSeen || id == 202 || id == 207;
        EXPECT_TRUE(button->GetButton().IsWindowEnabled()) << id;
    }
    EXPECT_TRUE(linkedSeen);

    // Deleting the first preset renumbers the others: the menu lists them
    // under their new ids and nothing of the old list stays.
    const auto previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        // Plays the user: selects "Clench" and confirms. The cast to a reference throws if some
        // other kind of dialog opens.
        auto& chooser = dynamic_cast<TChoiceDialog&>(dialog);
        for (int i = 0; i < chooser.List->GetCount(); ++i) {
            if (chooser.List->GetString(i) == "Clench") {
                chooser.List->SetSelIndex(i);
            }
        }
        chooser.CloseWindow(IDOK);
    });
    App->CmDeletePreset();
    // The driver is set through a free function and not held by the fixture, so the earlier one is
    // put back before other tests run.
    OWL::SetDialogDriver(previous);
    std::vector<std::string> names;
    for (const TPreset* preset : App->OrderedPresets) {
        names.push_back(preset->GetName());
    }
    EXPECT_EQ(std::count(names.begin(), names.end(), "Clench"), 0);
    // The expected list is built afresh from OrderedPresets, so a stale id, number or name in the
    // menu shows up as a difference.
    EXPECT_EQ(PresetMenuEntries(*App), ExpectedEntries(*App));
}

struct ZeroTargetCase {
    int resolution;
    int markedAxis;
    // Two to the power of the resolution less one: 8 bits give 128 and 16 give 32768, which still
    // fits an unsigned short.
    unsigned short full;
};

class ZeroTargetTest : public ModesTest, public ::testing::WithParamInterface<ZeroTargetCase> {};

TEST_P(ZeroTargetTest, TheMarkedAxisGetsHalfTheRange) {
    // Must be set before record mode is entered, since the fake copies its answers when it is
    // created.
    Answers.resolution = GetParam().resolution;
    Answers.markedAxis = GetParam().markedAxis;
    App->EnterRecordMode();
    for (int set = 0; set < 2; ++set) {
        for (int axis = 0; axis < 6; ++axis) {
            // Only the first set has a halved target. With 12 bits and axis 3, ZeroTargets[0][3]
            // is 1024 and the other eleven are 2048.
            const bool half = set == 0 && axis == GetParam().markedAxis;
            EXPECT_EQ(App->ZeroTargets[set][axis], half ? GetParam().full / 2 : GetParam().full) << set << axis;
        }
    }
}

// The last case marks no axis, so all twelve targets keep the full 32768.
INSTANTIATE_TEST_SUITE_P(Resolutions, ZeroTargetTest,
                         ::testing::Values(ZeroTargetCase{8, 0, 128}, ZeroTargetCase{12, 3, 2048},
                                           ZeroTargetCase{16, 5, 32768}, ZeroTargetCase{16, -1, 32768}));

// Count and status describe the fault, answer is the button pressed, and the remaining fields say
// where the program must end up.
struct InterfaceProblemCase {
    const char* name;
    int count;
    int status;
    int answer;          // the user's answer to the first question
    int mode;            // the mode afterwards
    bool demo;
    const char* firstText;
};

class InterfaceProblemTest : public ModesTest, public ::testing::WithParamInterface<InterfaceProblemCase> {};

TEST_P(InterfaceProblemTest, AnAutoConfiguredInterfaceThatIsMissingAsksFirst) {
    Answers.count = GetParam().count;
    Answers.status = GetParam().status;
    // Queued beforehand because the question comes up inside EnterRecordMode.
    Boxes.QueueAnswer(GetParam().answer);
    App->EnterRecordMode();
    EXPECT_EQ(App->Mode, GetParam().mode);
    EXPECT_EQ(App->DemoMode, GetParam().demo);
    // Fatal, because the next lines read the first box.
    ASSERT_GE(Boxes.Count(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].text, GetParam().firstText);
    EXPECT_EQ(Boxes.Boxes()[0].caption, "Record Error");
    // Cancel accepts going on without an interface: a second box announces the consequence and
    // record mode runs as a demonstration. OK looks again, and since the fake still reports the
    // same fault, the program stays in patient mode and holds no interface.
    if (GetParam().demo) {
        EXPECT_EQ(Boxes.Boxes()[1].text,
                  "The data acquisition interface is not present.  You will be unable to record data.");
        EXPECT_EQ(PatientGadget(), "DEMO");
    } else {
        EXPECT_EQ(App->AcquisitionInterface, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterfaceProblemTest,
    ::testing::Values(
        InterfaceProblemCase{"unplugged, ok", 0, 0, IDOK, CALYRAApp::mdPatient, false,
                             "Make sure the interface is plugged in, then select OK to continue."},
        InterfaceProblemCase{"unplugged, cancel", 0, 0, IDCANCEL, CALYRAApp::mdRecord, true,
                             "Make sure the interface is plugged in, then select OK to continue."},
        InterfaceProblemCase{"two, ok", 1, 1024, IDOK, CALYRAApp::mdPatient, false,
                             "There are two incompatible USB interfaces plugged in. Remove one of them, then select "
                             "OK to continue."}));

TEST_F(ModesTest, AnInterfaceThatCannotBeMadeLeavesTheModeAlone) {
    // The exception must be caught within EnterRecordMode. Unlike an absent factory, a failing one
    // leads neither to a demonstration nor to a message.
    ThrowOnCreate = true;
    App->EnterRecordMode();
    EXPECT_EQ(App->Mode, CALYRAApp::mdPatient);
    EXPECT_EQ(App->AcquisitionInterface, nullptr);
    EXPECT_EQ(Boxes.Count(), 0u);
}

TEST_F(ModesTest, AReplacedInterfaceIsLookedForAgain) {
    App->EnterRecordMode();
    ASSERT_EQ(Created, 1);
    // Checked first to show that the change reported below comes from the altered id alone.
    EXPECT_FALSE(App->HardwareChanged());
    App->DAQInterface[0] = 1234; // what was remembered differs from what is there
    EXPECT_TRUE(App->HardwareChanged());
    // The replaced interface's calibration value asks for the magnet strength.
    std::vector<std::string> forms;
    // Notes the caption of each form that opens. It refers to the local vector, so the earlier
    // driver has to be restored before the test ends.
    const TShellFormDriver previous =
        SetShellFormDriver([&](TShellForm& form) { forms.push_back(form.GetCaption()); });
    App->EnterRecordMode();
    SetShellFormDriver(previous);
    // A second interface was made, whereas entering again with a matching id keeps the first.
    EXPECT_EQ(Created, 2);
    EXPECT_TRUE(App->InterfaceReplaced);
    EXPECT_EQ(App->DAQInterface[0], 4711);
    EXPECT_EQ(forms, std::vector<std::string>{"Verify Magnet Strength"});
    EXPECT_EQ(App->CalibrationValue, 35);
}

TEST_F(ModesTest, WithoutAnAcquisitionLayerRecordModeIsADemonstration) {
    // Removes the factory installed by the set-up, so there is nothing to ask for an interface.
    App->CreateAcquisitionInterface = nullptr;
    App->OnPatientSelected(true);
    EXPECT_EQ(App->Mode, CALYRAApp::mdRecord);
    EXPECT_TRUE(App->DemoMode);
    EXPECT_EQ(PatientGadget(), "DEMO");
    ASSERT_EQ(Boxes.Count(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].caption, "Record Error");
    // Said once: the next time record mode begins quietly.
    App->EnterReviewMode();
    App->EnterRecordMode();
    EXPECT_EQ(Boxes.Count(), 1u);
}

TEST_F(ModesTest, QuitIsGreyedOnlyWhileAcquiring) {
    // The enabler carries a command id through the application's routing and comes back with the
    // state decided for it. Nothing is being recorded here, so both commands must come back
    // enabled.
    TCommandEnabler quit(109);
    App->RouteCommandEnable(quit);
    EXPECT_TRUE(quit.GetEnabled());
    TCommandEnabler menu(115);
    App->RouteCommandEnable(menu);
    EXPECT_TRUE(menu.GetEnabled());
}

} // namespace

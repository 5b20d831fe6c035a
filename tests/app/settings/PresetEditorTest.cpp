// The preset sheet: editing a preset through its four pages, the General
// page's checks, the pages' effects on each other, the EMG page's label
// lists and channel-set question, the unique-name rule, and pictures of the
// pages.

#include "app/settings/PresetEditor.h"
#include "app/settings/Preset.h"
#include "app/settings/PresetPages.h"
#include "app/shell/CALYRAApp.h"
#include "platform/help/Help.h"
#include "platform/hw/SimulatedBoard.h"
#include "platform/win/MessageBox.h"
#include "tests/app/settings/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using settingstest::SettingsWorld;

// Runs `steps` on every preset sheet that opens while it lives.
class SheetDriver {
public:
    // Installs a driver that counts the run and then hands the sheet to the steps. It captures
    // this object, so the object must outlive every dialog it drives. The cast to a reference
    // throws if a dialog other than the preset sheet opens.
    explicit SheetDriver(std::function<void(TPresetEditor&)> steps) {
        previous_ = OWL::SetDialogDriver([this, steps](OWL::TDialog& dialog) {
            ++runs;
            steps(dynamic_cast<TPresetEditor&>(dialog));
        });
    }
    // Puts back the driver found at construction. Several SheetDrivers in one scope therefore
    // nest: the newest is in charge, and they are undone in reverse order.
    ~SheetDriver() { OWL::SetDialogDriver(previous_); }
    // Counts the sheets opened. One EditPreset call can open more than one, as happens when a
    // duplicate name brings the sheet back.
    int runs = 0;

private:
    OWL::TDialogDriver previous_;
};

// A preset with muscles 1 + 4, translations and rotations.
TPreset SamplePreset(int id = 151, const char* name = "Opening") {
    TPreset preset(id, name);
    // Pairs of channel number and gain in recording order. The first three are the translations,
    // the next three the rotations and the last two the muscles. Channel number 0 in the second
    // slot is a real channel and not a gap.
    const std::pair<int, int> channels[] = {{1, 16},  {0, 0},   {3, 0},  {2, 32},
                                            {12, 32}, {13, 32}, {4, 48}, {7, 48}};
    int slot = 0;
    for (const auto& [number, gain] : channels) {
        preset.SetChannel(slot++, ChannelRecord(number, gain, 1,
                                                number == 4   ? "TA-R"
                                                : number == 7 ? "TA-L"
                                                              : "x"));
    }
    // The groups are worked out from the channels, so all eight have to be in place first.
    preset.DeriveChannelGroups();
    preset.SetEnabled(true);
    preset.SetPrompt("Open wide");
    // The metronome is switched on although the preset records no vibrations. The first test
    // relies on this to show that the JVA page drops it.
    preset.SetMetronome(true);
    return preset;
}

// Types with real key events, so the edit's change handling and its length limit apply as they
// would for a user. The first key replaces the selected old text. An empty text sends no keys and
// leaves the old one standing. A failed assertion ends this helper but not the test that called
// it.
void TypeInto(OWL::TEdit* edit, const char* text) {
    auto* line = qobject_cast<QLineEdit*>(edit->GetWidget());
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, QString::fromLatin1(text));
}

void TypeIntoCombo(OWL::TComboBox* box, const char* text) {
    auto* combo = qobject_cast<QComboBox*>(box->GetWidget());
    ASSERT_NE(combo, nullptr);
    combo->lineEdit()->selectAll();
    // Backspace removes the old text before typing starts, so passing an empty text really does
    // empty the box, unlike in TypeInto.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(combo->lineEdit(), QString::fromLatin1(text));
}

void Click(OWL::TButton* button) {
    button->Click();
}

// These tests need no main window: they call EditPreset directly and let a SheetDriver work the
// sheet while it is open.
class PresetEditorTest : public SettingsWorld {
protected:
    void SetUp() override {
        SettingsWorld::SetUp();
        App = MakeApp();
    }
    void TearDown() override {
        // The application goes before the settings world it was made in, the reverse of SetUp.
        App.reset();
        SettingsWorld::TearDown();
    }
    std::unique_ptr<CALYRAApp> App;
};

TEST_F(PresetEditorTest, VisitingEveryPageAndPressingOkKeepsThePreset) {
    TPreset preset = SamplePreset();
    SheetDriver driver([](TPresetEditor& sheet) {
        EXPECT_STREQ(sheet.GetCaption(), "Preset Properties");
        ASSERT_EQ(sheet.GetPageCount(), 4);
        EXPECT_STREQ(sheet.GetPage(0)->GetCaption(), "General");
        // The caption of the JVA page ends in a blank, which is part of the text compared.
        EXPECT_STREQ(sheet.GetPage(1)->GetCaption(), "JVA ");
        EXPECT_STREQ(sheet.GetPage(2)->GetCaption(), "EMG");
        EXPECT_STREQ(sheet.GetPage(3)->GetCaption(), "EGN");
        // Each page writes its controls back when it is left, so walking through all of them shows
        // whether loading and storing a page changes anything.
        for (int page = 1; page < 4; ++page) {
            EXPECT_TRUE(sheet.SelectPage(page)) << page;
        }
        sheet.PressButton(OWL::PSBTN_OK);
    });
    ASSERT_EQ(App->EditPreset(preset, false), IDOK);
    EXPECT_EQ(driver.runs, 1);
    EXPECT_EQ(preset.GetName(), "Opening");
    EXPECT_EQ(preset.GetPrompt(), "Open wide");
    // The page takes whole seconds and the preset keeps thousandths: 10 on the page is 10000 here.
    EXPECT_EQ(preset.GetSampleLength(), 10000);
    ASSERT_EQ(preset.GetNumChannels(), 8);
    // The channels must come back in the order in which SamplePreset set them, with their gains.
    const int numbers[] = {1, 0, 3, 2, 12, 13, 4, 7};
    const int gains[] = {16, 0, 0, 32, 32, 32, 48, 48};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(preset.GetChannel(i).ChannelNumber(), numbers[i]);
        EXPECT_EQ(preset.GetChannel(i).ChannelGain(), gains[i]);
    }
    EXPECT_STREQ(preset.GetChannel(6).ChannelLabel(), "TA-R");
    // The JVA page offers a metronome only with vibrations: once shown, it
    // stores none for this preset.
    EXPECT_FALSE(preset.GetMetronome());
}

TEST_F(PresetEditorTest, ChangesMadeOnThePagesReachThePreset) {
    TPreset preset = SamplePreset();
    SheetDriver driver([](TPresetEditor& sheet) {
        TGeneralDialog& general = sheet.GetGeneralPage();
        TypeInto(general.NameEdit, "Closing");
        EXPECT_TRUE(sheet.IsChanged());
        TypeInto(general.LengthEdit, "12");
        Click(general.DisplayButtons[1]); // Overlapped
        // The display buttons exclude each other, so choosing the second must release the first.
        EXPECT_EQ(general.DisplayButtons[0]->GetCheck(), BST_UNCHECKED);
        Click(general.AutoStopBox);
        TypeIntoCombo(general.RateBox, "2000");

        ASSERT_TRUE(sheet.SelectPage(2));
        TEMGDialog& emg = sheet.GetEMGPage();
        Click(emg.PairBoxes[3]); // 6 + 7
        Click(emg.MagnificationButtons[1]);
        Click(emg.TaskButtons[0]);
        // Label boxes count from zero, so box 5 belongs to muscle 6, the first of the pair ticked
        // above.
        TypeIntoCombo(emg.LabelBoxes[5], "Digastric");

        ASSERT_TRUE(sheet.SelectPage(3));
        TEGNDialog& egn = sheet.GetEGNPage();
        Click(egn.RotationsBox); // off: its codes stay
        Click(egn.Grid[1][3]);   // A/P 10X
        Click(egn.ProtocolButtons[2]);
        sheet.PressButton(OWL::PSBTN_OK);
    });
    ASSERT_EQ(App->EditPreset(preset, false), IDOK);
    EXPECT_EQ(preset.GetName(), "Closing");
    EXPECT_EQ(preset.GetSampleLength(), 12000);
    EXPECT_EQ(preset.GetSampleRate(), 2000);
    EXPECT_EQ(preset.GetDisplayType(), 'C');
    EXPECT_FALSE(preset.GetEraseAhead());
    EXPECT_FALSE(preset.GetWrap());
    EXPECT_TRUE(preset.GetClench());
    EXPECT_TRUE(preset.GetROM());
    EXPECT_FALSE(preset.GetRotationData());
    // Eight channels less the rotations 2, 12 and 13, plus 9 and 10 for muscles 6 + 7, leaves
    // seven. The new pair comes after the muscles that were already there.
    const int numbers[] = {1, 0, 3, 4, 7, 9, 10};
    ASSERT_EQ(preset.GetNumChannels(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(preset.GetChannel(i).ChannelNumber(), numbers[i]) << i;
    }
    // The gain is 16 times the index of the chosen button: column 3 of the grid gives 48, and
    // magnification button 1 gives 16 in the check below.
    EXPECT_EQ(preset.GetChannel(1).ChannelGain(), 48); // A/P at 10X
    EXPECT_EQ(preset.GetChannel(3).ChannelGain(), 16); // the EMG magnification
    EXPECT_STREQ(preset.GetChannel(5).ChannelLabel(), "Digastric");
    // Just the label of muscle 6 was typed; its partner, muscle 7, keeps the label that the page
    // offers for it.
    EXPECT_STREQ(preset.GetChannel(6).ChannelLabel(), "DA-L");
}

TEST_F(PresetEditorTest, GeneralPageRefusesBadValuesAndTheSheetStaysOpen) {
    struct Case {
        const char* what;
        const char* name;
        const char* length;
        // The number of channels to allow. The sample preset uses eight, so 7 is refused and 8 is
        // just enough.
        int interfaceChannels;
        const char* message; // null: accepted
    };
    // The length is tried on both sides of its limits: 0 and 43201 are refused, while 43200
    // seconds, twelve hours, is accepted. The cases change one thing at a time, so that the
    // message expected can come from that one check.
    const Case cases[] = {
        {"empty name", "", "10", 12, "Enter a name for this Preset."},
        {"the store's empty mark", "***", "10", 12,
         "This name cannot be kept with the settings. Choose another name for this Preset."},
        {"no seconds", "A", "0", 12,
         "The number of seconds to record must be between 1 and 43200."},
        {"too many seconds", "A", "43201", 12,
         "The number of seconds to record must be between 1 and 43200."},
        {"longest", "A", "43200", 12, nullptr},
        {"too many channels", "A", "10", 7, "You have selected too many channels."},
        {"fifteen letters", "ABCDEFGHIJKLMNO", "10", 8, nullptr},
    };
    for (const Case& c : cases) {
        TPreset preset = SamplePreset();
        win::MessageBoxRecorder boxes;
        bool left = false;
        SheetDriver driver([&](TPresetEditor& sheet) {
            // Replaces the channel count that EditPreset put into the record. The page reads it
            // when OK is pressed, so changing it in the open sheet is early enough.
            sheet.GetRecord().InterfaceChannels = c.interfaceChannels;
            TGeneralDialog& general = sheet.GetGeneralPage();
            TypeInto(general.NameEdit, c.name);
            // TypeInto sends no keys for an empty text, so the old name has to be cleared
            // directly.
            if (!*c.name) {
                general.NameEdit->SetText("");
            }
            TypeInto(general.LengthEdit, c.length);
            sheet.PressButton(OWL::PSBTN_OK);
            // An accepted OK closes the sheet at once, and its window is gone. After a refusal it
            // is still there and must show the General page, where the value can be corrected.
            left = !sheet.IsWindow();
            if (!left) {
                EXPECT_EQ(sheet.GetCurrentPageIndex(), 0) << c.what;
            }
        });
        App->EditPreset(preset, false);
        // Leaving the sheet and getting a message exclude each other: a case without a message
        // must close it, and one with a message must not.
        EXPECT_EQ(left, c.message == nullptr) << c.what;
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1u) << c.what;
            EXPECT_EQ(boxes.Boxes()[0].text, c.message) << c.what;
            EXPECT_EQ(boxes.Boxes()[0].caption, "Preset Editor Error") << c.what;
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << c.what;
        }
    }
}

TEST_F(PresetEditorTest, TheSheetOffersTheChannelsOfTheInterface) {
    // A 16-channel interface offers 16 to a list preset; a special preset,
    // or a program without an interface, gets 12.
    struct Case {
        bool board;
        bool special;
        int offered;
    };
    const Case cases[] = {{true, false, 16}, {true, true, 12}, {false, false, 12}};
    for (const Case& c : cases) {
        App->AcquisitionInterface.reset();
        if (c.board) {
            App->AcquisitionInterface = std::make_unique<SimulatedBoard>(nullptr);
        }
        // A value that no sheet offers, so the check fails if the driver never runs.
        int offered = -1;
        SheetDriver driver([&](TPresetEditor& sheet) {
            offered = sheet.GetRecord().InterfaceChannels;
            sheet.PressButton(OWL::PSBTN_CANCEL);
        });
        TPreset preset = SamplePreset();
        App->EditPreset(preset, c.special);
        EXPECT_EQ(offered, c.offered) << c.board << c.special;
    }
    App->AcquisitionInterface.reset();
}

TEST_F(PresetEditorTest, ANewPresetReachesItsChannelPagesAndNoChannelsIsRefusedOnOk) {
    TPreset preset = SamplePreset();
    win::MessageBoxRecorder boxes;
    SheetDriver driver([&](TPresetEditor& sheet) {
        TypeInto(sheet.GetGeneralPage().NameEdit, "ABCDEFGHIJKLMNOP");
        // Sixteen letters are typed and the field keeps the first fifteen.
        EXPECT_EQ(sheet.GetGeneralPage().NameEdit->GetText(), "ABCDEFGHIJKLMNO");
        // Switching to a page of channels is allowed before any is chosen.
        ASSERT_TRUE(sheet.SelectPage(3));
        Click(sheet.GetEGNPage().TranslationsBox);
        Click(sheet.GetEGNPage().RotationsBox);
        ASSERT_TRUE(sheet.SelectPage(2));
        // Pair box 0 is muscles 1 + 4. With the translations and rotations already off, this click
        // removes the preset's last channels.
        Click(sheet.GetEMGPage().PairBoxes[0]);
        sheet.PressButton(OWL::PSBTN_OK);
        EXPECT_TRUE(sheet.IsWindow());
    });
    // The OK was refused, so the sheet never ended with success and the call reports a cancel.
    EXPECT_EQ(App->EditPreset(preset, false), IDCANCEL);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Select some channels to record.");
    // The sheet works on a record of its own, and the typed name does not reach the preset unless
    // OK is accepted.
    EXPECT_EQ(preset.GetName(), "Opening");
}

TEST_F(PresetEditorTest, ADuplicateNameReopensTheSheetWithTheEdits) {
    App->PresetList = std::make_unique<std::vector<std::shared_ptr<TPreset>>>();
    App->PresetList->push_back(std::make_shared<TPreset>(SamplePreset(151, "Opening")));
    App->PresetList->push_back(std::make_shared<TPreset>(SamplePreset(152, "Closing")));
    // Refers to the preset inside the list and not to a copy, so the check for a unique name has
    // to pass over the preset being edited.
    TPreset& edited = *App->PresetList->at(0);
    win::MessageBoxRecorder boxes;
    SheetDriver driver([&](TPresetEditor& sheet) {
        // Tells the second run from the first: the record already holds the typed name when the
        // sheet opens again.
        if (sheet.GetRecord().Name == std::string("CLOSING")) {
            // The second run shows the user's edit again; cancel it.
            sheet.PressButton(OWL::PSBTN_CANCEL);
            // Without this return the steps would go on to type the name and press OK a second
            // time.
            return;
        }
        TypeInto(sheet.GetGeneralPage().NameEdit, "CLOSING");
        sheet.PressButton(OWL::PSBTN_OK);
    });
    EXPECT_EQ(App->EditPreset(edited, false), IDCANCEL);
    EXPECT_EQ(driver.runs, 2);
    ASSERT_EQ(boxes.Count(), 1u);
    // "CLOSING" clashes with the second preset's "Closing", so the comparison ignores case.
    EXPECT_EQ(boxes.Boxes()[0].text, "The Preset name must be unique.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Preset Editor Error");
    EXPECT_EQ(edited.GetName(), "Opening");

    // Keeping its own name is accepted.
    SheetDriver keep([](TPresetEditor& sheet) { sheet.PressButton(OWL::PSBTN_OK); });
    EXPECT_EQ(App->EditPreset(edited, false), IDOK);
}

TEST_F(PresetEditorTest, PagesClearEachOthersSharedChannels) {
    TPreset preset = SamplePreset();
    SheetDriver driver([](TPresetEditor& sheet) {
        // A reference to the data that the pages share while the sheet is open, so a click on a
        // page can be checked here without leaving it.
        PresetSheetRecord& record = sheet.GetRecord();
        ASSERT_TRUE(sheet.SelectPage(1));
        TJVADialog& jva = sheet.GetJVAPage();
        // Normal metronome without vibrations shows no metronome button and all disabled.
        EXPECT_EQ(jva.MetronomeButtons[2]->GetCheck(), BST_UNCHECKED);
        EXPECT_FALSE(jva.MetronomeButtons[0]->IsWindowEnabled());
        Click(jva.VibrationsBox);
        EXPECT_TRUE(jva.MetronomeButtons[0]->IsWindowEnabled());
        EXPECT_EQ(record.Vibrations, 1);

        ASSERT_TRUE(sheet.SelectPage(2));
        TEMGDialog& emg = sheet.GetEMGPage();
        Click(emg.PairBoxes[2]); // 5 + 8 clears the vibrations on the JVA page
        EXPECT_EQ(record.Vibrations, 0);
        EXPECT_EQ(jva.VibrationsBox->GetCheck(), BST_UNCHECKED);
        // Box 4 belongs to muscle 5, which has just been ticked, and box 5 to muscle 6, whose pair
        // is off. Labels can be edited for ticked pairs.
        EXPECT_TRUE(emg.LabelBoxes[4]->IsWindowEnabled());
        EXPECT_FALSE(emg.LabelBoxes[5]->IsWindowEnabled());

        ASSERT_TRUE(sheet.SelectPage(1));
        Click(jva.VibrationsBox); // clears pair 5 + 8 on the EMG page
        EXPECT_EQ(emg.PairBoxes[2]->GetCheck(), BST_UNCHECKED);
        Click(jva.VibrationsBox); // unticked: "Off"
        EXPECT_EQ(jva.MetronomeButtons[0]->GetCheck(), BST_CHECKED);

        ASSERT_TRUE(sheet.SelectPage(3));
        TEGNDialog& egn = sheet.GetEGNPage();
        // Speech needs mastication, and mastication needs the translations, so one click ticks all
        // three. Clearing the translations then takes both others down with it, and ticking
        // mastication alone brings the translations back.
        Click(egn.SpeechBox);
        EXPECT_EQ(egn.MasticationBox->GetCheck(), BST_CHECKED);
        EXPECT_EQ(egn.TranslationsBox->GetCheck(), BST_CHECKED);
        Click(egn.TranslationsBox);
        EXPECT_EQ(egn.MasticationBox->GetCheck(), BST_UNCHECKED);
        EXPECT_EQ(egn.SpeechBox->GetCheck(), BST_UNCHECKED);
        Click(egn.MasticationBox);
        EXPECT_EQ(egn.TranslationsBox->GetCheck(), BST_CHECKED);
        sheet.PressButton(OWL::PSBTN_CANCEL);
    });
    EXPECT_EQ(App->EditPreset(preset, false), IDCANCEL);
}

TEST_F(PresetEditorTest, JVAPageStoresTheMetronomeAndACodeOutsideTheFourAsOneX) {
    TPreset preset = SamplePreset();
    SheetDriver driver([](TPresetEditor& sheet) {
        PresetSheetRecord& record = sheet.GetRecord();
        // Set before the JVA page is first selected, since the page reads the code when it fills
        // its buttons. A code without a button of its own falls back to the first.
        record.JvaMagnification = 8;
        ASSERT_TRUE(sheet.SelectPage(1));
        EXPECT_EQ(sheet.GetJVAPage().MagnificationButtons[0]->GetCheck(), BST_CHECKED);
        ASSERT_TRUE(sheet.SelectPage(0));
        // Leaving the page stores what its buttons show, so the 8 becomes 0 even though nobody
        // clicked.
        EXPECT_EQ(record.JvaMagnification, 0);
        // The sum covers all four metronome flags: with the vibrations off, none of them may be
        // set.
        EXPECT_EQ(record.MetronomeOff + record.MetronomeSlow + record.MetronomeNormal +
                      record.MetronomeClench,
                  0);
        sheet.PressButton(OWL::PSBTN_CANCEL);
    });
    App->EditPreset(preset, false);
}

TEST_F(PresetEditorTest, EMGLabelListsOfBothSetsAndTheirChecks) {
    TPreset preset = SamplePreset();
    App->TScanLinkKind = 2; // MatScan
    win::MessageBoxRecorder boxes;
    SheetDriver driver([&](TPresetEditor& sheet) {
        ASSERT_TRUE(sheet.SelectPage(2));
        TEMGDialog& emg = sheet.GetEMGPage();
        // Label lists are numbered by muscle from 1, while the label boxes count from 0. The first
        // entry is the preset's own label for that muscle. Muscle 2 is not recorded and starts
        // with a blank, so the next entry is selected; muscle 1 starts with its "TA-R".
        EXPECT_EQ(emg.GetLabelList(2).GetStrings(),
                  (std::vector<std::string>{"", "VL-R", "So-R", "CH2"}));
        EXPECT_EQ(emg.GetLabelList(2).GetSelIndex(), 1);
        EXPECT_EQ(emg.GetLabelList(1).GetStrings(),
                  (std::vector<std::string>{"TA-R", "VM-R", "Ga-R", "CH1"}));
        // A ticked pair needs both labels.
        Click(emg.PairBoxes[1]);
        // Box 2 is muscle 3, the second of the pair just ticked. With its label empty the page
        // refuses to be left.
        TypeIntoCombo(emg.LabelBoxes[2], "");
        EXPECT_FALSE(sheet.SelectPage(0));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "Select some labels for the muscle channels.");
        // A typed label is cut to ten letters.
        TypeIntoCombo(emg.LabelBoxes[2], "Gastrocnemius");
        EXPECT_TRUE(sheet.SelectPage(0));
        // "Gastrocnemius" has 13 letters, and the record keeps the first ten.
        EXPECT_STREQ(sheet.GetRecord().Labels[2], "Gastrocnem");
        sheet.PressButton(OWL::PSBTN_CANCEL);
    });
    App->EditPreset(preset, false);

    App->TScanLinkKind = 0;
    // The first sheet was cancelled, so the preset is unchanged and can be opened again, now with
    // the other set of labels.
    SheetDriver jaw([](TPresetEditor& sheet) {
        ASSERT_TRUE(sheet.SelectPage(2));
        TEMGDialog& emg = sheet.GetEMGPage();
        EXPECT_EQ(emg.GetLabelList(5).GetStrings(),
                  (std::vector<std::string>{"", "SCM-R", "CH5", "TP-R", "SCM-R", "TRAP-R"}));
        sheet.PressButton(OWL::PSBTN_CANCEL);
    });
    App->EditPreset(preset, false);
}

TEST_F(PresetEditorTest, EMGPageAsksToTurnTheEGNOffWhenNoUnitHoldsTheChannels) {
    // Two units of four channels each. The EGN can stay on when a single unit holds all the muscle
    // channels in use.
    const int first[] = {4, 5, 6, 7};
    const int second[] = {8, 9, 10, 11};
    App->JawTrackerChannelSets.resize(2);
    App->JawTrackerChannelSets[0].Assign(4, first);
    App->JawTrackerChannelSets[1].Assign(4, second);
    struct Case {
        int extraPair; // index of the pair ticked besides 1 + 4
        int answer;
        bool asked;
        bool left;
    };
    // Muscles 1 + 4 use channels 4 and 7. Pair index 1 adds 5 and 6, and all four lie in the first
    // unit, so nothing is asked. Pair index 2 adds 8 and 11 from the second unit, so the question
    // comes: No keeps the user on the page, and Yes lets them leave with the EGN turned off.
    const Case cases[] = {{1, IDNO, false, true}, {2, IDNO, true, false}, {2, IDYES, true, true}};
    for (const Case& c : cases) {
        TPreset preset = SamplePreset();
        win::MessageBoxRecorder boxes;
        boxes.QueueAnswer(c.answer);
        SheetDriver driver([&](TPresetEditor& sheet) {
            ASSERT_TRUE(sheet.SelectPage(3)); // the EGN page exists and shows the change
            ASSERT_TRUE(sheet.SelectPage(2));
            TEMGDialog& emg = sheet.GetEMGPage();
            Click(emg.PairBoxes[static_cast<std::size_t>(c.extraPair)]);
            // The question is asked when the page is left, not when the pair is ticked.
            EXPECT_EQ(sheet.SelectPage(0), c.left);
            if (c.left && c.asked) {
                EXPECT_EQ(sheet.GetRecord().Translations, 0);
                EXPECT_EQ(sheet.GetEGNPage().TranslationsBox->GetCheck(), BST_UNCHECKED);
            }
            sheet.PressButton(OWL::PSBTN_CANCEL);
        });
        App->EditPreset(preset, false);
        ASSERT_EQ(boxes.Count(), c.asked ? 1u : 0u) << c.extraPair;
        if (c.asked) {
            EXPECT_EQ(boxes.Boxes()[0].text,
                      "This combination of amplifier channels won't work with the EGN." +
                          std::string(17, ' ') + "\nWould you like to turn off the EGN?");
        }
    }
    // Without channel sets (the special presets' edit) nothing is asked.
    win::MessageBoxRecorder boxes;
    TPreset preset = SamplePreset();
    SheetDriver driver([](TPresetEditor& sheet) {
        ASSERT_TRUE(sheet.SelectPage(2));
        Click(sheet.GetEMGPage().PairBoxes[2]);
        EXPECT_TRUE(sheet.SelectPage(0));
        sheet.PressButton(OWL::PSBTN_CANCEL);
    });
    // The channel sets are still in App, and the same pair led to the question above. The second
    // argument, which marks a special preset, makes the difference.
    App->EditPreset(preset, true);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PresetEditorTest, HelpShowsThePagesTopicAndF1TheSheets) {
    TPreset preset = SamplePreset();
    HelpRecorder help;
    SheetDriver driver([](TPresetEditor& sheet) {
        ASSERT_TRUE(sheet.SelectPage(3));
        sheet.PressButton(OWL::PSBTN_HELP);
        ASSERT_TRUE(sheet.SelectPage(0));
        sheet.PressButton(OWL::PSBTN_HELP);
        QWidget* widget = sheet.GetWidget();
        widget->show();
        widget->activateWindow();
        // The F1 key press is meant for the sheet's window, so the test waits until that window is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
        QTest::keyClick(widget, Qt::Key_F1);
        sheet.PressButton(OWL::PSBTN_CANCEL);
    });
    App->EditPreset(preset, false);
    const std::vector<HelpRequest> requests = help.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // In the order of the requests: the EGN page's topic, the General page's topic, and the
    // sheet's own topic for F1.
    const DWORD_PTR contexts[] = {130, 134, 113};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].Data, contexts[i]) << i;
        EXPECT_EQ(requests[i].Command, HH_HELP_CONTEXT) << i;
        EXPECT_EQ(requests[i].File, App->HelpFile) << i;
    }
}

TEST_F(PresetEditorTest, PicturesOfTheFourPages) {
    TPreset preset = SamplePreset();
    std::vector<QImage> pictures;
    std::vector<QRect> tabs;
    SheetDriver driver([&](TPresetEditor& sheet) {
        for (int page = 0; page < 4; ++page) {
            ASSERT_TRUE(sheet.SelectPage(page));
            QWidget* widget = sheet.GetWidget();
            widget->show();
            QApplication::processEvents();
            pictures.push_back(widget->grab().toImage());
            // The tab positions are taken once, from the first page, and moved into the sheet's
            // coordinates so that they fit the pictures of the whole sheet.
            if (tabs.empty()) {
                auto* bar = widget->findChild<QTabBar*>();
                ASSERT_NE(bar, nullptr);
                for (int tab = 0; tab < bar->count(); ++tab) {
                    tabs.push_back(bar->tabRect(tab).translated(bar->mapTo(widget, QPoint(0, 0))));
                }
            }
        }
        sheet.PressButton(OWL::PSBTN_CANCEL);
    });
    App->EditPreset(preset, false);
    // A failed assertion inside the driver ends just the driver, so the number of pictures is
    // checked again before they are used.
    ASSERT_EQ(pictures.size(), 4u);
    // In page order, because the index picks both the picture and the shown tab.
    const char* names[] = {"general", "jva", "emg", "egn"};
    for (std::size_t i = 0; i < 4; ++i) {
        const QImage& picture = pictures[i];
        ASSERT_FALSE(picture.isNull());
        picture.save(QString::fromStdString(OutputFolder() + "/preset-sheet-" + names[i] + ".png"));
        // The shown page's tab is drawn lighter than the other tabs, a
        // little below their top edge.
        ASSERT_EQ(tabs.size(), 4u);
        const auto lightness = [&picture](const QRect& tab) {
            // Probes one pixel near the tab's left end and a third of the way down: for a tab 24
            // pixels high, 6 in and 8 below the top.
            return QColor(picture.pixel(tab.left() + 6, tab.top() + tab.height() / 3)).lightness();
        };
        for (std::size_t other = 0; other < 4; ++other) {
            if (other != i) {
                EXPECT_GT(lightness(tabs[i]), lightness(tabs[other]))
                    << names[i] << " against tab " << other;
            }
        }
    }
}

} // namespace

// The settings forms: what their handlers do to the application's values,
// and pictures of them in test-output/settings.

#include "app/settings/ColorDialog.h"
#include "app/settings/CommentForms.h"
#include "app/settings/FontSetupForm.h"
#include "app/settings/PreferencesForm.h"
#include "app/settings/Preset.h"
#include "app/settings/SectionForm.h"
#include "app/shell/CALYRAApp.h"
#include "docview/DisplaySettings.h"
#include "platform/help/Help.h"
#include "platform/owl/Window.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"
#include "tests/app/settings/SettingsTestSupport.h"
#include "tests/app/shell/CommandRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using settingstest::SettingsWorld;

namespace {

// Answers every settings form with `answer` for the life of the object.
class FormDriver {
public:
    // The driver that was in force is kept in previous_, so drivers can nest: a second one made in
    // the same test takes over, and the first comes back when it goes.
    explicit FormDriver(std::function<int(calyra::TSettingsForm&)> answer)
        : previous_(calyra::SetSettingsFormDriver(std::move(answer))) {}
    // Puts the earlier driver back. Locals are destroyed in reverse order, so nested drivers
    // unwind to the one that stood before the test.
    ~FormDriver() { calyra::SetSettingsFormDriver(previous_); }

private:
    calyra::TSettingsFormDriver previous_;
};

// The dialog as a picture, left in test-output/settings for a person.
QImage Picture(calyra::TSettingsForm& form, const char* name, std::unique_ptr<QDialog>& dialog) {
    // The dialog is handed out through the reference because callers go on to find its child
    // widgets and measure them against the picture, which needs them alive.
    dialog = form.CreateDialog();
    dialog->show();
    // Lets pending layout and paint events run, so that the grab sees the dialog in its final
    // shape.
    QApplication::processEvents();
    const QImage picture = dialog->grab().toImage();
    // CALYRA_TEST_OUTPUT has to be set in the environment, since the path is built straight from
    // what getenv returns.
    const fs::path folder = fs::path(std::getenv("CALYRA_TEST_OUTPUT")) / "settings";
    fs::create_directories(folder);
    picture.save(QString::fromStdString((folder / name).string()));
    return picture;
}

// Dark pixels (text) inside the child widget's rectangle.
int DarkPixels(const QImage& picture, const QWidget& dialog, const QWidget& child) {
    // The child's own origin is mapped into the dialog's coordinates, because the picture was
    // taken of the whole dialog and the child may sit several parents deep.
    const QRect area(child.mapTo(&dialog, QPoint(0, 0)), child.size());
    int dark = 0;
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // The comparison adds 1 or 0. Black text has grey value 0 and counts; a pale
            // background near 240 does not.
            dark += qGray(picture.pixel(x, y)) < 80;
        }
    }
    return dark;
}

class SettingsFormsTest : public SettingsWorld {};

// Runs the Preferences command with a driver in place of the user. The loop ends with IDOK and
// expects the values in the application; the last part ends with IDCANCEL and expects them left
// alone.
TEST_F(SettingsFormsTest, PreferencesTakeTheFormsValuesOnlyOnOk) {
    auto app = MakeApp();
    struct Case {
        int storedSound;
        std::string frequency;
        int expectedSound;
    };
    // A stored sound of 7 has no choice on the form: it is shown as 2 and saved back as 2. The
    // sounds 0, 1 and 2 come back unchanged, and 0 and 9999 both pass as frequencies.
    const Case cases[] = {{7, "50", 2}, {0, "0", 0}, {1, "9999", 1}, {2, "61", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        app->MetronomeSound = c.storedSound;
        app->AutoPause = false;
        // No case expects -1, so a driver that was not called fails the check on shownSound.
        int shownSound = -1;
        // The driver belongs to the loop body, so it is removed at the end of a case before the
        // next one installs its own.
        FormDriver driver([&](calyra::TSettingsForm& form) {
            auto& preferences = dynamic_cast<calyra::TPreferencesForm&>(form);
            // No dialog runs here, so the driver calls the handlers itself in the order a user
            // would cause them: show, edit, OK.
            preferences.FormShow();
            shownSound = preferences.Metro;
            preferences.NoiseFrequencyText = c.frequency;
            preferences.AutoPause = true;
            preferences.LargeIcons = false;
            EXPECT_TRUE(preferences.OKButtonClick());
            return IDOK;
        });
        app->CmPreferences();
        EXPECT_EQ(shownSound, c.storedSound == 7 ? 2 : c.storedSound);
        EXPECT_EQ(Noisebust_Frequency(), std::stoi(c.frequency));
        EXPECT_EQ(app->MetronomeSound, c.expectedSound);
        EXPECT_TRUE(app->AutoPause);
        EXPECT_FALSE(app->LargeIcons);
    }
    // The loop left AutoPause true in the application. This driver sets the form's field to false
    // and runs the OK handler, so a true value afterwards shows that the returned IDCANCEL
    // decides, not the handler.
    FormDriver cancel([](calyra::TSettingsForm& form) {
        auto& preferences = dynamic_cast<calyra::TPreferencesForm&>(form);
        preferences.FormShow();
        preferences.AutoPause = false;
        preferences.OKButtonClick(); // the fields change, but the form is cancelled
        return IDCANCEL;
    });
    app->CmPreferences();
    EXPECT_TRUE(app->AutoPause);
}

// The form's button with this text.
QPushButton* Button(QDialog& dialog, const char* text) {
    // Gives nullptr when no button carries the text, so a changed caption shows up as a null
    // pointer in the caller.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

TEST_F(SettingsFormsTest, AFrequencyThatIsNoWholeNumberIsRefusedAndTheFormStaysOpen) {
    // "12.5" and "60 Hz" begin with digits, so a conversion that stops at the first odd character
    // would take them as 12 and 60. The whole text has to be a number.
    for (const char* text : {"abc", "-5", "", "12.5", "60 Hz"}) {
        SCOPED_TRACE(text);
        calyra::TPreferencesForm form("help.htm");
        // Start values unlike those typed below, so a refused OK can be told from one that wrote
        // to the form.
        form.NoiseFrequency = 50;
        form.AutoPauseField = false;
        std::unique_ptr<QDialog> dialog = form.CreateDialog();
        // Shown for real, because isVisible() below is the proof that the refusal left the dialog
        // open.
        dialog->show();
        auto* frequency = dialog->findChild<QLineEdit*>();
        ASSERT_NE(frequency, nullptr);
        frequency->setText(text);
        // A second, valid change is made beside the bad frequency. AutoPauseField must stay false
        // after the refusal: the form takes its values together or not at all.
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
            if (box->text() == "Automatically pause when recording begins") {
                box->setChecked(true);
            }
        }
        // Set up before the click so that it catches the message. It lives on through the
        // corrected attempt, where a count still at 1 means no second complaint.
        win::MessageBoxRecorder boxes;
        Button(*dialog, "OK")->click();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  "The Noise Removal Frequency must be a whole number of Hz, 0 or more.");
        EXPECT_EQ(boxes.Boxes()[0].caption, "Preferences");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(form.NoiseFrequency, 50);
        EXPECT_FALSE(form.AutoPauseField);

        // Corrected, the form closes with the values.
        frequency->setText("9999");
        Button(*dialog, "OK")->click();
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(form.NoiseFrequency, 9999);
        EXPECT_TRUE(form.AutoPauseField);
    }
}

TEST_F(SettingsFormsTest, PreferencesHelpShowsItsTopic) {
    calyra::TPreferencesForm form("/opt/calyra/help/calyra.htm");
    std::unique_ptr<QDialog> dialog = form.CreateDialog();
    QPushButton* help = Button(*dialog, "Help");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isEnabled());
    // The recorder has to exist before the click to receive the request. The request must carry
    // the path given to the form's constructor, unchanged, and the context number 126.
    HelpRecorder requests;
    help->click();
    ASSERT_EQ(requests.Requests().size(), 1u);
    EXPECT_EQ(requests.Requests()[0].Caller, reinterpret_cast<HWND>(-1));
    EXPECT_EQ(requests.Requests()[0].File, "/opt/calyra/help/calyra.htm");
    EXPECT_EQ(requests.Requests()[0].Command, HH_HELP_CONTEXT);
    EXPECT_EQ(requests.Requests()[0].Data, 126u);
}

TEST_F(SettingsFormsTest, PreferencesFormPicture) {
    calyra::TPreferencesForm form("help.htm");
    form.AutoPauseField = true;
    form.MetronomeSound = 1;
    std::unique_ptr<QDialog> dialog;
    const QImage picture = Picture(form, "preferences.png", dialog);
    // The dialog measures 361 by 321 logical pixels while the grab is in device pixels. At a ratio
    // of 2 the picture would be 722 by 642.
    EXPECT_EQ(picture.size(), QSize(361, 321) * picture.devicePixelRatio());
    const auto labels = dialog->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_GT(DarkPixels(picture, *dialog, *labels.front()), 20); // "Noise Removal Frequency"
}

// Follows fonts from the library's settings into the form and back. A weight of 600 is shown as
// not bold and is written back as 400, while bold is written as 700.
TEST_F(SettingsFormsTest, FontsTakeFaceSizeAndWeightOnOk) {
    auto app = MakeApp();
    FontStyle(700);
    NarrativeFontStyle(600);
    SummaryFontSize(-16);
    // Starts as true so that the expected false can come only from the driver having run.
    bool narrativeShownBold = true;
    FormDriver driver([&](calyra::TSettingsForm& form) {
        auto& fonts = dynamic_cast<calyra::TFontSetupForm&>(form);
        narrativeShownBold = fonts.NarrativeFont.Bold;
        fonts.GraphFont = {"Arial", 12, true, true, true};
        return IDOK;
    });
    app->CmFonts();
    EXPECT_FALSE(narrativeShownBold);
    EXPECT_STREQ(FontName(), "Arial");
    // The form was given 12 and the library holds -12. The summary size, which the driver left
    // alone, comes through the same round trip as -16 without its sign being turned twice.
    EXPECT_EQ(FontSize(), -12);
    EXPECT_EQ(FontStyle(), 700);
    EXPECT_EQ(NarrativeFontStyle(), 400);
    EXPECT_EQ(SummaryFontSize(), -16);

    // Installed while the first driver is still alive; it takes over from here to the end of the
    // test.
    FormDriver cancel([](calyra::TSettingsForm& form) {
        dynamic_cast<calyra::TFontSetupForm&>(form).GraphFont = {"Liberation Mono", 30, false};
        return IDCANCEL;
    });
    app->CmFonts();
    EXPECT_STREQ(FontName(), "Arial");
    EXPECT_EQ(FontSize(), -12);
}

TEST_F(SettingsFormsTest, TextPreferencesFormPictureShowsEachSampleInItsFont) {
    calyra::TFontChoice graph{"Arial", -20, true};
    calyra::TFontChoice narrative{"Times New Roman", -12, false};
    calyra::TFontChoice summary{"Arial", -14, false};
    calyra::TFontSetupForm form(graph, narrative, summary);
    std::unique_ptr<QDialog> dialog;
    const QImage picture = Picture(form, "text-preferences.png", dialog);
    // The sample labels are looked up by object name, so renaming them in the form breaks this
    // test even if nothing visible changes.
    auto* graphPanel = dialog->findChild<QLabel*>("GraphTextPanel");
    auto* narrativePanel = dialog->findChild<QLabel*>("NarrativeTextPanel");
    ASSERT_TRUE(graphPanel && narrativePanel);
    EXPECT_EQ(graphPanel->text(), "Vertical Distance: 25.1 mm");
    // The bold 20-pixel sample inks more than the 12-pixel one.
    EXPECT_GT(DarkPixels(picture, *dialog, *graphPanel),
              2 * DarkPixels(picture, *dialog, *narrativePanel));
    // The comparison above would also hold if the narrative sample drew nothing, so its own ink is
    // checked too.
    EXPECT_GT(DarkPixels(picture, *dialog, *narrativePanel), 20);
}

TEST_F(SettingsFormsTest, StockCommentsAreAddedWithinTheLimit) {
    struct Case {
        std::string text;
        std::string comment;
        std::string expected;
    };
    // The limit is 127 characters, counting the ", " put between old text and new. 120 + 2 + 6 =
    // 128 leaves the text as it was; 120 + 2 + 5 = 127 is taken. An empty text gets no separator.
    const Case cases[] = {
        {"", "clicking", "clicking"},
        {"pain left", "clicking", "pain left, clicking"},
        {std::string(120, 'x'), "abcdef", std::string(120, 'x')},
        {std::string(120, 'x'), "abcde", std::string(120, 'x') + ", abcde"},
    };
    for (const Case& c : cases) {
        // The dialog edits this transfer in place, so it has to outlive the dialog. The -1 means
        // that no stock comment is selected.
        calyra::TCommentTransfer transfer{{c.comment}, -1, c.text};
        calyra::TCommentDialog dialog(nullptr, transfer, false);
        dialog.CmAddComment(); // nothing selected yet
        EXPECT_EQ(transfer.Text, c.text);
        // Has to leave the sole entry selected, since the same CmAddComment that did nothing
        // before now adds it.
        dialog.SetupWindow();
        dialog.CmAddComment();
        EXPECT_EQ(transfer.Text, c.expected);
    }
}

// A window that records the commands it is sent and posted.
class CommandRecorder : public shelltest::CommandRecorder {
public:
    CommandRecorder() : shelltest::CommandRecorder(nullptr, "commands") {}
};

// Two commands must reach the parent in order: 123 for the list editor during CmEditList, then a
// later one that brings the comment dialog back, 24333 when saving and 121 otherwise.
TEST_F(SettingsFormsTest, EditListRunsTheListEditorAndAsksForTheCommentAgain) {
    for (bool saving : {true, false}) {
        CommandRecorder parent;
        parent.Create();
        calyra::TCommentTransfer transfer{{"a"}, 0, ""};
        calyra::TCommentDialog dialog(&parent, transfer, saving);
        dialog.CmEditList();
        EXPECT_TRUE(dialog.EndedForListEdit);
        ASSERT_EQ(parent.Commands.size(), 1u); // the list editor, at once
        EXPECT_EQ(parent.Commands[0], 123);
        // The second command is posted, so it arrives only once the event loop runs. Before this
        // loop the parent has seen just one.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
        ASSERT_EQ(parent.Commands.size(), 2u);
        EXPECT_EQ(parent.Commands[1], saving ? 24333 : 121);
    }
}

TEST_F(SettingsFormsTest, CommentListEditorAddsRemovesMovesAndKeepsTheListOnCancel) {
    calyra::TEditCommentsForm form("", true);
    EXPECT_EQ(form.Caption, "Edit Comments");
    form.Items = {"a", "b", "c"};
    // Typing is what enables the Add button, so EditChange comes before the click, as it would in
    // the dialog.
    form.EditChange("a");
    EXPECT_TRUE(form.AddEnabled);
    form.AddButtonClick();
    // A comment already in the list may be added again; it goes to the end.
    EXPECT_EQ(form.Items, (std::vector<std::string>{"a", "b", "c", "a"}));
    EXPECT_TRUE(form.ReminderVisible);
    // Positions count from 0. Item 2 is "c", which is also copied into the edit box.
    form.ListBoxClick(2);
    EXPECT_EQ(form.Edit, "c");
    // "c" moves from 2 to 1, giving a, c, b, a, then to 0, giving c, a, b, a. The third click
    // finds it first and changes nothing. The selection moves along with the item.
    form.UpButtonClick();
    form.UpButtonClick();
    form.UpButtonClick(); // already first
    EXPECT_EQ(form.Items, (std::vector<std::string>{"c", "a", "b", "a"}));
    EXPECT_EQ(form.Selected, 0);
    form.DownButtonClick();
    EXPECT_EQ(form.Items, (std::vector<std::string>{"a", "c", "b", "a"}));
    // "c" stands at 1 after the move down and is removed. The selection is cleared with it, so a
    // repeated click cannot eat into the rest of the list.
    form.RemoveButtonClick();
    EXPECT_EQ(form.Items, (std::vector<std::string>{"a", "b", "a"}));
    form.RemoveButtonClick(); // nothing selected now
    EXPECT_EQ(form.Items.size(), 3u);

    auto app = MakeApp();
    app->TraceComments = {"x", "y"};
    {
        FormDriver cancel([](calyra::TSettingsForm& f) {
            // Emptying the form's list and then cancelling must leave the application's x and y in
            // place, so the form has to work on a copy.
            dynamic_cast<calyra::TEditCommentsForm&>(f).Items.clear();
            return IDCANCEL;
        });
        app->CmEditCommentList();
    }
    EXPECT_EQ(app->TraceComments, (std::vector<std::string>{"x", "y"}));
    // Set before the command runs: the titles are then looked for under ZQVSummariesSubKey, the
    // first of them as T1, as well as in the application's own list.
    app->ZQVMode = true;
    FormDriver ok([](calyra::TSettingsForm& f) {
        auto& editor = dynamic_cast<calyra::TEditCommentsForm&>(f);
        EXPECT_EQ(editor.Caption, "Edit Summary Titles");
        editor.Items = {"Baseline"};
        return IDOK;
    });
    app->CmEditSummaryTitles();
    EXPECT_EQ(app->SummaryTitles, std::vector<std::string>{"Baseline"});
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, RegistryRootKey + ZQVSummariesSubKey, "T1"), "Baseline");
}

TEST_F(SettingsFormsTest, SectionLabelsAreEditedOnCopiesAndTakenOverOnOk) {
    // The fields are name, wrap flag, labels and modified flag. The wrapping preset is left out of
    // the form's list, so list position 0 stands for presets[1] and position 1 for presets[2].
    std::vector<calyra::TSectionPreset> presets = {
        {"Wraps", true, {}, false},
        {"Opening", false, {"first"}, false},
        {"Clench", false, {}, false},
    };
    calyra::TSectionForm form(presets);
    form.FormShow();
    EXPECT_EQ(form.PresetListBox, (std::vector<std::string>{"Opening", "Clench"}));
    // Row 0 is a blank heading row and rows 1 to 11 are the sections, so a row's index equals its
    // section number.
    ASSERT_EQ(form.Grid.size(), 12u);
    EXPECT_EQ(form.Grid[0], (std::pair<std::string, std::string>{"", ""}));
    EXPECT_EQ(form.Grid[1], (std::pair<std::string, std::string>{"Section 1", "first"}));
    form.GridValue("Section 11") = "last";
    // Changing the preset has to put the grid's text away before loading the next labels. "last"
    // was typed under "Opening" and must be there again when that preset is chosen once more.
    form.PresetListBoxClick(1);
    EXPECT_EQ(form.GridValue("Section 1"), "");
    form.GridValue("Section 2") = "second of clench";
    form.PresetListBoxClick(0);
    EXPECT_EQ(form.GridValue("Section 11"), "last");
    EXPECT_EQ(form.Grid[0].first, "");
    form.OKButtonClick();
    EXPECT_FALSE(presets[0].Modified);
    EXPECT_TRUE(presets[1].Modified);
    // The one label grows to the full 11 on OK. Labels count from 0, so "Section 11" is Labels[10]
    // and "Section 2" is Labels[1].
    ASSERT_EQ(presets[1].Labels.size(), 11u);
    EXPECT_EQ(presets[1].Labels[10], "last");
    EXPECT_EQ(presets[2].Labels[1], "second of clench");

    // With nothing but wrapping presets there is no preset to edit: the list is empty, the grid
    // keeps a single row, and OK must cope with that without marking anything modified.
    std::vector<calyra::TSectionPreset> onlyWrapping = {{"Wraps", true, {"kept"}, false}};
    calyra::TSectionForm empty(onlyWrapping);
    empty.FormShow();
    EXPECT_TRUE(empty.PresetListBox.empty());
    EXPECT_EQ(empty.Grid.size(), 1u);
    empty.OKButtonClick();
    EXPECT_FALSE(onlyWrapping[0].Modified);
}

TEST_F(SettingsFormsTest, SectionLabelsCommandListsTheOfferedPresetsWithTheSpecialOnes) {
    // The presets are read from the program folder, so the file has to be there before
    // LoadPresets.
    fs::copy_file(fs::path(std::getenv("CALYRA_SOURCE_DIR")) / "app/settings/factory/CALYRA.INI",
                  ProgramDir / "CALYRA.INI");
    auto app = MakeApp();
    app->LoadPresets();
    ASSERT_FALSE(app->PresetList->empty());
    ASSERT_TRUE(app->TScanPreset);
    // Wrapping presets are not offered, so the flag is cleared to be sure this one appears in the
    // list.
    app->TScanPreset->SetWrap(false);
    // Built in the order of OrderedPresets, so comparing it with the form's list checks the order
    // as well as the names.
    std::vector<std::string> offered;
    for (const TPreset* preset : app->OrderedPresets) {
        if (!preset->GetWrap()) {
            offered.push_back(preset->GetName());
        }
    }
    ASSERT_FALSE(offered.empty());
    std::vector<std::string> listed;
    FormDriver driver([&](calyra::TSettingsForm& form) {
        auto& sections = dynamic_cast<calyra::TSectionForm&>(form);
        sections.FormShow();
        listed = sections.PresetListBox;
        // The click wants a position in the form's list, which differs from the one in
        // OrderedPresets as soon as a wrapping preset comes earlier. It is therefore found by
        // name.
        const auto at = std::find(listed.begin(), listed.end(), app->TScanPreset->GetName());
        sections.PresetListBoxClick(static_cast<int>(at - listed.begin()));
        sections.GridValue("Section 2") = "Bite";
        sections.OKButtonClick();
        return IDOK;
    });
    app->EditSectionLabels();
    EXPECT_EQ(listed, offered);
    // Loading again makes the label come from what was saved, not from the preset still in memory.
    // "Section 2" is label 1, counted from 0.
    app->LoadPresets();
    ASSERT_TRUE(app->TScanPreset);
    EXPECT_EQ(app->TScanPreset->GetLabel(1), "Bite");
}

TEST_F(SettingsFormsTest, SectionLabelsFormPicture) {
    std::vector<calyra::TSectionPreset> presets = {{"Opening", false, {"Rest", "Open wide"}, false},
                                                   {"Clench", false, {}, false}};
    calyra::TSectionForm form(presets);
    std::unique_ptr<QDialog> dialog;
    const QImage picture = Picture(form, "section-labels.png", dialog);
    // The test does not call FormShow itself; creating and showing the dialog must have filled the
    // list.
    EXPECT_EQ(form.PresetListBox.size(), 2u);
    const auto labels = dialog->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_GT(DarkPixels(picture, *dialog, *labels.front()), 10); // "Preset"
    // Both columns of the grid are whole in its view.
    auto* grid = dialog->findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    // The viewport is what remains of the table after its frame and scroll bars, so a scroll bar
    // that covered part of the labels column would fail here.
    EXPECT_GE(grid->viewport()->width(), grid->columnWidth(0) + 297);
    EXPECT_LE(grid->columnViewportPosition(1) + grid->columnWidth(1), grid->viewport()->width());
    EXPECT_GE(grid->columnWidth(1), 297);
}

class ColorDialogTest : public SettingsFormsTest {
protected:
    // A record in its starting state: the library's item names and default colours. The dialog
    // writes into the record it is given, so tests keep it in a local that outlives the dialog and
    // read the results from there.
    calyra::ColorDialogRecord Record() const {
        calyra::ColorDialogRecord record;
        for (const char* name : ClyColorItemNames()) {
            record.ItemNames.emplace_back(name);
        }
        std::copy(ClyDefaultColors().begin(), ClyDefaultColors().end(), record.Colors.begin());
        return record;
    }
    // Stores a scheme whose colours are all the same, so one colour read back tells which scheme
    // it came from. The count is set first, so that the loop fills places the scheme already has.
    static void SaveScheme(const std::string& name, int count, OWL::TColor color) {
        ClyColorScheme scheme;
        scheme.SetName(name);
        scheme.SetCount(count);
        for (int i = 0; i < count; ++i) {
            scheme.Color(i) = color;
        }
        scheme.Save();
    }
};

// Item 0 is selected once the window is set up, and its default is pure red. Edits, scroll bars
// and the grayscale box then all act on the record at once, without waiting for OK.
TEST_F(ColorDialogTest, NumbersScrollBarsAndGrayscaleEditTheSelectedColour) {
    auto record = Record();
    calyra::TColorDialog dialog(record);
    dialog.SetupWindow();
    EXPECT_EQ(dialog.Edits[0], "255");
    // 300 is above the range of a colour part and is cut to 255, in the box as well as in the
    // colour.
    dialog.ColorEdited(calyra::TColorDialog::Green, "300");
    EXPECT_EQ(dialog.Edits[1], "255");
    EXPECT_EQ(record.Colors[0], OWL::TColor(255, 255, 0));
    EXPECT_TRUE(dialog.ApplyEnabled);

    record.Colors[2] = OWL::TColor(0, 0, 255);
    // Converts the other colours too, not just the selected one. The results fit weights of 30, 59
    // and 11 percent with the fraction dropped: (255, 255, 0) gives 76.5 + 150.45 = 226.95, so
    // 226.
    dialog.GrayscaleClicked(true);
    EXPECT_EQ(record.Colors[0], OWL::TColor(226, 226, 226));
    EXPECT_EQ(record.Colors[2], OWL::TColor(28, 28, 28));
    dialog.ItemSelected(4); // (176, 0, 0) became (52, 52, 52)
    EXPECT_EQ(record.Colors[4], OWL::TColor(52, 52, 52));
    // While grayscale is on the three parts move together, so scrolling green to 90 sets red and
    // blue as well.
    dialog.ColorScrolled(calyra::TColorDialog::Green, 90);
    EXPECT_EQ(record.Colors[4], OWL::TColor(90, 90, 90));
    EXPECT_EQ(dialog.Edits[0], "90");
    // Switching grayscale off does not bring the old colours back; it just frees the parts again.
    // Red goes to 10 and the other two stay at 90.
    dialog.GrayscaleClicked(false);
    dialog.ColorScrolled(calyra::TColorDialog::Red, 10);
    EXPECT_EQ(record.Colors[4], OWL::TColor(10, 90, 90));

    dialog.CmDefault();
    EXPECT_EQ(record.Colors[4], ClyDefaultColors()[4]);
    EXPECT_EQ(dialog.SwatchColor, ClyDefaultColors()[4]);
}

TEST_F(ColorDialogTest, GrayscaleOfPureColours) {
    auto record = Record();
    record.Colors[0] = OWL::TColor(255, 0, 0);
    record.Colors[1] = OWL::TColor(0, 0, 255);
    calyra::TColorDialog dialog(record);
    // Works on the record without SetupWindow having run. Pure red gives 76.5, stored as 76, and
    // pure blue 28.05, stored as 28.
    dialog.GrayscaleClicked(true);
    EXPECT_EQ(record.Colors[0], OWL::TColor(76, 76, 76));
    EXPECT_EQ(record.Colors[1], OWL::TColor(28, 28, 28));
}

TEST_F(ColorDialogTest, SchemesAreListedChosenCreatedAppliedAndDeleted) {
    {
        auto record = Record();
        calyra::TColorDialog missingKey(record);
        EXPECT_TRUE(record.SchemeNames.empty()); // no ColorSchemes key: nothing to list
        ClyColorScheme::WriteCurrentName("");    // the key, without schemes
        // The list is filled by the constructor. Once the key exists but holds no schemes, a
        // single "Default" is offered and selected.
        calyra::TColorDialog none(record);
        EXPECT_EQ(record.SchemeNames, std::vector<std::string>{"Default"});
        EXPECT_EQ(record.SchemeSelection, 0);
    }
    SaveScheme("Classic", 27, OWL::TColor(1, 1, 1));
    // Ten colours, fewer than the dialog edits. Index 9 is the last one the scheme supplies, and
    // index 10, the first beyond it, must show the default.
    SaveScheme("ten", 10, OWL::TColor(9, 9, 9));
    auto record = Record();
    // The name in the record decides which entry starts out selected; it has to be set before the
    // dialog is built.
    record.SchemeName = "Classic";
    calyra::TColorDialog dialog(record);
    EXPECT_EQ(record.SchemeNames, (std::vector<std::string>{"Classic", "ten"}));
    EXPECT_EQ(record.SchemeSelection, 0);
    dialog.SetupWindow();
    dialog.SchemeSelected(1);
    EXPECT_EQ(record.Colors[9], OWL::TColor(9, 9, 9));
    EXPECT_EQ(record.Colors[10], ClyDefaultColors()[10]);

    // Stands in for the name prompt. Returning true means the user confirmed the name.
    dialog.AskSchemeName = [](std::string& name) {
        name = "Cl";
        return true;
    };
    dialog.CmNewScheme();
    EXPECT_EQ(record.SchemeNames.size(), 2u); // "Classic" begins with it
    EXPECT_EQ(dialog.WorkingScheme.GetName(), "Cl");
    // Saves the working colours under the new name. They came from a scheme of ten, yet 27 are
    // written, because the rest had been filled from the defaults.
    dialog.CmApply();
    EXPECT_EQ(ClyColorScheme("Cl").GetCount(), 27);
    EXPECT_EQ(ClyColorScheme("Cl").Color(9), OWL::TColor(9, 9, 9));

    win::MessageBoxRecorder boxes;
    // The deletion asks first, so the answer has to be queued before the command runs.
    boxes.QueueAnswer(IDYES);
    // The working scheme is still "Cl" from the step above, so selection and scheme are both set
    // by hand to point at "ten".
    record.SchemeSelection = 1;
    dialog.WorkingScheme = ClyColorScheme("ten");
    dialog.CmDeleteScheme();
    EXPECT_EQ(boxes.Boxes()[0].text, "Delete the current color scheme?");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Confirm");
    // Reading a scheme that is no longer stored gives a count of 0.
    EXPECT_EQ(ClyColorScheme("ten").GetCount(), 0);
    EXPECT_EQ(record.SchemeNames, std::vector<std::string>{"Classic"});
}

TEST_F(ColorDialogTest, OkWarnsWhenAColourVanishesInTheBackground) {
    struct Case {
        int item;
        bool warns;
    };
    // Both cases paint one item black. Item 6 brings the warning and item 23 does not, so the
    // check must not treat the items alike.
    for (const Case c : {Case{6, true}, Case{23, false}}) {
        auto record = Record();
        record.Colors[static_cast<std::size_t>(c.item)] = OWL::TColor(0, 0, 0);
        calyra::TColorDialog dialog(record);
        win::MessageBoxRecorder boxes;
        // With No as the answer, CanClose must return false and keep the dialog open. In the case
        // without a warning the answer stays unused.
        boxes.QueueAnswer(IDNO);
        EXPECT_EQ(dialog.CanClose(), !c.warns);
        ASSERT_EQ(boxes.Count(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(boxes.Boxes()[0].caption, "Color Warning");
            EXPECT_EQ(boxes.Boxes()[0].text,
                      "One or more colors is set to the background color and will not "
                      "display. \nDo you want to save these colors anyway?");
        }
    }
}

// One edited colour has to arrive in three places: the application's own table, the drawing
// library, and the stored scheme "Classic", which is the one in use here although the test does
// not choose it.
TEST_F(ColorDialogTest, OkHandsTheColoursAndSchemeToTheProgram) {
    auto app = MakeApp();
    FormDriver driver([](calyra::TSettingsForm& form) {
        auto& dialog = dynamic_cast<calyra::TColorDialog&>(form);
        dialog.SetupWindow();
        dialog.ItemSelected(5);
        dialog.ColorEdited(calyra::TColorDialog::Red, "12");
        return dialog.CanClose() ? IDOK : IDCANCEL;
    });
    app->RunColorDialog();
    EXPECT_EQ(app->Colors[5].Red(), 12);
    // GetColors writes through a bare pointer, so the array is sized with the library's own colour
    // count.
    std::array<OWL::TColor, kGraphColorCount> library{};
    GetColors(library.data());
    EXPECT_EQ(library[5], app->Colors[5]);
    EXPECT_EQ(ClyColorScheme("Classic").Color(5), app->Colors[5]);
}

TEST_F(ColorDialogTest, ColourDialogPictureShowsTheSwatchFramedInBlack) {
    auto record = Record();
    calyra::TColorDialog dialog(record);
    std::unique_ptr<QDialog> window;
    const QImage picture = Picture(dialog, "color-dialog.png", window);
    auto* swatch = window->findChild<QWidget*>("ColorSwatch");
    ASSERT_NE(swatch, nullptr);
    const QPoint corner = swatch->mapTo(window.get(), QPoint(0, 0));
    const qreal ratio = picture.devicePixelRatio();
    // Widget positions are logical and the picture is in device pixels, so points are scaled by
    // the ratio. The middle of the swatch shows the colour, its top left corner the frame.
    const QPoint inside = (corner + QPoint(swatch->width() / 2, swatch->height() / 2)) * ratio;
    EXPECT_EQ(QColor(picture.pixel(inside)), QColor(255, 0, 0)); // item 0, "Ant./Post."
    EXPECT_EQ(QColor(picture.pixel(corner * ratio)), QColor(0, 0, 0));
    // The scroll bars are found by object names that are numbers written as text.
    auto* red = window->findChild<QScrollBar*>("2105");
    auto* green = window->findChild<QScrollBar*>("2106");
    ASSERT_TRUE(red && green);
    EXPECT_EQ(red->value(), 255);
    EXPECT_EQ(green->value(), 0);
}

} // namespace

namespace {

// Text with characters code page 1252 has no byte for: stored, it would
// come back as "?? ??".
const QString kOutsideCp1252 = QString::fromUtf8("\u03A9\u03BC \u65E5\u672C");

QPushButton* ButtonOf(QDialog& dialog, const QString& caption) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        // The caption must match in full, including the ampersand that marks a shortcut key, as in
        // "&Add->".
        if (button->text() == caption) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

// Each settings form that takes typed text refuses text the program would
// narrow to '?': the user is told with the one message, the text stays in
// its box as typed, the dialog stays open and the form takes nothing.
TEST_F(SettingsFormsTest, TextOutsideCodePage1252IsRefusedWhereItWasTyped) {
    // These two are shared by the cases that use them, so a refused form that wrote to the presets
    // would still be noticed after the loop.
    std::vector<calyra::TSectionPreset> presets = {{"Opening", false, {"first"}, false}};
    calyra::TCommentTransfer transfer{{"clicking"}, 0, "pain"};
    // The box a case types into.
    using Box = std::function<void(QDialog&, const QString* put, QString& text)>;
    // One function both types and reads: with a text in put it fills the box first, with nullptr
    // it leaves the box alone. Either way it reports what the box now holds.
    const Box line = [](QDialog& dialog, const QString* put, QString& text) {
        auto* edit = dialog.findChild<QLineEdit*>();
        if (put) {
            edit->setText(*put);
        }
        text = edit->text();
    };
    const Box sectionCell = [](QDialog& dialog, const QString* put, QString& text) {
        // Row 0 is the blank heading row, so (1, 1) is the label cell of "Section 1".
        QTableWidgetItem* cell = dialog.findChild<QTableWidget*>()->item(1, 1);
        if (put) {
            cell->setText(*put);
        }
        text = cell->text();
    };
    struct Case {
        const char* name;
        // A factory rather than a form, so each case starts with a fresh one.
        std::function<std::unique_ptr<calyra::TSettingsForm>()> make;
        Box box;
        const char* button;
    };
    const auto comment = [&] { return std::make_unique<calyra::TCommentDialog>(nullptr, transfer, false); };
    const auto list = [] { return std::make_unique<calyra::TEditCommentsForm>("", false); };
    const Case cases[] = {
        {"trace comment, OK", comment, line, "OK"},
        {"trace comment, Add", comment, line, "&Add->"},
        {"comment list, Add", list, line, "Add"},
        {"comment list, OK", list, line, "OK"},
        {"section label, OK", [&] { return std::make_unique<calyra::TSectionForm>(presets); }, sectionCell,
         "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<calyra::TSettingsForm> form = c.make();
        std::unique_ptr<QDialog> dialog = form->CreateDialog();
        // The dialog is not shown in this test, so visibility says nothing here. Counting the
        // accepted signal tells whether the button closed it with OK.
        int accepted = 0;
        QObject::connect(dialog.get(), &QDialog::accepted, [&accepted] { ++accepted; });
        QString shown;
        c.box(*dialog, &kOutsideCp1252, shown);
        // Checked before the click, so that the same check afterwards is about the refusal and not
        // about what the widget can hold.
        EXPECT_EQ(shown, kOutsideCp1252) << "the box shows what was typed";
        win::MessageBoxRecorder boxes;
        QPushButton* button = ButtonOf(*dialog, QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(accepted, 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, win::OutsideCp1252Message);
        c.box(*dialog, nullptr, shown);
        EXPECT_EQ(shown, kOutsideCp1252) << "kept for the user to mend";
        // The cast gives null for the other forms, which have no such list. The editor started
        // with an empty one, so an entry here would mean the refused text got in.
        if (auto* editor = dynamic_cast<calyra::TEditCommentsForm*>(form.get())) {
            EXPECT_TRUE(editor->Items.empty());
        }
    }
    EXPECT_FALSE(presets[0].Modified);
    EXPECT_EQ(presets[0].Labels, std::vector<std::string>{"first"});

    // Mended, the same box is taken.
    calyra::TCommentDialog mended(nullptr, transfer, false);
    std::unique_ptr<QDialog> dialog = mended.CreateDialog();
    dialog->findChild<QLineEdit*>()->setText(QString::fromUtf8("Zo\u00EB \u20AC5"));
    int accepted = 0;
    QObject::connect(dialog.get(), &QDialog::accepted, [&accepted] { ++accepted; });
    ButtonOf(*dialog, QStringLiteral("OK"))->click();
    EXPECT_EQ(accepted, 1);
    // In code page 1252 the accented e is byte EB and the euro sign is byte 80. The literal is
    // split because \x would otherwise swallow the 5 as another hex digit.
    EXPECT_EQ(transfer.Text, "Zo\xEB \x80" "5");
}

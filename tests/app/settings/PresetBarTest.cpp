// The preset bar and the preset commands: the bar's buttons and their
// flowing layout (probed in a picture of the bar), clicks and hints, the
// "&Presets" menu entries, and creating, deleting, restoring and choosing
// presets.

#include "app/settings/PresetBar.h"
#include "app/settings/Preset.h"
#include "app/settings/PresetEditor.h"
#include "app/settings/PresetPages.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ClyButton.h"
#include "app/shell/ListDialogs.h"
#include "platform/owl/Controls.h"
#include "platform/owl/DecoratedFrame.h"
#include "platform/owl/Harbor.h"
#include "platform/owl/Menu.h"
#include "platform/owl/StatusBar.h"
#include "platform/win/MessageBox.h"
#include "tests/app/settings/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using settingstest::SettingsWorld;

// SetUp registers the menu resource under this id and the frame's menu descriptor loads it by the
// same id, so the two uses must agree.
constexpr UINT kRecordMenu = 53;

// A window that records the presets chosen with 0x8002.
class ChoiceTarget : public OWL::TWindow {
public:
    // The null parent makes this a window of its own beside the main window. A preset recorded
    // here therefore came through the target pointer given to the bar, not through the frame.
    ChoiceTarget() : OWL::TWindow(nullptr) {}
    static const OWL::TResponseTable<ChoiceTarget> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    // The message carries the preset's address as an integer in its second parameter, and the cast
    // turns it back into a pointer. Nothing is owned here, so a test must keep the preset alive as
    // long as it reads Chosen.
    LRESULT EvChosen(WPARAM id, LPARAM preset) {
        Chosen.emplace_back(static_cast<int>(id), reinterpret_cast<TPreset*>(preset));
        return 0;
    }
    // One (id, preset) pair per message received, in order of arrival, so the size tells how many
    // posts got through.
    std::vector<std::pair<int, TPreset*>> Chosen;
};
// Naming the base table keeps TWindow's own handlers reachable for the messages that this class
// does not take itself.
const OWL::TResponseTable<ChoiceTarget> ChoiceTarget::ResponseTable{
    {&OWL::TWindow::ResponseTable},
    {OWL::OnMessage(calyra::kMsgPresetChosen, &ChoiceTarget::EvChosen)}};

// The main window, recording the presets chosen with 0x8002.
class RecordingFrame : public OWL::TDecoratedMDIFrame {
public:
    // Menu resource id 0 means that the frame starts without a menu; SetUp hands it one through
    // SetMenuDescr.
    explicit RecordingFrame(OWL::TModule* module)
        : OWL::TDecoratedMDIFrame("Calyra", 0, nullptr, true, module) {}
    static const OWL::TResponseTable<RecordingFrame> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    LRESULT EvChosen(WPARAM id, LPARAM preset) {
        Chosen.emplace_back(static_cast<int>(id), reinterpret_cast<TPreset*>(preset));
        return 0;
    }
    std::vector<std::pair<int, TPreset*>> Chosen;
};
const OWL::TResponseTable<RecordingFrame> RecordingFrame::ResponseTable{
    {&OWL::TDecoratedMDIFrame::ResponseTable},
    {OWL::OnMessage(calyra::kMsgPresetChosen, &RecordingFrame::EvChosen)}};

// Builds a preset that records channels 4 and 7 and nothing else. The groups are derived after
// both channels are set, and the description is updated last, when everything it may draw on is in
// place. The click test expects that description in the status bar. Enabling matters too: a
// disabled preset is not posted when its menu entry is chosen.
std::shared_ptr<TPreset> EMGPreset(int id, const std::string& name) {
    auto preset = std::make_shared<TPreset>(id, name.c_str());
    preset->SetChannel(0, ChannelRecord(4, 0, 1, "TA-R"));
    preset->SetChannel(1, ChannelRecord(7, 0, 1, "TA-L"));
    preset->DeriveChannelGroups();
    preset->SetEnabled(true);
    preset->UpdateDescription();
    return preset;
}

// Gives each test an application in record mode, with a real frame, menu and status bar and an
// empty preset list. Tests fill the list with SetPresets, run a command on App, and then read the
// result from the bar, the menu or the status line.
class PresetBarTest : public SettingsWorld {
protected:
    void SetUp() override {
        SettingsWorld::SetUp();
        App = MakeApp();
        using win::MenuItemTemplate;
        // The preset popup sits at position 1, where PresetMenu looks for it, and has four fixed
        // items. Entries added for presets therefore begin at index 4, an offset that several
        // tests count on.
        App->GetResources().AddMenu(
            kRecordMenu,
            {{MenuItemTemplate::Popup("&File", {MenuItemTemplate::Item("E&xit", 24310)}),
              MenuItemTemplate::Popup("&Presets",
                                      {MenuItemTemplate::Item("&Create...", 101),
                                       MenuItemTemplate::Item("&Edit...", 113),
                                       MenuItemTemplate::Item("&Delete...", 102),
                                       MenuItemTemplate::Item("Change &Order...", 136)})}});
        Frame = new RecordingFrame(App.get());
        // The first two counts put one popup in the file group and one in the edit group, matching
        // the two popups registered above. The resource must already be registered at this point,
        // since the descriptor loads it from App.
        Frame->SetMenuDescr(OWL::TMenuDescr(kRecordMenu, 1, 1, 0, 0, 0, 0, App.get()));
        Status = new OWL::TStatusBar(Frame);
        Frame->Insert(*Status, OWL::TDecoratedMDIFrame::Bottom);
        // SetMainWindow returns the window it replaces and leaves its deletion to the caller. If
        // there was none, deleting null does nothing.
        delete App->SetMainWindow(Frame);
        Frame->Attr.W = 420;
        Frame->Attr.H = 300;
        ASSERT_TRUE(Frame->Create());
        App->Harbor = std::make_unique<OWL::THarbor>(*Frame);
        // Mode 1 is the record mode. In mode 2, as the tests below check, neither the bar is built
        // nor a chosen preset posted.
        App->Mode = 1;
        App->PresetList = std::make_unique<std::vector<std::shared_ptr<TPreset>>>();
    }
    void TearDown() override {
        // The application was made after the base fixture was set up, so it is taken down before
        // it. Frame and Status must not be used after this line.
        App.reset();
        SettingsWorld::TearDown();
    }
    // Replaces both lists with enabled presets numbered from 1. PresetList owns them, while
    // OrderedPresets holds plain pointers to the same objects, which is why the two are cleared
    // and filled together. SetPresets(3) gives the ids 151, 152 and 153 and the names "Preset 1"
    // to "Preset 3".
    void SetPresets(int count) {
        App->PresetList->clear();
        App->OrderedPresets.clear();
        for (int n = 1; n <= count; ++n) {
            App->PresetList->push_back(EMGPreset(150 + n, "Preset " + std::to_string(n)));
            App->OrderedPresets.push_back(App->PresetList->back().get());
        }
    }
    // Positions count from zero, so 1 is the second popup, "&Presets". The handle is fetched on
    // every call and so reflects the menu as it is at that moment.
    HMENU PresetMenu() const { return ::GetSubMenu(Frame->GetMenuDescr()->GetHandle(), 1); }
    // Returns the text of every entry in menu order, the four fixed commands included and the
    // ampersands kept. Indices in the result are therefore positions in the popup.
    std::vector<std::string> MenuTexts() const {
        std::vector<std::string> texts;
        OWL::TMenu menu(PresetMenu());
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            char text[64] = {};
            menu.GetMenuString(static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            texts.emplace_back(text);
        }
        return texts;
    }
    std::string StatusHint() const {
        auto* message = dynamic_cast<OWL::TTextGadget*>(Status->GadgetWithId(OWL::IDG_MESSAGE));
        return message ? message->GetText() : "<none>";
    }

    win::MessageBoxRecorder Boxes;
    // Declared after the recorder, so the application would be destroyed first even if TearDown
    // did not reset it.
    std::unique_ptr<CALYRAApp> App;
    // A plain pointer: the frame is handed to App as its main window and is not deleted by the
    // fixture.
    RecordingFrame* Frame = nullptr;
    OWL::TStatusBar* Status = nullptr;
};

TEST_F(PresetBarTest, MenuEntriesAreNumberedAndTheBarHoldsThirtyButtons) {
    SetPresets(12);
    App->CreatePresetBar(Frame);
    const std::vector<std::string> texts = MenuTexts();
    // Four fixed commands plus twelve presets make 16 entries, so preset n stands at index n + 3.
    ASSERT_EQ(texts.size(), 16u);
    EXPECT_EQ(texts[4], "&1 Preset 1");
    EXPECT_EQ(texts[12], "&9 Preset 9");
    // The tenth preset takes the digit 0 as its shortcut. From the eleventh on no digit is left,
    // and the bare name is shown.
    EXPECT_EQ(texts[13], "&0 Preset 10");
    EXPECT_EQ(texts[14], "Preset 11");
    EXPECT_EQ(texts[15], "Preset 12");
    ASSERT_NE(App->PresetBar, nullptr);
    EXPECT_EQ(App->PresetBar->GetButtons().size(), 12u);

    // Rebuilding replaces the entries rather than adding to them.
    SetPresets(31);
    // Shortens the order but keeps all 31 presets in the list, so the next build covers twelve.
    // The order is then filled up to 31 and built again, which makes two rebuilds of different
    // sizes.
    App->OrderedPresets.resize(12);
    App->CreatePresetBar(Frame);
    App->OrderedPresets.clear();
    for (const auto& preset : *App->PresetList) {
        App->OrderedPresets.push_back(preset.get());
    }
    App->CreatePresetBar(Frame);
    // The bar stops at 30 buttons while the menu takes all 31 presets. Had the earlier builds left
    // their entries behind, the menu would hold more than 4 + 31.
    EXPECT_EQ(App->PresetBar->GetButtons().size(), 30u);
    EXPECT_EQ(MenuTexts().size(), 4u + 31u);

    // Outside the record mode nothing is built.
    TPresetBar* bar = App->PresetBar;
    App->Mode = 2;
    App->CreatePresetBar(Frame);
    EXPECT_EQ(App->PresetBar, bar);
}

TEST_F(PresetBarTest, ButtonsFlowIntoASecondRowWhenTheBarIsNarrow) {
    SetPresets(5);
    App->CreatePresetBar(Frame);
    Frame->GetWidget()->show();
    // The widget is shown and its pending events handled before anything is measured, so that the
    // layout and the picture belong to the same settled state.
    QApplication::processEvents();
    TPresetBar& bar = *App->PresetBar;
    QWidget* widget = bar.GetWidget();
    const QImage picture = widget->grab().toImage();
    picture.save(QString::fromStdString(OutputFolder() + "/preset-bar.png"));

    std::vector<OWL::TRect> places;
    for (TPresetButton* button : bar.GetButtons()) {
        const OWL::TRect b = button->GetBounds();
        // Maps the button's corner into the bar's own coordinates, which are also those of the
        // picture. The bounds supply just the width and height.
        const QPoint origin = button->GetButton().GetWidget()->mapTo(widget, QPoint(0, 0));
        places.emplace_back(origin.x(), origin.y(), origin.x() + b.Width(),
                            origin.y() + b.Height());
    }
    ASSERT_EQ(places.size(), 5u);
    // The buttons are sized to their bold captions, 1.25 times the text height.
    EXPECT_GT(places[0].Height(), 20);
    EXPECT_GT(places[0].Width(), 60);
    // Left to right, then a new row under the first once the width is used up.
    int rows = 1;
    // A button that starts further left than its predecessor must have begun a new row. Its top
    // then has to meet the previous row's bottom exactly, and its left edge has to line up with
    // the first button. Otherwise it must share its predecessor's top.
    for (std::size_t i = 1; i < places.size(); ++i) {
        if (places[i].left < places[i - 1].left) {
            ++rows;
            EXPECT_EQ(places[i].top, places[i - 1].bottom) << i;
            EXPECT_EQ(places[i].left, places[0].left) << i;
        } else {
            EXPECT_EQ(places[i].top, places[i - 1].top) << i;
        }
        EXPECT_LE(places[i].right, widget->width()) << i;
    }
    EXPECT_GE(rows, 2);
    // The bar has to grow with its rows; a bar of one row's height would cut off the last buttons.
    EXPECT_GE(widget->height(), places.back().bottom);

    // Each button shows its dark caption; the bar right of the last button is empty.
    const auto darkPixels = [&picture](const OWL::TRect& r) {
        // Counts pixels with a lightness below 80 on Qt's scale of 0 to 255. The loops clamp the
        // rectangle to the picture, so one that reaches past its edge is counted in part and never
        // read outside.
        int dark = 0;
        for (int y = std::max(0, r.top); y < std::min(picture.height(), r.bottom); ++y) {
            for (int x = std::max(0, r.left); x < std::min(picture.width(), r.right); ++x) {
                dark += QColor(picture.pixel(x, y)).lightness() < 80 ? 1 : 0;
            }
        }
        return dark;
    };
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Moving in four pixels on each side leaves out the button's border, so that the dark
        // pixels counted belong to its face.
        const OWL::TRect inner(places[i].left + 4, places[i].top + 4, places[i].right - 4,
                               places[i].bottom - 4);
        EXPECT_GT(darkPixels(inner), 20) << i;
    }
    const OWL::TRect emptyArea(places.back().right + 4, places.back().top + 2, widget->width() - 2,
                               places.back().bottom - 2);
    // If the last button ends close to the right edge there is nothing to probe. With the margins
    // of 4 and 2 taken off, the check runs when more than 10 pixels remain beside it.
    if (emptyArea.Width() > 4) {
        EXPECT_EQ(darkPixels(emptyArea), 0);
    }
}

TEST_F(PresetBarTest, AClickPostsThePresetToTheTargetAndPointingShowsItsDescription) {
    auto preset = EMGPreset(153, "Rest");
    // The target has to be created as a window before it can receive a posted message.
    ChoiceTarget target;
    ASSERT_TRUE(target.Create());
    auto* bar = new TPresetBar(Frame, &target, 20);
    // The button carries the preset's id, 153, since the bar finds the preset to post by the id it
    // is sent.
    auto* button = new TClyButton(bar, 153, "Rest", 0, 0, 100, 20);
    bar->AddButton(new TPresetButton(*button, preset.get()));
    // Adding null must leave the bar working: the click, the search for id 999 and the pointing
    // below all run after it.
    bar->AddButton(nullptr);
    Frame->Insert(*bar, OWL::TDecoratedMDIFrame::Top);
    Frame->GetWidget()->show();
    QApplication::processEvents();

    QTest::mouseClick(button->GetWidget(), Qt::LeftButton);
    // The button posts to the bar, the bar to the target.
    QApplication::processEvents();
    // The second post comes into being while the first is being handled, so there is one round of
    // events for each hop.
    QApplication::processEvents();
    ASSERT_EQ(target.Chosen.size(), 1u);
    EXPECT_EQ(target.Chosen[0].first, 153);
    EXPECT_EQ(target.Chosen[0].second, preset.get());

    // An id that no button holds posts nothing.
    bar->SendMessage(calyra::kMsgPresetChosen, 999, 0);
    // SendMessage runs the bar's handler at once, but a post to the target would still be waiting.
    // Without this round the unchanged count would prove nothing.
    QApplication::processEvents();
    EXPECT_EQ(target.Chosen.size(), 1u);

    bar->GetButtons()[0]->MouseEnter(0, OWL::TPoint(1, 1));
    EXPECT_EQ(StatusHint(), "EMG Sweep at 1000 Hertz");
    // Leaving the button does not clear the hint; the description stays in the status bar.
    bar->GetButtons()[0]->MouseLeave(0, OWL::TPoint(1, 1));
    EXPECT_EQ(StatusHint(), "EMG Sweep at 1000 Hertz");
}

TEST_F(PresetBarTest, SelectingAPresetEntryPostsItToTheMainWindowInRecordModeOnly) {
    SetPresets(2);
    App->CmSelectPreset(152);
    App->Mode = 2;
    App->CmSelectPreset(151);
    App->Mode = 1;
    App->OrderedPresets[0]->SetEnabled(false);
    App->CmSelectPreset(151);
    App->CmSelectPreset(170);
    QApplication::processEvents();
    // Of the four calls just the first gets through: 152 is enabled and the mode is 1. The second
    // comes in mode 2, the third names a disabled preset, and no preset has the id 170.
    ASSERT_EQ(Frame->Chosen.size(), 1u);
    EXPECT_EQ(Frame->Chosen[0].first, 152);
    EXPECT_EQ(Frame->Chosen[0].second, App->OrderedPresets[1]);
}

TEST_F(PresetBarTest, CreatingAPresetSavesItAndRebuildsTheBar) {
    SetPresets(1);
    // Storing the list and reading it back puts memory and settings in the same state before the
    // new preset is added.
    App->SavePresets(0);
    App->LoadPresets();
    App->CreatePresetBar(Frame);
    // The driver stands in for the user while the dialog is open. SetDialogDriver returns the one
    // it replaces, which must be put back afterwards because this lambda would otherwise run for
    // later dialogs.
    const auto previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        auto& sheet = dynamic_cast<TPresetEditor&>(dialog);
        sheet.GetGeneralPage().NameEdit->SetText("Swallowing");
        sheet.GetGeneralPage().LengthEdit->SetText("5");
        EXPECT_STREQ(sheet.GetGeneralPage().LengthEdit->GetText().c_str(), "5");
        ASSERT_TRUE(sheet.SelectPage(2));
        sheet.GetEMGPage().PairBoxes[1]->Click();
        sheet.PressButton(OWL::PSBTN_OK);
    });
    App->CmNewPreset();
    OWL::SetDialogDriver(previous);
    ASSERT_EQ(App->PresetList->size(), 2u);
    EXPECT_EQ(App->PresetList->at(1)->GetName(), "Swallowing");
    // The existing preset has id 151, so the new one gets the next number.
    EXPECT_EQ(App->PresetList->at(1)->GetId(), 152);
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, App->SettingsKey + "\\Preset2", "Name"), "Swallowing");
    // Pair box 1 stands for muscles 2 + 3. Muscle n is recorded on channel n + 3, so the first
    // stored channel is number 5.
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, App->SettingsKey + "\\Preset2", "Channel0"), "5,1,MM-R");
    std::vector<std::string> names;
    for (TPresetButton* button : App->PresetBar->GetButtons()) {
        names.emplace_back(button->GetButton().GetCaption());
        EXPECT_EQ(button->GetPreset()->GetName(), button->GetButton().GetCaption());
    }
    // PresetList holds two presets, yet the bar shows four: the T-Scan and MatScan entries follow
    // the listed ones.
    EXPECT_EQ(names, (std::vector<std::string>{"Preset 1", "Swallowing", "T-Scan", "MatScan"}));
}

TEST_F(PresetBarTest, EditAndDeleteActOnTheOnlyPresetOrOnTheOneChosen) {
    // One preset: no chooser.
    SetPresets(1);
    int dialogs = 0;
    auto previous = OWL::SetDialogDriver([&dialogs](OWL::TDialog&) { ++dialogs; });
    App->CmDeletePreset();
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(App->PresetList->empty());
    // The order may be empty or may hold other presets after the deletion; what counts is that it
    // no longer begins with the deleted 151.
    EXPECT_TRUE(App->OrderedPresets.empty() || App->OrderedPresets.front()->GetId() != 151);

    // Several: the chooser lists the enabled presets and deletes the one taken.
    SetPresets(4);
    App->OrderedPresets.back()->SetEnabled(false);
    std::vector<std::string> listed;
    previous = OWL::SetDialogDriver([&listed](OWL::TDialog& dialog) {
        auto& chooser = dynamic_cast<TChoiceDialog&>(dialog);
        EXPECT_STREQ(chooser.GetCaption(), "Delete a recording Preset.");
        for (int i = 0; i < chooser.List->GetCount(); ++i) {
            listed.push_back(chooser.List->GetString(i));
        }
        // Index 1 is "Preset 2", the name missing from the list that is left.
        chooser.List->SetSelIndex(1);
        chooser.CloseWindow(IDOK);
    });
    App->CmDeletePreset();
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(listed, (std::vector<std::string>{"Preset 1", "Preset 2", "Preset 3"}));
    std::vector<std::string> left;
    for (const auto& preset : *App->PresetList) {
        left.push_back(preset->GetName());
    }
    // The disabled preset is not stored, so the list read back lacks it too.
    EXPECT_EQ(left, (std::vector<std::string>{"Preset 1", "Preset 3"}));
}

TEST_F(PresetBarTest, TheChooserNeverMatchesANameOfSixteenCharactersOrCancel) {
    SetPresets(2);
    // This name has exactly 16 characters, one more than the editor's name field accepts, so it is
    // set on the preset directly.
    App->PresetList->at(1)->SetName("Sixteen letters!");
    // Builds a driver that selects one entry and closes the chooser with the given answer. Both
    // values are captured by copy, because the driver runs after this call has returned.
    const auto take = [](int index, int answer) {
        return [index, answer](OWL::TDialog& dialog) {
            auto& chooser = dynamic_cast<TChoiceDialog&>(dialog);
            chooser.List->SetSelIndex(index);
            chooser.CloseWindow(answer);
        };
    };
    auto previous = OWL::SetDialogDriver(take(1, IDOK));
    EXPECT_EQ(App->ChoosePreset("Edit a recording Preset."), nullptr);
    OWL::SetDialogDriver(take(0, IDCANCEL));
    EXPECT_EQ(App->ChoosePreset("Edit a recording Preset."), nullptr);
    // The same entry as in the cancelled run, now with OK, gives its preset. So the null before
    // came from the answer and not from the entry.
    OWL::SetDialogDriver(take(0, IDOK));
    EXPECT_EQ(App->ChoosePreset("Edit a recording Preset."), App->OrderedPresets[0]);
    OWL::SetDialogDriver(previous);
}

TEST_F(PresetBarTest, ChangingTheOrderStoresItAndRebuildsTheMenu) {
    SetPresets(3);
    App->SavePresets(0);
    App->LoadPresets();
    App->CreatePresetBar(Frame);
    // The last preset listed moves to the top.
    std::vector<std::string> listed;
    const auto moveLastToTop = [&listed](OWL::TDialog& dialog) {
        auto& order = dynamic_cast<TOrderDialog&>(dialog);
        EXPECT_STREQ(order.GetCaption(), "Change Preset Order");
        listed.clear();
        for (int i = 0; i < order.List->GetCount(); ++i) {
            listed.push_back(order.List->GetString(i));
        }
        // Selects the last entry and presses Up once for each place above it: in a list of five
        // that is four presses, from index 4 to index 0. The selection has to travel with the
        // entry for this to work.
        order.List->SetSelIndex(order.List->GetCount() - 1);
        for (int i = 1; i < order.List->GetCount(); ++i) {
            dynamic_cast<OWL::TButton*>(order.GetDlgItemWindow(TOrderDialog::kUpId))->Click();
        }
        order.CloseWindow(IDOK);
    };
    const auto orderedNames = [this] {
        std::vector<std::string> names;
        for (const TPreset* preset : App->OrderedPresets) {
            names.push_back(preset->GetName());
        }
        return names;
    };
    const auto lastOnTop = [](std::vector<std::string> names) {
        // Rotating through reverse iterators by one brings the last name to the front and keeps
        // the order of the rest: a, b, c becomes c, a, b. At least one name is needed. The list is
        // passed by value, so the caller's copy stays as it was.
        std::rotate(names.rbegin(), names.rbegin() + 1, names.rend());
        return names;
    };

    auto previous = OWL::SetDialogDriver(moveLastToTop);
    // 136 is the id of "Change Order..." in the menu resource. Going through RouteCommand checks
    // that the command reaches its handler, while the later demonstration run calls the handler
    // directly.
    EXPECT_TRUE(App->RouteCommand(136));
    OWL::SetDialogDriver(previous);
    ASSERT_EQ(listed.size(), App->OrderedPresets.size());
    const std::vector<std::string> stored = lastOnTop(listed);
    EXPECT_EQ(orderedNames(), stored);
    // The menu's entries follow the new order.
    const std::vector<std::string> menu = MenuTexts();
    ASSERT_GE(menu.size(), 6u);
    EXPECT_EQ(menu[4], "&1 " + stored[0]);
    EXPECT_EQ(menu[5], "&2 " + stored[1]);
    // Stored: a fresh read gives the same order.
    App->LoadPresets();
    EXPECT_EQ(orderedNames(), stored);

    // In the demonstration the new order lives in memory only.
    App->DemoMode = true;
    previous = OWL::SetDialogDriver(moveLastToTop);
    App->CmOrderPresets();
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(orderedNames(), lastOnTop(stored));
    App->DemoMode = false;
    // Reading the settings again brings back the first new order, which shows that the second one
    // was not stored.
    App->LoadPresets();
    EXPECT_EQ(orderedNames(), stored);
}

TEST_F(PresetBarTest, RestoringReadsTheFactoryListAfterAskingAndRebuildsTheBar) {
    WriteProgramFile("CALYRA.INI", "[Preset1]\nName=Factory\nChannel0=4,1,TA-R\n");
    SetPresets(2);
    App->CreatePresetBar(Frame);
    {
        win::MessageBoxRecorder boxes;
        boxes.QueueAnswer(IDNO);
        App->CmRestorePresets();
        // The inner block gives the refused attempt a recorder of its own, so that its box and its
        // answer do not mix with those of the accepted attempt below.
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Restore Default Presets");
        EXPECT_EQ(boxes.Boxes()[0].text,
                  "This will delete your current recording presets and replace them with "
                  "the defaults.\n Would you like to continue?");
        EXPECT_EQ(App->PresetList->size(), 2u);
    }
    win::MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDYES);
    App->CmRestorePresets();
    ASSERT_EQ(App->PresetList->size(), 1u);
    EXPECT_EQ(App->PresetList->front()->GetName(), "Factory");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, App->SettingsKey + "\\Preset1", "Name"), "Factory");
    // The bar shows the fresh presets only.
    for (TPresetButton* button : App->PresetBar->GetButtons()) {
        // Compares addresses without looking into the presets. A button left over from the old bar
        // might point at a preset that is gone, so its name could not be read.
        EXPECT_NE(
            std::find(App->OrderedPresets.begin(), App->OrderedPresets.end(), button->GetPreset()),
            App->OrderedPresets.end());
    }
}

} // namespace

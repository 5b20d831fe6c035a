// The print-template editor: each of its handlers by a table of user
// actions and the template and page they leave, the views it offers by
// template name, its picture of the page, its help topic, and the edit of
// a template from the settings store through the command's edit and back.

#include "app/reports/TemplateDialog.h"
#include "app/reports/PrintTemplateEditing.h"

#include "platform/help/Help.h"
#include "platform/owl/Module.h"
#include "platform/owl/Validators.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win/Registry.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"

#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using OWL::TPoint;

namespace {

// The module is built on the first call and then shared by the dialogs of these tests. Its
// callback registers the editor's dialog resource, which the dialogs look up by kResourceId.
OWL::TModule& EditorModule() {
    static OWL::TModule module(
        "PRINTING", [](win::ResourceModule& r) { TTemplateDialog::AddDialogResource(r); });
    return module;
}

std::filesystem::path OutputDir() {
    const auto dir = std::filesystem::path(CALYRA_TEST_OUTPUT_DIR) / "printing";
    // A folder that exists already is not an error here, so repeated runs overwrite the same
    // pictures.
    std::filesystem::create_directories(dir);
    return dir;
}

// Handling one event can post another, so a single pass could leave the page half updated. Three
// passes let such follow-up events run before a test looks at the result.
void Drain() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

using TRegionList = std::vector<std::tuple<std::string, int, int, int>>;

// The result keeps the template's own order and its row and column numbers as stored, so comparing
// two lists also checks the order of the regions.
TRegionList RegionsOf(const TPrintTemplate& tpl) {
    TRegionList regions;
    for (int i = 0; i < tpl.GetRegionCount(); ++i) {
        const TPrintRegion& r = tpl.GetRegion(i);
        regions.emplace_back(r.GetName(), r.GetPage(), r.GetRow(), r.GetColumn());
    }
    return regions;
}

// The orientation entries as the store writes them ("1P,2L,").
std::string OrientationsOf(const TPrintTemplate& tpl) {
    std::string text;
    for (const TPageOrientation& entry : tpl.GetPageOrientations()) {
        // Orientation 1 is portrait, and other values are shown as landscape: the entries {1, 1}
        // and {2, 2} give "1P,2L,".
        text += std::to_string(entry.Page) + (entry.Orientation == 1 ? "P," : "L,");
    }
    return text;
}

// Regions and orientations are added in the order given, which is the order RegionsOf and
// OrientationsOf report later.
TPrintTemplate MakeTemplate(const std::string& name, const TRegionList& regions,
                            const std::vector<std::pair<int, short>>& orientations) {
    TPrintTemplate tpl(name);
    for (const auto& [page, orientation] : orientations) {
        tpl.AddPageOrientation(TPageOrientation(page, orientation));
    }
    for (const auto& [view, page, row, column] : regions) {
        tpl.AddRegion(TPrintRegion(view, page, row, column));
    }
    return tpl;
}

// What a user does in the editor.
TPoint CellCentre(const TPageControl& page, int row, int column) {
    const OWL::TRect& r = page.GetPageRect();
    // Rows and columns count from 0 here but from 1 in a region, so a click on cell (0, 0) places
    // a view at row 1, column 1. Half a cell is added to stay clear of the grid lines: with cells
    // 40 wide, column 1 is hit at 60 from the page's left edge.
    return TPoint(r.left + column * page.GetCellWidth() + page.GetCellWidth() / 2,
                  r.top + row * page.GetCellHeight() + page.GetCellHeight() / 2);
}

void LeftClick(TTemplateDialog& d, int row, int column) {
    const TPoint p = CellCentre(*d.PageControl, row, column);
    // The editor acts when the button is released, so the release alone is sent. The position is
    // relative to the page control, as CellCentre computes it.
    d.PageControl->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Drain();
}

void RightClick(TTemplateDialog& d, int row, int column) {
    const TPoint p = CellCentre(*d.PageControl, row, column);
    d.PageControl->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Drain();
}

void SelectView(TTemplateDialog& d, int index) {
    d.ViewList->SetSelIndex(index);
    // Selecting by program does not notify the parent of a Windows list box, so the message that a
    // user's choice would cause is sent by hand. Without it the dialog would not hear of the new
    // selection.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(TTemplateDialog::kViewListId, LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(d.ViewList->GetHandle()));
}

// Setting the text stands for typing: the tests expect the page to follow at once, without leaving
// the field or pressing a key.
void Type(OWL::TEdit& edit, const char* text) {
    edit.SetText(text);
    Drain();
}

void Arrow(TTemplateDialog& d, QAbstractSlider::SliderAction action) {
    // The action goes through the scroll bar, as a click on its arrow would, so the bar's own
    // limits apply as well as the dialog's handling.
    qobject_cast<QScrollBar*>(d.PageArrows->GetWidget())->triggerAction(action);
    Drain();
}

// A step up in the scroll bar's value is the next page, and a step down the previous one.
const auto kNext = QAbstractSlider::SliderSingleStepAdd;
const auto kPrevious = QAbstractSlider::SliderSingleStepSub;

// One row of the table: the starting template, what the user does, and what must be left.
// Positions in regions count from 1 as in the template, while the keys of cells count from 0 as on
// the page control.
struct EditorCase {
    const char* name;
    TPrintTemplate start;
    std::function<void(TTemplateDialog&)> act;
    bool ok; // ends with OK (the pages are numbered again) or stays open
    TRegionList regions;
    std::string orientations;
    int page;                                         // the page shown at the end
    // Only the cells listed are compared, so an empty map checks none; a cell that must be free is
    // listed with an empty text.
    std::map<std::pair<int, int>, std::string> cells; // cells of the page shown
};

TEST(TemplateDialogTest, EachHandlerLeavesTheTemplateAndThePageAsTheUserMeant) {
    // The smallest useful start: one portrait page with a grid of one cell, which is filled.
    const TPrintTemplate emgOnePage = MakeTemplate("EMG", {{"EMG Sweep", 1, 1, 1}}, {{1, 1}});
    const std::vector<EditorCase> cases = {
        {"a click on a cell that holds a view replaces it",
         emgOnePage,
         [](TTemplateDialog& d) {
             // Entry 1 of the EMG list is "EMG Summary"; the dialog opens with entry 0 selected.
             SelectView(d, 1);
             LeftClick(d, 0, 0);
         },
         false,
         {{"EMG Summary", 1, 1, 1}},
         "1P,",
         1,
         {{{0, 0}, "EMG Summary"}}},
        {"a click on a free cell of a bigger grid places the selected view",
         emgOnePage,
         [](TTemplateDialog& d) {
             // The grid starts as one cell, so both edits must come before the click: cell (1, 1)
             // exists only once there are two rows and two columns.
             Type(*d.RowsEdit, "2");
             Type(*d.ColumnsEdit, "2");
             SelectView(d, 6);
             LeftClick(d, 1, 1);
         },
         false,
         {{"EMG Sweep", 1, 1, 1}, {"EMG Narrative", 1, 2, 2}},
         "1P,",
         1,
         {{{0, 0}, "EMG Sweep"}, {{1, 1}, "EMG Narrative"}}},
        {"a right click clears a cell; on a free cell it does nothing",
         MakeTemplate("EMG", {{"EMG Sweep", 1, 1, 1}, {"EMG Summary", 1, 2, 1}}, {{1, 1}}),
         [](TTemplateDialog& d) {
             RightClick(d, 1, 0);
             // The first click has emptied this cell, so the second one tests the free cell.
             RightClick(d, 1, 0);
         },
         false,
         {{"EMG Sweep", 1, 1, 1}},
         "1P,",
         1,
         {{{0, 0}, "EMG Sweep"}, {{1, 0}, ""}}},
        {"fewer columns remove the views of the last column; more show free cells",
         MakeTemplate("EMG",
                      {{"EMG Sweep", 1, 1, 1}, {"Zoomed View", 1, 1, 2}, {"EMG Summary", 1, 1, 3}},
                      {{1, 2}}),
         [](TTemplateDialog& d) {
             // Going down to two columns deletes "EMG Summary" from column 3 of the template
             // itself, so going back to three shows a free cell and does not bring the view back.
             Type(*d.ColumnsEdit, "2");
             Type(*d.ColumnsEdit, "3");
         },
         false,
         {{"EMG Sweep", 1, 1, 1}, {"Zoomed View", 1, 1, 2}},
         "1L,",
         1,
         {{{0, 0}, "EMG Sweep"}, {{0, 1}, "Zoomed View"}, {{0, 2}, ""}}},
        {"the arrow past the last page makes a new page, which OK drops while empty",
         emgOnePage,
         [](TTemplateDialog& d) {
             Arrow(d, kNext);
             EXPECT_EQ(d.GetCurrentPage(), 2);
             EXPECT_EQ(d.PageEdit->GetText(), "2");
             EXPECT_EQ(d.GetCurrentOrientation(), 1) << "the new page keeps the orientation shown";
             // Page 2 is still empty, so a further step does not open page 3. On OK the empty page
             // goes together with its orientation entry, which leaves "1P,".
             Arrow(d, kNext); // still the one new page
         },
         true,
         {{"EMG Sweep", 1, 1, 1}},
         "1P,",
         2,
         {{{0, 0}, ""}}},
        {"a view placed on the new page keeps it",
         emgOnePage,
         [](TTemplateDialog& d) {
             // The same new page as in the case before, but now it holds a region when OK comes,
             // so both the page and its orientation entry are kept.
             Arrow(d, kNext);
             SelectView(d, 1);
             LeftClick(d, 0, 0);
         },
         true,
         {{"EMG Sweep", 1, 1, 1}, {"EMG Summary", 2, 1, 1}},
         "1P,2P,",
         2,
         {{{0, 0}, "EMG Summary"}}},
        {"an emptied middle page closes up on OK",
         MakeTemplate(
             "EMG", {{"EMG Sweep", 1, 1, 1}, {"EMG Summary", 2, 1, 1}, {"EMG Narrative", 3, 1, 1}},
             {{1, 1}, {2, 2}, {3, 1}}),
         [](TTemplateDialog& d) {
             Type(*d.PageEdit, "2");
             EXPECT_EQ(d.GetCurrentOrientation(), 2);
             // This was the only view on page 2, so OK drops the page and page 3 becomes page 2.
             // It brings its own portrait entry along; the landscape entry of the dropped page
             // must not pass to it.
             RightClick(d, 0, 0);
         },
         true,
         {{"EMG Sweep", 1, 1, 1}, {"EMG Narrative", 2, 1, 1}},
         "1P,2P,",
         2,
         {}},
        {"typing 9 on a template of two pages shows the next new page",
         MakeTemplate("EMG", {{"EMG Sweep", 1, 1, 1}, {"EMG Summary", 2, 1, 1}}, {{1, 1}, {2, 2}}),
         [](TTemplateDialog& d) { Type(*d.PageEdit, "9"); },
         false,
         {{"EMG Sweep", 1, 1, 1}, {"EMG Summary", 2, 1, 1}},
         "1P,2L,3P,",
         3,
         {}},
        {"the arrow before the first page and a number out of range change nothing",
         emgOnePage,
         [](TTemplateDialog& d) {
             // Three attempts that must be ignored: a step below page 1, seven rows where four are
             // the most, and page 12 where nine is the last.
             Arrow(d, kPrevious);
             Type(*d.RowsEdit, "7");
             Type(*d.PageEdit, "12");
         },
         false,
         {{"EMG Sweep", 1, 1, 1}},
         "1P,",
         1,
         {{{0, 0}, "EMG Sweep"}}},
        {"the arrow stops at page 9, the last the editor keeps",
         MakeTemplate("EMG", {{"EMG Sweep", 1, 1, 1}, {"EMG Summary", 9, 1, 1}}, {{1, 1}, {9, 2}}),
         [](TTemplateDialog& d) {
             Type(*d.PageEdit, "9");
             // A template can have a gap in its pages, here from 1 to 9. Page 9 holds a view, so
             // only the upper limit keeps the arrow from opening a tenth page.
             Arrow(d, kNext);
         },
         false,
         {{"EMG Sweep", 1, 1, 1}, {"EMG Summary", 9, 1, 1}},
         "1P,9L,",
         9,
         {{{0, 0}, "EMG Summary"}}},
        {"landscape turns the page shown, and only that page",
         MakeTemplate("EMG", {{"EMG Sweep", 1, 1, 1}, {"EMG Summary", 2, 1, 1}}, {{1, 1}, {2, 1}}),
         [](TTemplateDialog& d) {
             // The page control must turn at once, while in the template only the entry of page 1
             // changes and page 2 stays portrait.
             d.Landscape->Click();
             EXPECT_EQ(d.PageControl->GetOrientation(), 2);
         },
         false,
         {{"EMG Sweep", 1, 1, 1}, {"EMG Summary", 2, 1, 1}},
         "1L,2P,",
         1,
         {}},
        {"a template of another name offers no views, so a click places nothing",
         MakeTemplate("Custom", {}, {{1, 2}}),
         [](TTemplateDialog& d) {
             // With an empty list the selection is negative, and the click handler must not use it
             // as an index. The page stays empty, so OK also removes its orientation entry.
             EXPECT_LT(d.GetSelectedView(), 0);
             LeftClick(d, 0, 0);
         },
         true,
         {},
         "",
         1,
         {{{0, 0}, ""}}},
        {"a damaged stored template: cells beyond the grid stay, every page keeps its orientation",
         MakeTemplate("EMG", {{"EMG Sweep", 1, 1, 1}, {"Lost", 1, 6, 0}, {"EMG Summary", 3, 1, 1}},
                      {}),
         [](TTemplateDialog& d) {
             // The stored row 6 is beyond the grid's four rows, so the grid is held at four. The
             // region itself stays in the template, although no cell can show it.
             EXPECT_EQ(d.PageControl->GetRows(), 4);
             EXPECT_EQ(d.RowsEdit->GetText(), "4");
             // Only page 1 gets a portrait entry. Page 3 has none and so counts as landscape, and
             // when it closes up to page 2 that is written out, which gives "1P,2L,".
             d.Portrait->Click();
         },
         true,
         {{"EMG Sweep", 1, 1, 1}, {"Lost", 1, 6, 0}, {"EMG Summary", 2, 1, 1}},
         "1P,2L,",
         1,
         {{{0, 0}, "EMG Sweep"}}},
    };
    OWL::TWindow owner(nullptr, "Owner");
    ASSERT_TRUE(owner.Create());
    for (const EditorCase& c : cases) {
        // The dialog changes the template it is given while it is open, so each case works on a
        // copy. This is also why cases that never press OK can be compared.
        TPrintTemplate copy(c.start);
        TTemplateDialog dialog(&owner, TTemplateDialog::kResourceId, &copy, &EditorModule());
        ASSERT_TRUE(dialog.Create()) << c.name;
        c.act(dialog);
        // The page number and the cell texts are taken before OK, because closing destroys the
        // controls that hold them.
        const int page = dialog.GetCurrentPage();
        std::map<std::pair<int, int>, std::string> cells;
        for (const auto& [cell, text] : c.cells) {
            cells[cell] = dialog.PageControl->GetCellText(cell.first, cell.second);
        }
        if (c.ok) {
            dialog.CloseWindow(IDOK);
            EXPECT_FALSE(dialog.IsWindow()) << c.name;
        }
        EXPECT_EQ(RegionsOf(copy), c.regions) << c.name;
        EXPECT_EQ(OrientationsOf(copy), c.orientations) << c.name;
        EXPECT_EQ(page, c.page) << c.name;
        EXPECT_EQ(cells, c.cells) << c.name;
        // Cases that end without OK still have an open window, which is closed here so that it
        // does not stay behind the next case's dialog.
        if (dialog.IsWindow()) {
            dialog.Destroy(IDCANCEL);
        }
    }
}

TEST(TemplateDialogTest, TheEditsTakeOnlyTheDigitsOneToNineWithinTheirRanges) {
    TPrintTemplate tpl = MakeTemplate("EMG", {{"EMG Sweep", 1, 1, 1}}, {{1, 1}});
    TTemplateDialog dialog(nullptr, TTemplateDialog::kResourceId, &tpl, &EditorModule());
    ASSERT_TRUE(dialog.Create());
    // The two answers differ: typeable tells whether the characters may be entered at all, valid
    // whether the finished number lies in the field's range.
    struct Case {
        OWL::TEdit* edit;
        const char* text;
        bool typeable;
        bool valid;
    };
    // "12" consists of permitted digits and can be typed, but is beyond page 9. "10" fails already
    // while typing because of its 0, and "-1" because of its sign.
    const Case cases[] = {
        {dialog.PageEdit, "0", false, false},  {dialog.PageEdit, "10", false, false},
        {dialog.PageEdit, "9", true, true},    {dialog.PageEdit, "12", true, false},
        {dialog.RowsEdit, "4", true, true},    {dialog.RowsEdit, "5", true, false},
        {dialog.ColumnsEdit, "1", true, true}, {dialog.ColumnsEdit, "-1", false, false},
    };
    for (const Case& c : cases) {
        // The validator takes a writable buffer, so it gets a copy and not the constant text of
        // the table.
        std::string text = c.text;
        EXPECT_EQ(c.edit->GetValidator()->IsValidInput(text.data(), false), c.typeable) << c.text;
        EXPECT_EQ(c.edit->GetValidator()->IsValid(c.text), c.valid) << c.text;
    }
}

TEST(TemplateDialogTest, TheViewsOfferedFollowTheTemplateNameWithItsLetterCase) {
    struct Case {
        const char* name;
        std::size_t count;
        const char* first;
        const char* last;
    };
    // Names must match exactly: "emg" offers nothing although "EMG" offers eleven views, and an
    // unknown name gives an empty list, not an error.
    const Case cases[] = {
        {"EMG", 11, "EMG Sweep", "EMG Averaged View"},
        {"JVA", 10, "JVA Sweep", "Trace Information"},
        {"EGN", 8, "EGN Sweep", "Trace Information"},
        {"EGN X-Y", 8, "EGN Sweep", "Trace Information"},
        {"Mastication", 16, "ACP Summary", "RMS Superimposed View"},
        {"T-Scan", 2, "EMG Sweep", "Muscle Levels"},
        {"emg", 0, "", ""},
        {"Custom", 0, "", ""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> views = TTemplateDialog::ViewsForTemplate(nullptr, c.name);
        // This stops the test on a wrong count, so that front() and back() are not called on a
        // list that is unexpectedly empty.
        ASSERT_EQ(views.size(), c.count) << c.name;
        if (c.count > 0) {
            EXPECT_EQ(views.front(), c.first) << c.name;
            EXPECT_EQ(views.back(), c.last) << c.name;
        }
    }
    // The string table's text comes first.
    OWL::TModule strings("STRINGS", [](win::ResourceModule& r) {
        r.AddStrings({{1031, "EMG-Kurve"}});
    });
    // Without a module the first view of "T-Scan" is "EMG Sweep". Here string 1031 supplies the
    // text instead, which is how a translated resource takes effect.
    EXPECT_EQ(TTemplateDialog::ViewsForTemplate(&strings, "T-Scan").front(), "EMG-Kurve");

    TPrintTemplate tpl = MakeTemplate("Mastication", {}, {});
    TTemplateDialog dialog(nullptr, TTemplateDialog::kResourceId, &tpl, &EditorModule());
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.ViewList->GetCount(), 16);
    // The first view is selected from the start, so a user can place it with a click without
    // choosing from the list.
    EXPECT_EQ(dialog.ViewList->GetSelIndex(), 0);
    EXPECT_EQ(dialog.GetSelectedView(), 0);
    EXPECT_EQ(dialog.NameLabel->GetText(), "Mastication");
    EXPECT_EQ(dialog.GetCurrentOrientation(), 2) << "a page without an entry is landscape";
}

TEST(TemplateDialogTest, HelpOpensTheEditorsTopic) {
    TPrintTemplate tpl = MakeTemplate("EMG", {}, {});
    TTemplateDialog dialog(nullptr, TTemplateDialog::kResourceId, &tpl, &EditorModule());
    ASSERT_TRUE(dialog.Create());
    // The recorder is created before the click, so that it is in place when the request is made.
    HelpRecorder help;
    dynamic_cast<OWL::TButton*>(dialog.GetDlgItemWindow(TTemplateDialog::kHelpId))->Click();
    ASSERT_EQ(help.Requests().size(), 1u);
    EXPECT_EQ(help.Requests()[0].Command, HH_HELP_CONTEXT);
    EXPECT_EQ(help.Requests()[0].Data, 147u);
}

// The page picture: grey around a white page of the orientation's shape,
// the grid lines, and the view names in their cells, one word per line
// where a name is wider than its cell. Saved for a person to look at.
TEST(TemplateDialogTest, ThePagePictureShowsTheGridAndTheViewsInTheirCells) {
    // Three views on a grid of two by two leave the lower right cell free, and the long name
    // shares its row with a short one, so both ways of drawing a name can be compared.
    TPrintTemplate tpl = MakeTemplate(
        "EMG",
        {{"EMG Sweep", 1, 1, 1}, {"EMG Frequency Spectra", 1, 1, 2}, {"EMG Summary", 1, 2, 1}},
        {{1, 1}});
    OWL::TWindow owner(nullptr, "Owner");
    ASSERT_TRUE(owner.Create());
    TTemplateDialog dialog(&owner, TTemplateDialog::kResourceId, &tpl, &EditorModule());
    ASSERT_TRUE(dialog.Create());
    Drain();
    const QImage editor = dialog.GetWidget()->grab().toImage();
    ASSERT_TRUE(
        editor.save(QString::fromStdString((OutputDir() / "template-editor.png").string())));

    TPageControl& page = *dialog.PageControl;
    // The grid size is not stored: it follows from the highest row and column among the page's
    // regions, here 2 and 2.
    ASSERT_EQ(page.GetRows(), 2);
    ASSERT_EQ(page.GetColumns(), 2);
    const OWL::TRect client = page.GetClientRect();
    const OWL::TRect& r = page.GetPageRect();
    // Portrait: as high as the control, four fifths as wide, centred.
    EXPECT_EQ(r.Height(), client.Height());
    // A control 300 wide and 200 high would give a page 160 wide, starting at 70.
    EXPECT_EQ(r.Width(), client.Height() * 4 / 5);
    EXPECT_EQ(r.left, (client.Width() - r.Width()) / 2);
    const QImage picture = page.GetWidget()->grab().toImage();
    const QColor grey(192, 192, 192);
    const QColor white(255, 255, 255);
    // Half the height is clear of any name in the grey margin, and one pixel inwards is clear of
    // the control's own border line.
    EXPECT_EQ(picture.pixelColor(1, client.Height() / 2), grey) << "left of the page";
    EXPECT_EQ(picture.pixelColor(client.Width() - 2, client.Height() / 2), grey)
        << "right of the page";
    EXPECT_EQ(picture.pixelColor(r.left, client.Height() / 2), Qt::black) << "the page's edge";
    const int midX = r.left + page.GetCellWidth();
    const int midY = r.top + page.GetCellHeight();
    // The sample lies three pixels above the bottom of the second row. Names are drawn from the
    // top of their cells, so black here comes from the line and not from a letter.
    EXPECT_EQ(picture.pixelColor(midX, r.top + page.GetCellHeight() * 2 - 3), Qt::black)
        << "column line";
    EXPECT_EQ(picture.pixelColor(r.left + 3, midY), Qt::black) << "row line";
    // The lower right cell is free: white all over.
    EXPECT_EQ(picture.pixelColor(midX + page.GetCellWidth() / 2, midY + page.GetCellHeight() / 2),
              white);
    // Ink of a name at the top of each named cell; "EMG Frequency Spectra"
    // does not fit its cell and takes three lines.
    auto inkRows = [&](int left, int top, int right, int bottom) {
        std::vector<int> rows;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (picture.pixelColor(x, y).lightness() < 100) {
                    rows.push_back(y);
                    break;
                }
            }
        }
        return rows;
    };
    // The bounds stay a pixel or two inside the cell, since the black grid lines would otherwise
    // count as ink.
    const auto sweepInk = inkRows(r.left + 2, r.top + 2, midX - 1, midY - 1);
    const auto spectraInk = inkRows(midX + 2, r.top + 2, r.right - 2, midY - 1);
    // The heights below use front() and back(), which need at least one row of ink.
    ASSERT_FALSE(sweepInk.empty());
    ASSERT_FALSE(spectraInk.empty());
    EXPECT_LT(sweepInk.back() - sweepInk.front(), 16) << "one line";
    // A span of more than 30 pixel rows cannot be the single line that takes fewer than 16 above,
    // so the name must have been broken.
    EXPECT_GT(spectraInk.back() - spectraInk.front(), 30) << "one word per line";
    EXPECT_FALSE(inkRows(r.left + 2, midY + 2, midX - 1, r.bottom - 2).empty()) << "EMG Summary";
}

TEST(TemplateDialogTest, ALandscapePageIsAsWideAsTheControlAndAClickOffItPlacesNothing) {
    TPrintTemplate tpl = MakeTemplate("EMG", {}, {{1, 2}});
    TTemplateDialog dialog(nullptr, TTemplateDialog::kResourceId, &tpl, &EditorModule());
    ASSERT_TRUE(dialog.Create());
    TPageControl& page = *dialog.PageControl;
    const OWL::TRect client = page.GetClientRect();
    EXPECT_EQ(page.GetPageRect().Width(), client.Width());
    // The shape is the portrait page turned: the width fills the control and the height is four
    // fifths of it, so a control 300 wide has a page 240 high.
    EXPECT_EQ(page.GetPageRect().Height(), client.Width() * 4 / 5);
    // The page does not reach the top of the control, so a point one pixel down is on the grey
    // area and must not be taken for row 0.
    page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(client.Width() / 2, 1)); // above the page
    Drain();
    EXPECT_EQ(tpl.GetRegionCount(), 0);
    // No view is selected first: the click places the preselected first entry. It also shows that
    // a page without regions still offers one cell.
    LeftClick(dialog, 0, 0);
    EXPECT_EQ(RegionsOf(tpl), (TRegionList{{"EMG Sweep", 1, 1, 1}}));
    int row = 0;
    int column = 0;
    // The right edge no longer belongs to the page. If it did, the column computed from it would
    // be one past the last.
    EXPECT_FALSE(page.HitTest(TPoint(page.GetPageRect().right, client.Height() / 2), row, column));
}

TEST(TemplateDialogTest, OnlyTheTemplatesWithAMeaningElsewhereAreOffered) {
    const std::vector<TPrintTemplate> list = {
        MakeTemplate("EMG", {}, {}), MakeTemplate("Custom", {}, {}),
        MakeTemplate("egn x-y", {}, {}), MakeTemplate("T-Scan", {}, {})};
    // Unlike the list of views, this filter ignores letter case: "egn x-y" passes and keeps its
    // own spelling. "Custom" is dropped, and the order of the list is kept.
    EXPECT_EQ(EditableTemplateNames(list), (std::vector<std::string>{"EMG", "egn x-y", "T-Scan"}));
}

// A template read from the settings store, edited, put back in the list
// and saved: the store then holds exactly the edited template, and the
// other templates as they were.
TEST(TemplateDialogTest, AnEditedTemplateRoundTripsThroughTheStore) {
    calytest::ScratchFolder scratch;
    // The scope is declared after the folder it uses, so it ends first, while the folder still
    // exists.
    calytest::RegistryScope registry(scratch.Path());
    const std::string key = "Software\\Halvorstead\\Calyra";
    {
        // The store lives only in this block, so it is closed before load opens the same key
        // again.
        VCL::TRegistryIniFile store(key);
        store.WriteString("PrintTemplate1", "Name", "JVA");
        store.WriteString("PrintTemplate1", "PageOrientations", "1L,");
        store.WriteString("PrintTemplate1", "Region1", "JVA Sweep,1,1,1");
        store.WriteString("PrintTemplate2", "Name", "EMG");
        store.WriteString("PrintTemplate2", "PageOrientations", "1P,");
        store.WriteString("PrintTemplate2", "Region1", "EMG Sweep,1,1,1");
        store.WriteString("PrintTemplate2", "Region2", "EMG Summary,1,2,1");
    }
    // Each call opens the store anew and reads both templates, so comparing a list with load()
    // compares it with what is really stored and not with a copy in memory.
    auto load = [&] {
        VCL::TRegistryIniFile store(key);
        std::vector<TPrintTemplate> list;
        for (const char* section : {"PrintTemplate1", "PrintTemplate2"}) {
            TPrintTemplate tpl(store.ReadString(section, "Name", ""));
            tpl.Read(store, section);
            list.push_back(tpl);
        }
        return list;
    };
    std::vector<TPrintTemplate> list = load();
    // Kept aside to show at the end that saving the whole list leaves the template that was not
    // edited as it was.
    const TPrintTemplate jva = list[0];

    OWL::TWindow owner(nullptr, "Owner");
    ASSERT_TRUE(owner.Create());
    // Cancel leaves the list as it was.
    auto previous = OWL::SetDialogDriver([](OWL::TDialog& d) {
        auto& editor = dynamic_cast<TTemplateDialog&>(d);
        SelectView(editor, 2);
        LeftClick(editor, 1, 0);
        d.CloseWindow(IDCANCEL);
    });
    // "emg" finds the template named "EMG", so letter case does not matter in this lookup. After
    // Cancel the result is false, although the driver did change the dialog's template.
    EXPECT_FALSE(EditPrintTemplate(&owner, list, "emg", &EditorModule()));
    EXPECT_EQ(list, load());
    // OK: EMG Summary gives way to Zoomed View, and page 2 gets the narrative in landscape.
    OWL::SetDialogDriver([](OWL::TDialog& d) {
        auto& editor = dynamic_cast<TTemplateDialog&>(d);
        EXPECT_EQ(editor.NameLabel->GetText(), "EMG");
        SelectView(editor, 2);
        // Cell (1, 0) is row 2, column 1 of the template, where "EMG Summary" is stored; entry 2
        // of the list is "Zoomed View".
        LeftClick(editor, 1, 0);
        Arrow(editor, kNext);
        // The new page starts with the orientation of page 1, portrait. Landscape is chosen after
        // the step, so that it applies to page 2 alone.
        editor.Landscape->Click();
        SelectView(editor, 6);
        LeftClick(editor, 0, 0);
        d.CloseWindow(IDOK);
    });
    EXPECT_TRUE(EditPrintTemplate(&owner, list, "emg", &EditorModule()));
    EXPECT_FALSE(EditPrintTemplate(&owner, list, "Custom", &EditorModule())) << "no such template";
    // The driver is shared beyond this test; left in place it would go on acting on dialogs opened
    // later.
    OWL::SetDialogDriver(previous);
    {
        VCL::TRegistryIniFile store(key);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string section = "PrintTemplate" + std::to_string(i + 1);
            // The section is emptied before it is written, so that entries of the old version,
            // such as a region with a higher number, cannot survive beside the new ones. The
            // sections count from 1: list[0] goes to PrintTemplate1.
            store.EraseSection(section);
            list[i].Write(store, section);
        }
        EXPECT_EQ(store.ReadString("PrintTemplate2", "PageOrientations", ""), "1P,2L,");
        EXPECT_EQ(store.ReadString("PrintTemplate2", "Region2", ""), "Zoomed View,1,2,1");
        EXPECT_EQ(store.ReadString("PrintTemplate2", "Region3", ""), "EMG Narrative,2,1,1");
        // Three regions were written, so the fourth name has no entry and the default comes back.
        EXPECT_EQ(store.ReadString("PrintTemplate2", "Region4", ""), "");
    }
    const std::vector<TPrintTemplate> saved = load();
    EXPECT_EQ(saved[0], jva);
    EXPECT_EQ(RegionsOf(saved[1]),
              (TRegionList{
                  {"EMG Sweep", 1, 1, 1}, {"Zoomed View", 1, 2, 1}, {"EMG Narrative", 2, 1, 1}}));
    // Reading the store again gives a template equal to the edited one in memory, so writing and
    // reading lose nothing that the comparison covers.
    EXPECT_EQ(saved[1], list[1]);
}

} // namespace

// The preset sheet: its pages in tab order, its place over the parent, and
// the page templates.

#include "app/settings/PresetEditor.h"

#include "app/settings/PresetPages.h"
#include "platform/help/Help.h"

namespace {

using win::DialogItemTemplate;
using win::DialogTemplate;

constexpr DWORD kPageStyle = WS_CHILD | WS_VISIBLE | DS_SETFONT;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// Carries neither WS_TABSTOP nor WS_GROUP, because an automatic radio button unticks the others of
// its own group. The first button of a row adds both flags, and the next control with WS_GROUP
// ends the row.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// CBS_DROPDOWN keeps the edit field open for typing, so a value taken from such a box need not be
// one of its list entries.
constexpr DWORD kCombo = CBS_DROPDOWN | WS_TABSTOP;

DialogItemTemplate Item(const char* className, const char* text, int id, int x, int y, int cx,
                        int cy, DWORD style) {
    return DialogItemTemplate{className, text, id, x, y, cx, cy, style};
}
// Text lines are 8 units high. Callers pass id -1 for a text that needs no id of its own.
DialogItemTemplate Static(const char* text, int id, int x, int y, int cx) {
    return Item("STATIC", text, id, x, y, cx, 8, SS_LEFT);
}
DialogItemTemplate Button(const char* text, int id, int x, int y, int cx, DWORD style) {
    return Item("BUTTON", text, id, x, y, cx, 10, style);
}
DialogItemTemplate GroupBox(const char* text, int id, int x, int y, int cx, int cy) {
    return Item("BUTTON", text, id, x, y, cx, cy, BS_GROUPBOX);
}

// Gives the four pages one size and style, so a template below supplies just its caption and
// items. Coordinates are dialog units within 236 x 176.
DialogTemplate Page(const char* caption, std::vector<DialogItemTemplate> items) {
    DialogTemplate page;
    page.caption = caption;
    page.cx = 236;
    page.cy = 176;
    page.style = kPageStyle;
    page.items = std::move(items);
    return page;
}

// The "Record as..." buttons form one radio group: Sweep opens it and the WS_GROUP of the
// automatic stop box closes it. Their ids are not consecutive (25018, 25027, 25019, 25014), so
// they cannot be handled as an id range.
DialogTemplate GeneralPage() {
    return Page("General", {
                               Static("Preset Name", -1, 7, 9, 70),
                               Item("EDIT", "", 25016, 80, 7, 100, 12, kEdit | WS_GROUP),
                               Static("Sample Length (Sec)", -1, 7, 27, 70),
                               Item("EDIT", "", 25017, 80, 25, 40, 12, kEdit | ES_NUMBER),
                               Static("Sample Rate (Hz)", -1, 7, 45, 70),
                               Item("COMBOBOX", "", 25092, 80, 43, 60, 13, kCombo),
                               GroupBox("Record as...", 25026, 7, 61, 110, 62),
                               Button("S&weep", 25018, 15, 73, 90, kRadio | WS_GROUP | kTab),
                               Button("Overla&pped", 25027, 15, 85, 90, kRadio),
                               Button("&X / Y", 25019, 15, 97, 90, kRadio),
                               Button("&Levels", 25014, 15, 109, 90, kRadio),
                               Button("Automatically stop recording (required for Pauses)", 25021,
                                      7, 129, 222, kCheck | WS_GROUP),
                               Static("Patient Instructions", -1, 7, 145, 100),
                               Item("EDIT", "", 25020, 7, 155, 222, 12, kEdit | WS_GROUP),
                           });
}

DialogTemplate EMGPage() {
    std::vector<DialogItemTemplate> items = {Static("Labels", -1, 150, 5, 60)};
    // One row per pair: its check box, then its two channels' labels.
    const struct {
        int Box;
        const char* Text;
        int First;
        int Second;
    } rows[] = {{25001, "Muscles (&1 + 4)", 1, 4},
                {25002, "Muscles (&2 + 3)", 2, 3},
                {25003, "Muscles (&5 + 8)", 5, 8},
                {25004, "Muscles (&6 + 7)", 6, 7}};
    // A pair takes two lines of 14 units and a gap of 2, so the rows start at 17, 47, 77 and 107.
    // The last one ends at 137, just above the group boxes at 138; a fifth row would run into
    // them.
    int y = 17;
    for (const auto& row : rows) {
        items.push_back(Button(row.Text, row.Box, 7, y + 7, 75, kCheck | WS_GROUP));
        for (const int channel : {row.First, row.Second}) {
            const std::string text = "Muscle Channel " + std::to_string(channel);
            // Channel numbers map straight to ids: the texts take 25038 to 25045 and the combo
            // boxes 25030 to 25037. The two ranges touch, so a ninth channel would give its combo
            // box the id of channel 1's text.
            items.push_back(Static("", 25037 + channel, 90, y + 2, 58));
            // Static takes a C string, so the composed text is assigned afterwards, while the new
            // item is still the last one.
            items.back().text = text;
            items.push_back(
                Item("COMBOBOX", "", 25029 + channel, 150, y, 62, 13, kCombo | WS_GROUP));
            y += 14;
        }
        y += 2;
    }
    items.push_back(GroupBox("", 1, 7, 138, 110, 32));
    items.push_back(Static("Magnification", 25046, 12, 144, 60));
    // The JVA page uses the same ids 25105 to 25108 for its magnification buttons. Each page is a
    // dialog of its own, so a lookup has to go through the right page.
    items.push_back(Button(" 1X", 25105, 12, 156, 24, kRadio | WS_GROUP | kTab));
    items.push_back(Button(" 2X", 25106, 38, 156, 24, kRadio));
    items.push_back(Button("5X", 25107, 64, 156, 24, kRadio));
    items.push_back(Button("10X", 25108, 89, 156, 26, kRadio));
    items.push_back(GroupBox("", 25047, 120, 138, 110, 32));
    items.push_back(Button("Clench", 25048, 124, 156, 34, kRadio | WS_GROUP | kTab));
    items.push_back(Button("Swallow", 25049, 160, 156, 38, kRadio));
    items.push_back(Button("Other", 25050, 199, 156, 30, kRadio));
    return Page("EMG", std::move(items));
}

DialogTemplate EGNPage() {
    std::vector<DialogItemTemplate> items = {
        Button("&Translations", 25007, 7, 7, 70, kCheck | WS_GROUP),
        Button("&Rotations", 25008, 7, 19, 70, kCheck | WS_GROUP),
        GroupBox("", 3, 7, 33, 145, 106),
        Static("Magnification", 25081, 12, 40, 60),
    };
    const char* heads[] = {"1X ", "2X ", "5X ", "10X "};
    for (int c = 0; c < 4; ++c) {
        items.push_back(Static(heads[c], -1, 70 + 20 * c, 52, 18));
    }
    // The button of column c has the id FirstId + c, so each row needs four consecutive free ids.
    // Sagittal starts at 25083 and not at 25080, because 25081 and 25082 belong to the
    // Magnification text and the Speech box.
    const struct {
        const char* Name;
        int FirstId;
    } rows[] = {{"Vertical", 25060}, {"A/P", 25064},        {"Lateral", 25068},
                {"Frontal", 25072},  {"Horizontal", 25076}, {"Sagittal", 25083}};
    int y = 63;
    for (const auto& row : rows) {
        items.push_back(Static(row.Name, -1, 14, y + 1, 50));
        for (int c = 0; c < 4; ++c) {
            // WS_GROUP on column 0 makes each row a radio group of its own. Without it, a tick in
            // one row would clear the tick in another.
            items.push_back(Button("", row.FirstId + c, 72 + 20 * c, y, 12,
                                   kRadio | (c == 0 ? WS_GROUP | kTab : 0)));
        }
        y += 12;
    }
    items.push_back(GroupBox("", 25091, 158, 7, 71, 72));
    items.push_back(Button("Freeway Space", 25087, 163, 17, 62, kRadio | WS_GROUP | kTab));
    items.push_back(Button("JT/TENS", 25088, 163, 29, 62, kRadio));
    items.push_back(Button("ROM", 25089, 163, 41, 62, kRadio));
    items.push_back(Button("Velocity", 25093, 163, 53, 62, kRadio));
    items.push_back(Button("Other", 25090, 163, 65, 62, kRadio));
    // Besides starting its own group, WS_GROUP here ends the radio group that begins with Freeway
    // Space.
    items.push_back(Button("&Mastication", 25028, 160, 88, 68, kCheck | WS_GROUP));
    items.push_back(Button("&Speech", 25082, 160, 100, 68, kCheck | WS_GROUP));
    return Page("EGN", std::move(items));
}

// The Metronome buttons are listed in screen order, which is not id order: Slow is 25024 and
// Normal 25023.
DialogTemplate JVAPage() {
    std::vector<DialogItemTemplate> items = {
        Button("&Vibrations", 25010, 7, 7, 70, kCheck | WS_GROUP),
        GroupBox("", 2, 7, 24, 112, 34),
        Static("Magnification", 25029, 12, 30, 60),
        Button(" 1X", 25105, 12, 42, 24, kRadio | WS_GROUP | kTab),
        Button(" 2X", 25106, 38, 42, 24, kRadio),
        Button("5X", 25107, 64, 42, 24, kRadio),
        Button("10X", 25108, 89, 42, 26, kRadio),
        GroupBox("Metronome", 25025, 126, 24, 80, 64),
        Button("&Off", 25022, 132, 36, 60, kRadio | WS_GROUP | kTab),
        Button("&Slow", 25024, 132, 48, 60, kRadio),
        Button("&Normal", 25023, 132, 60, 60, kRadio),
        Button("&Clench", 25052, 132, 72, 60, kRadio),
    };
    return Page("JVA ", std::move(items));
}

} // namespace

// The loop runs on after a hit, so a later button overrides an earlier one: states 1, 0, 1, 0 give
// 32. Code 0 stands both for 1X and for no tick at all.
int MagnificationCode(const std::uint16_t* buttons) {
    static const int codes[] = {0, 16, 32, 48};
    int code = 0;
    for (int i = 0; i < 4; ++i) {
        if (buttons[i]) {
            code = codes[i];
        }
    }
    return code;
}

// All four states are cleared first, so exactly one is set at the end and `buttons` must have room
// for four. A code outside the table, such as 20, ticks 1X and comes back from MagnificationCode
// as 0.
void SetMagnificationButtons(int code, std::uint16_t* buttons) {
    for (int i = 0; i < 4; ++i) {
        buttons[i] = 0;
    }
    switch (code) {
    case 16:
        buttons[1] = 1;
        break;
    case 32:
        buttons[2] = 1;
        break;
    case 48:
        buttons[3] = 1;
        break;
    default:
        buttons[0] = 1;
        break;
    }
}

// The order of these calls does not matter for the tabs; their order comes from the AddPage calls
// in the TPresetEditor constructor.
void AddPresetSheetResources(win::ResourceModule& resources) {
    resources.AddDialog(kGeneralPageResource, GeneralPage());
    resources.AddDialog(kEMGPageResource, EMGPage());
    resources.AddDialog(kEGNPageResource, EGNPage());
    resources.AddDialog(kJVAPageResource, JVAPage());
}

// ---------------------------------------------------------------------------

const OWL::TResponseTable<TPresetEditor> TPresetEditor::ResponseTable{
    {&OWL::TPropertySheet::ResponseTable}, {OWL::OnMessage(WM_HELP, &TPresetEditor::EvHelp)}};

// The sheet keeps a reference to `record` and the bare `channelSets` pointer, so both must outlive
// it; the help file name is copied. These members are set before the pages are created with
// `this`.
TPresetEditor::TPresetEditor(OWL::TWindow* parent, PresetSheetRecord& record,
                             const std::string& helpFile,
                             const std::vector<ChannelList>* channelSets, OWL::TModule* module)
    : OWL::TPropertySheet(parent, "Preset Properties", 0, false, OWL::PSH_HASHELP, module),
      Record(record), HelpFile(helpFile), ChannelSets(channelSets) {
    General = new TGeneralDialog(this);
    JVA = new TJVADialog(this);
    EMG = new TEMGDialog(this);
    EGN = new TEGNDialog(this);
    // The casts give the braced list a single element type. The order of this list is the tab
    // order, and each page gets its help flag before it is added.
    for (OWL::TPropertyPage* page :
         {static_cast<OWL::TPropertyPage*>(General), static_cast<OWL::TPropertyPage*>(JVA),
          static_cast<OWL::TPropertyPage*>(EMG), static_cast<OWL::TPropertyPage*>(EGN)}) {
        page->SetFlags(OWL::PSP_HASHELP);
        AddPage(*page);
    }
}

LRESULT TPresetEditor::EvHelp(WPARAM, LPARAM) {
    RH_ShowHelp(reinterpret_cast<HWND>(-1), HelpFile.c_str(), HH_HELP_CONTEXT, kSheetHelpContext);
    return 1;
}

// The base class runs first, so that the window exists and has its final size when it is measured.
// Without a parent window the sheet stays where it was opened.
void TPresetEditor::SetupWindow() {
    OWL::TPropertySheet::SetupWindow();
    OWL::TWindow* parent = GetParentO();
    if (!parent || !parent->IsWindow()) {
        return;
    }
    const OWL::TRect sheet = GetWindowRect();
    const OWL::TRect owner = parent->GetWindowRect();
    // Centres along one axis: an owner at 100 with width 800 and a sheet of 500 give 100 + 150 =
    // 250. A sheet as large as the owner or larger starts at the owner's edge, never before it.
    const auto place = [](int ownerEdge, int ownerSize, int sheetSize) {
        return ownerSize > sheetSize ? ownerEdge + ((ownerSize - sheetSize) >> 1) : ownerEdge;
    };
    const int x = place(owner.left, owner.Width(), sheet.Width());
    const int y = place(owner.top, owner.Height(), sheet.Height());
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
}

// Passing this check does not yet store anything in the preset: EditPreset still compares the name
// with the other presets and opens a new sheet on the same record if it is taken.
bool TPresetEditor::CanFinish() {
    return General->CheckChannelCount();
}

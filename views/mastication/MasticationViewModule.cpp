#include "views/mastication/MasticationViewModule.h"

#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"
#include "views/egn/XYArtwork.h"
#include "views/mastication/PatternArtwork.h"
#include "views/mastication/analysis/NormalPattern.h"

#include <vector>

namespace clychwvw {
namespace {

using win::MenuItemTemplate;

void AddFaces(win::ResourceModule& r) {
    const auto addBitmap = [&r](UINT id, const std::vector<BYTE>& file) {
        r.AddBitmapFile(id, file.data(), file.size());
    };
    addBitmap(kMaleProfileBitmap, clyegnvw::ProfileFaceFile(false));
    addBitmap(kMaleFrontBitmap, clyegnvw::FrontFaceFile(false));
    addBitmap(kMaleTopBitmap, clyegnvw::TopFaceFile(false));
    addBitmap(kFemaleProfileBitmap, clyegnvw::ProfileFaceFile(true));
    addBitmap(kFemaleFrontBitmap, clyegnvw::FrontFaceFile(true));
    addBitmap(kFemaleTopBitmap, clyegnvw::TopFaceFile(true));
}

void AddChewXYViewResources(win::ResourceModule& r) {
    r.AddMenu(
        kChewXYViewMenu,
        {{MenuItemTemplate::Popup("&Options", {MenuItemTemplate::Item("&Grid", CM_CHEWXY_GRID)})}});
    r.AddAccelerators(kChewXYViewAccelerators, {{static_cast<BYTE>(FVIRTKEY | FCONTROL), 'C',
                                                 static_cast<WORD>(clydocvw::CM_EDITCOPY)}});
    r.AddStrings({
        {IDS_CHEW_XY_VIEW_NAME, "Mastication XY"},
        {CM_CHEWXY_GRID, "Toggle the graticule (grid) on or off"},
        {CM_CHEWXY_FACES, "Draw orientation faces on graph"},
        {clydocvw::CM_SAVEASIMAGE, "Save view as an image file"},
    });
}

// The normal pattern table, shipped as data of the library, and the texts
// of the chewing-pattern classes.
void AddAnalysisResources(win::ResourceModule& r) {
    const std::string_view table = ShippedNormalPatternTable();
    r.AddData(10, kNormalPatternResource, table.data(), table.size());
    r.AddStrings({
        {IDS_PATTERN_CLASS_BASE + 1, "F-1"},   {IDS_PATTERN_CLASS_BASE + 2, "F-2"},
        {IDS_PATTERN_CLASS_BASE + 3, "F-3"},   {IDS_PATTERN_CLASS_BASE + 4, "F-4"},
        {IDS_PATTERN_CLASS_BASE + 5, "S-1"},   {IDS_PATTERN_CLASS_BASE + 6, "S-2"},
        {IDS_PATTERN_CLASS_BASE + 7, "H-1"},   {IDS_PATTERN_CLASS_BASE + 8, "H-2"},
        {IDS_PATTERN_CLASS_BASE + 9, "OV-1"},  {IDS_PATTERN_CLASS_BASE + 10, "OV-2"},
        {IDS_PATTERN_CLASS_BASE + 11, "OV-3"}, {IDS_PATTERN_CLASS_BASE + 12, "CV-1"},
        {IDS_PATTERN_CLASS_BASE + 13, "CV-2"}, {IDS_PATTERN_CLASS_BASE + 14, "CV-3"},
    });
}

// The chewing pattern view: its menu, prompts, number dialog, tile dialog,
// scale arrows and classification tiles.
void AddChewingPatternResources(win::ResourceModule& r) {
    r.AddMenu(kChewingPatternViewMenu,
              {{MenuItemTemplate::Popup(
                  "&Options",
                  {MenuItemTemplate::Item("&Invert A/P", CM_ACP_INVERTAP),
                   MenuItemTemplate::Item("Redraw NACP\tF7", CM_ACP_REDRAWNORMAL),
                   MenuItemTemplate::Item("Toggle Std. Dev.\tF8", CM_ACP_TOGGLESD),
                   MenuItemTemplate::GrayedItem("&Scale...", CM_ACP_SCALE),
                   MenuItemTemplate::GrayedItem("&Units...", CM_ACP_UNITS),
                   MenuItemTemplate::Popup(
                       "Copy to Clipboard",
                       {MenuItemTemplate::Item("Copy Labels", CM_ACP_COPYLABELS),
                        MenuItemTemplate::Item("Copy Vertical Ave's", CM_ACP_COPYVERTICALAVE),
                        MenuItemTemplate::Item("Copy Vertical SDs", CM_ACP_COPYVERTICALSD),
                        MenuItemTemplate::Item("Copy A/P Ave's", CM_ACP_COPYAPAVE),
                        MenuItemTemplate::Item("Copy A/P SDs", CM_ACP_COPYAPSD),
                        MenuItemTemplate::Item("Copy Lateral Ave's", CM_ACP_COPYLATERALAVE),
                        MenuItemTemplate::Item("Copy Lateral SDs", CM_ACP_COPYLATERALSD),
                        MenuItemTemplate::Item("Copy Cycle Time Ave's", CM_ACP_COPYTIMEAVE),
                        MenuItemTemplate::Item("Copy Cycle Time SDs", CM_ACP_COPYTIMESD),
                        MenuItemTemplate::Item("Copy Cycle Velocity Ave's", CM_ACP_COPYVELOCITYAVE),
                        MenuItemTemplate::Item("Copy Cycle Veclocity SDs", CM_ACP_COPYVELOCITYSD)})})}});
    r.AddStrings({
        {IDS_ACP_FRONTAL_LABEL, "R-FRON.-L"},
        {IDS_ACP_SAGITTAL_LABEL, "A-SAG.-P"},
        {IDS_ACP_SAGITTAL_MIRRORED_LABEL, "P-SAG.-A"},
        {IDS_ACP_VELOCITY_LABEL, "C-VEL.-O"},
        {IDS_ACP_HORIZONTAL_LABEL, "R-HOR.-L"},
        {IDS_ACP_OPEN, "Open"},
        {IDS_ACP_CLOSE, "Close"},
        {IDS_ACP_SCALE_PROMPT, "Enter scale factor for the graph"},
        {IDS_ACP_UNITS_PROMPT, "Enter units for the graph"},
        {CM_ACP_INVERTAP, "Change the sense (left/right) of the A/P channel"},
        {CM_ACP_REDRAWNORMAL, "Animate the the 3-D ACP display"},
        {CM_ACP_SCALE, "Change the scale of the ACP graph"},
        {CM_ACP_UNITS, "Change the units of the ACP graph axes"},
    });

    win::DialogTemplate number;
    number.cx = 150;
    number.cy = 62;
    number.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    number.fontName = "MS Sans Serif";
    number.fontPointSize = 8;
    number.items = {
        win::DialogItemTemplate{"EDIT", "", kNumberEditId, 12, 12, 60, 12,
                                ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        win::DialogItemTemplate{"BUTTON", "OK", IDOK, 12, 38, 50, 14,
                                BS_DEFPUSHBUTTON | WS_TABSTOP},
        win::DialogItemTemplate{"BUTTON", "Cancel", IDCANCEL, 80, 38, 50, 14,
                                BS_PUSHBUTTON | WS_TABSTOP},
    };
    r.AddDialog(kPatternNumberDialog, std::move(number));

    win::DialogTemplate tiles;
    tiles.cx = 100;
    tiles.cy = 40;
    tiles.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    tiles.caption = "Classifications";
    tiles.fontName = "MS Sans Serif";
    tiles.fontPointSize = 8;
    r.AddDialog(kTileDialog, std::move(tiles));

    const auto addBitmap = [&r](UINT id, const std::vector<BYTE>& file) {
        r.AddBitmapFile(id, file.data(), file.size());
    };
    addBitmap(kScaleUpBitmap, ArrowButtonFile(true, false));
    addBitmap(kScaleUpPressedBitmap, ArrowButtonFile(true, true));
    addBitmap(kScaleDownBitmap, ArrowButtonFile(false, false));
    addBitmap(kScaleDownPressedBitmap, ArrowButtonFile(false, true));
    for (int i = 0; i < 4; ++i) {
        addBitmap(kFrontalTiles[i], ClassTileFile(1 + i, false));
        addBitmap(kFrontalMirroredTiles[i], ClassTileFile(1 + i, true));
    }
    for (int i = 0; i < 2; ++i) {
        addBitmap(kSagittalTiles[i], ClassTileFile(5 + i, false));
        addBitmap(kSagittalMirroredTiles[i], ClassTileFile(5 + i, true));
        addBitmap(kHorizontalTiles[i], ClassTileFile(7 + i, false));
        addBitmap(kHorizontalMirroredTiles[i], ClassTileFile(7 + i, true));
    }
    for (int i = 0; i < 3; ++i) {
        addBitmap(kOpeningVelocityTiles[i], ClassTileFile(9 + i, false));
        addBitmap(kClosingVelocityTiles[i], ClassTileFile(12 + i, false));
    }
}

void FillResources(win::ResourceModule& r) {
    AddFaces(r);
    AddChewXYViewResources(r);
    AddAnalysisResources(r);
    AddChewingPatternResources(r);
}

} // namespace

OWL::TModule& Module() {
    static OWL::TModule module("CLYCHWVW", FillResources);
    return module;
}

} // namespace clychwvw

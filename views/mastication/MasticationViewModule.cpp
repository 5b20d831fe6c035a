#include "views/mastication/MasticationViewModule.h"

#include "docview/DocViewModule.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"
#include "views/egn/XYArtwork.h"
#include "views/mastication/MasticationDialogs.h"
#include "views/mastication/analysis/NormalPattern.h"
#include "views/mastication/MasticationView.h"
#include "views/mastication/ScrollButtonArtwork.h"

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

// Mastication main view: its menu, hints, messages and scroll buttons.
void AddMasticationViewResources(win::ResourceModule& r) {
    using clydocvw::CM_GRID;
    r.AddMenu(
        kMasticationViewMenu,
        {{MenuItemTemplate::Popup(
            "&Mastication",
            {MenuItemTemplate::Item("&Comments...", clydocvw::CM_COMMENTS),
             MenuItemTemplate::Item("&Grid", CM_GRID),
             MenuItemTemplate::Popup("Screen Layout",
                                     {MenuItemTemplate::Item("Save", CM_MAST_SAVELAYOUT),
                                      MenuItemTemplate::Item("Delete", CM_MAST_DELETELAYOUT)}),
             MenuItemTemplate::Popup("Vertical &Scale",
                                     {MenuItemTemplate::Item("&0.5X", clydocvw::CM_VERTICALSCALEPOINT5),
                                      MenuItemTemplate::Item("&1X", clydocvw::CM_VERTICALSCALE1),
                                      MenuItemTemplate::Item("&2X", clydocvw::CM_VERTICALSCALE2),
                                      MenuItemTemplate::Item("&5X", clydocvw::CM_VERTICALSCALE5),
                                      MenuItemTemplate::Item("&10X", clydocvw::CM_VERTICALSCALE10),
                                      MenuItemTemplate::Item("20X", clydocvw::CM_VERTICALSCALE20)}),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::Item("&Zoom", clydocvw::CM_ZOOM),
             MenuItemTemplate::Item("&End Zoom\tF9", clydocvw::CM_ENDZOOM),
             MenuItemTemplate::Item("Scroll &Right", CM_MAST_PAGERIGHT),
             MenuItemTemplate::Item("Scroll &Left", CM_MAST_PAGELEFT),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::Item("Chewing Side/&Bolus...", CM_MAST_CHEWINGSIDE),
             MenuItemTemplate::Item("Chewing &Parameters...", CM_MAST_PARAMETERS),
             MenuItemTemplate::Item("&Accept/Reject Cycle\tF2", CM_MAST_ACCEPTREJECT),
             MenuItemTemplate::Item("Channels\tF8", CM_MAST_CHANNELS),
             MenuItemTemplate::Item("X-Y", CM_MAST_XY),
             MenuItemTemplate::Item("C&ompute ACP\tF3", CM_MAST_COMPUTEACP),
             MenuItemTemplate::Item("3-&D ACP\tF4", CM_MAST_3DACP),
             MenuItemTemplate::Item("&3-D Skull\tF5", CM_MAST_3DSKULL),
             MenuItemTemplate::Item("Chewing &Motion\tF6", CM_MAST_CHEWINGMOTION),
             MenuItemTemplate::Item("A&nimate Skull\tF7", CM_MAST_ANIMATESKULL),
             MenuItemTemplate::Item("S&top Animation\tEsc", CM_MAST_STOPANIMATION),
             MenuItemTemplate::Item("Switch between EMG/EGN Views", CM_MAST_SWITCHVIEW)})}});
    r.AddStrings({
        {IDS_MASTICATION_DATA_ERROR, "Mastication Data Error"},
        {IDS_NO_CYCLES_DETECTED, "No chewing cycles detected."},
        {CM_MAST_COMPUTEACP, "Calculate the average of the selected cycles"},
        {CM_MAST_ACCEPTREJECT, "Change the Accept/Reject status of the current chewing cycle"},
        {CM_MAST_3DSKULL, "Display a 3D visualization of chewing motions"},
        {CM_MAST_ANIMATESKULL, "Animate the 3-D chewing visualization"},
        {CM_MAST_STOPANIMATION, "Stop the 3-D chewing animation"},
        {CM_MAST_3DACP, "Open a 3D ACP view"},
        {CM_MAST_PAGERIGHT, "Scroll displayed cycles to the right"},
        {CM_MAST_PAGELEFT, "Scroll displayed cycles to the left"},
        {CM_MAST_CHEWINGMOTION, "Display the patient's chewing/speech motion in real time"},
        {CM_MAST_CHANNELS, "Change the EGN channels displayed"},
    });
    const auto addBitmap = [&r](UINT id, const std::vector<BYTE>& file) {
        r.AddBitmapFile(id, file.data(), file.size());
    };
    for (const bool pressed : {false, true}) {
        const UINT offset = pressed ? 1 : 0;
        addBitmap(kPageRightBitmap + offset, ScrollButtonFace(true, true, pressed));
        addBitmap(kPageLeftBitmap + offset, ScrollButtonFace(true, false, pressed));
        addBitmap(kStepRightBitmap + offset, ScrollButtonFace(false, true, pressed));
        addBitmap(kStepLeftBitmap + offset, ScrollButtonFace(false, false, pressed));
        addBitmap(kPageRightMask + offset, ScrollButtonMask(true));
        addBitmap(kPageLeftMask + offset, ScrollButtonMask(true));
        addBitmap(kStepRightMask + offset, ScrollButtonMask(false));
        addBitmap(kStepLeftMask + offset, ScrollButtonMask(false));
    }
}

// The parameter dialog and the texts of the two dialog commands.
void AddDialogResources(win::ResourceModule& r) {
    TParameterDialog::AddDialogResource(r);
    r.AddStrings({
        {CM_CHEW_PARAMETERS, "Change the cycle detection parameters"},
        {CM_CHEWING_SIDE, "Change the chewing side or bolus information for the trace"},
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

void FillResources(win::ResourceModule& r) {
    AddFaces(r);
    AddChewXYViewResources(r);
    AddDialogResources(r);
    AddAnalysisResources(r);
    AddMasticationViewResources(r);
}

} // namespace

OWL::TModule& Module() {
    static OWL::TModule module("CLYCHWVW", FillResources);
    return module;
}

} // namespace clychwvw

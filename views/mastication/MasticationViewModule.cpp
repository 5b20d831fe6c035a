#include "views/mastication/MasticationViewModule.h"

#include "docview/DocViewModule.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"
#include "views/egn/XYArtwork.h"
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

void AddSummaryAndSweepResources(win::ResourceModule& r) {
    r.AddMenu(kACPSummaryViewMenu,
              {{MenuItemTemplate::Popup(
                  "Copy to Clipboard",
                  {MenuItemTemplate::Item("Copy Labels", CM_ACPSUM_COPYLABELS),
                   MenuItemTemplate::Item("Copy Numerics", CM_ACPSUM_COPYVALUES)})}});
    r.AddMenu(
        kACPSweepViewMenu,
        {{MenuItemTemplate::Popup(
            "&Options",
            {MenuItemTemplate::Popup("Copy to Clipboard",
                                     {MenuItemTemplate::Item("Copy ACP/ACC", CM_ACPSWP_COPYACP)}),
             MenuItemTemplate::Item("Tile ACP/ACC Views\tF4", CM_ACPSWP_TILE)})}});
    r.AddStrings({
        {IDS_ACPSUM_PLUS_MINUS, "\xB1"},
        {IDS_ACPSUM_TURNING_POINT, "Turning Point"},
        {IDS_ACPSUM_TERMINAL_POSITION, "Terminal Chewing Position"},
        {IDS_ACPSUM_OPENING_TIME, "Opening Time"},
        {IDS_ACPSUM_CLOSING_TIME, "Closing Time"},
        {IDS_ACPSUM_OCCLUSAL_TIME, "Occlusal Time"},
        {IDS_ACPSUM_CYCLE_TIME, "Cycle Time"},
        {IDS_ACPSUM_TIMING, "Timing"},
        {IDS_ACPSUM_BOLUS_TYPE, "Bolus Type: "},
        {IDS_ACPSUM_CHEWING_SIDE, "Chewing Side: "},
        {IDS_ACPSUM_SELECTED_CYCLES, "Selected Cycles: "},
        {IDS_ACPSUM_RIGHT, "Right"},
        {IDS_ACPSUM_MS, "ms"},
        {IDS_ACPSUM_MM, "mm"},
        {IDS_ACPSUM_VERTICAL, "Vertical"},
        {IDS_ACPSUM_ANTPOST, "Ant./Post."},
        {IDS_ACPSUM_LATERAL, "Lateral"},
        {IDS_ACPSUM_PATIENT, "Patient"},
        {IDS_ACPSUM_CLASSIFICATION, "ACP Classification: "},
        {IDS_ACPSUM_MAX_LATERAL_WIDTH, "Max. Lateral Width"},
        {IDS_ACPSUM_HELP_FRONTAL, "Click on ACP Frontal graph to classify Frontal Pattern."},
        {IDS_ACPSUM_HELP_FRONTAL + 1, "Click on ACP Sagittal graph to classify Sagittal Pattern."},
        {IDS_ACPSUM_HELP_FRONTAL + 2,
         "Click on ACP Horizontal graph to classify Horizontal Pattern."},
        {IDS_ACPSUM_HELP_FRONTAL + 3,
         "Click on ACP Velocity graph to classify Opening Velocity Pattern."},
        {IDS_ACPSUM_HELP_FRONTAL + 4,
         "Click on ACP Velocity graph to classify Closing Velocity Pattern."},
        {IDS_ACPSUM_HELP_TITLE, "ACP Pattern Classification"},
        {IDS_ACPSUM_MAX_OPEN_VEL, "Max. Open Vel."},
        {IDS_ACPSUM_MAX_CLOSE_VEL, "Max. Close Vel."},
        {IDS_ACPSUM_AVE_OPEN_VEL, "Ave. Open Vel."},
        {IDS_ACPSUM_AVE_CLOSE_VEL, "Ave. Close Vel."},
        {IDS_ACPSUM_MM_PER_SEC, "mm/sec"},
        {IDS_ACPSUM_DEGREE, "\xB0"},
        {IDS_ACPSUM_CLOSING_ANGLE_FRONTAL, "Closing Angle (Frontal)"},
        {IDS_ACPSUM_OPENING_ANGLE_FRONTAL, "Opening Angle (Frontal)"},
        {IDS_ACPSUM_CLOSING_ANGLE_HORIZONTAL, "Closing Angle (Horizontal)"},
        {IDS_ACPSUM_OPENING_ANGLE_HORIZONTAL, "Opening Angle (Horizontal)"},
        {IDS_ACPSUM_OCCLUSION, "Occlusion"},
        {IDS_ACPSUM_OPENING, "Opening"},
        {IDS_ACPSUM_CLOSING, "Closing"},
        {IDS_ACPSUM_NORMAL_HEADING, "See References for Normal Values"},
        {IDS_ACPSUM_NO_PATTERN, "No average chewing pattern has been computed for this analysis."},
        {CM_ACPSUM_COPYLABELS, "Copy the summary's labels to the clipboard"},
        {CM_ACPSUM_COPYVALUES, "Copy the summary's values to the clipboard"},
        {CM_ACPSWP_COPYACP, "Copy ACP/ACC values at the cursor"},
        {CM_ACPSWP_TILE, "Tile the pattern and cycle views"},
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
    AddAnalysisResources(r);
    AddSummaryAndSweepResources(r);
}

} // namespace

OWL::TModule& Module() {
    static OWL::TModule module("CLYCHWVW", FillResources);
    return module;
}

} // namespace clychwvw

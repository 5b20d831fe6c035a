#include "views/mastication/MasticationViewModule.h"

#include "docview/DocViewModule.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"
#include "views/egn/XYArtwork.h"
#include "views/mastication/MasticationDialogs.h"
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
}

} // namespace

OWL::TModule& Module() {
    static OWL::TModule module("CLYCHWVW", FillResources);
    return module;
}

} // namespace clychwvw

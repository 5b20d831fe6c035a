/*
 * Keeps one process-wide set of display and analysis values and hands them out through plain
 * getter and setter functions, with a handful of drawing and window helpers beside them. The
 * settings functions reach the same object through S(), which builds it with its defaults the
 * first time it is needed. A setter only overwrites the stored value and tells nobody, so a window
 * shows a change when it next reads the setting and paints. The helpers further down take their
 * window or device context from the caller and do not touch the store.
 */
#include "docview/DisplaySettings.h"

#include "image/ImageModule.h"
#include "platform/owl/DC.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Scroller.h"
#include "platform/owl/Window.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using OWL::TColor;

// The graph colours before the program hands over its own table.
const TColor kDefaultGraphColors[kGraphColorCount] = {
    {255, 0, 0},     {0, 255, 0},     {255, 0, 150},   {255, 255, 0},   {255, 0, 0},
    {64, 64, 64},    {64, 64, 64},    {255, 0, 0},     {0, 0, 255},     {192, 0, 192},
    {192, 0, 192},   {0, 0, 255},     {128, 128, 255}, {128, 255, 255}, {255, 0, 255},
    {0, 255, 255},   {0, 0, 255},     {0, 255, 255},   {0, 255, 0},     {255, 0, 0},
    {255, 255, 0},   {0, 0, 0},       {255, 255, 255}, {216, 216, 216}, {255, 0, 0},
    {0, 255, 255},   {0, 255, 0},
};

// The store. Plain values, one per process, set by the main program and
// read by every view library.
struct Store {
    // Zeroed here and filled from kDefaultGraphColors by S(), so no caller gets to see the zeroed
    // table.
    TColor colors[kGraphColorCount] = {};

    int jvaCutoff = 300;
    int jvaClip = 1000;
    bool mirrorQuery = true;
    int noisebust = 60;
    int zoomWidth = 256;
    int molarDistance = 50;

    std::string fontName = "Arial";
    // In the Windows font convention a negative height asks for a character height and a positive
    // one for a cell height, so the sign matters. Weight 400 is normal and 700 is bold.
    int fontSize = -14;
    int fontStyle = 700;
    std::string narrativeFontName = "Times New Roman";
    int narrativeFontSize = -12;
    int narrativeFontStyle = 400;
    std::string summaryFontName = "Arial";
    int summaryFontSize = -12;
    int summaryFontStyle = 700;

    bool anteriorToLeft = true;
    bool facesOn = false;
    bool biteRegTeeth = false;
    bool xyMeasurements = true;
    bool xyHorizontal = true;
    bool xyRotations = true;
    bool xyVelocity = true;
    bool metronomeFace = true;
    int slowMotionDelay = 30;
    bool narratives = false;
    int cycles = 15;
    double stdDevThreshold = 2.0;
    double occlusalThreshold = 0.3;
    int startingCycle = 2;
    bool tscanActive = false;
    bool femalePatient = false;
    bool newStyleBiteRegCursor = true;
    bool specialLicense = false;

    // While these are unset their getters return a pointer to an empty string, not null.
    std::string winHelpPath;
    std::string chewHelpPath;
    std::string doctorName;
    std::string emgActivityImage;

    // Only the pointer is kept and nothing here deletes it, so the module must outlive its last
    // use through GetClyModule().
    OWL::TModule* module = nullptr;
};

// A function-local static is built on the first call, so it does not matter which accessor runs
// first. The lambda finishes the colour table before the reference is handed out.
Store& S() {
    static Store store = [] {
        Store initial;
        // The defaults are copied, not pointed to, so edits through GlobalGraphColors() or
        // SetColors() leave the built-in table unchanged.
        std::copy_n(kDefaultGraphColors, kGraphColorCount, initial.colors);
        return initial;
    }();
    return store;
}

} // namespace

// ---- Colours -------------------------------------------------------------------

TColor* GlobalGraphColors() { return S().colors; }

// This is the constant table itself, not the store; it keeps the built-in colours whatever has
// been set since.
const TColor* DefaultGraphColors() { return kDefaultGraphColors; }

// No count is passed, so the caller's array must hold at least kGraphColorCount entries. A null
// pointer leaves the current table as it is.
void SetColors(TColor* colors) {
    if (colors) {
        std::copy_n(colors, kGraphColorCount, S().colors);
    }
}

// The caller's array needs room for kGraphColorCount entries. On null nothing is written, so the
// caller gets no sign that the copy was skipped.
void GetColors(TColor* colors) {
    if (colors) {
        std::copy_n(S().colors, kGraphColorCount, colors);
    }
}

// These write single entries of the array that GlobalGraphColors() exposes, so a change made by
// either route is seen by the other.
void SetBackgroundColor(TColor color) { S().colors[kColorBackground] = color; }
void SetGridColor(TColor color) { S().colors[kColorGraphComponents] = color; }
void SetSummaryColor(TColor color) { S().colors[kColorSummaryView] = color; }
TColor GetBackgroundColor() { return S().colors[kColorBackground]; }
TColor GetGridColor() { return S().colors[kColorGraphComponents]; }
TColor GetSummaryColor() { return S().colors[kColorSummaryView]; }

// ---- Scalar settings -----------------------------------------------------------------

int GetJVACutoffFrequency() { return S().jvaCutoff; }
void SetJVACutoffFrequency(int hertz) { S().jvaCutoff = hertz; }
int GetJVAClipFrequency() { return S().jvaClip; }
void SetJVAClipFrequency(int hertz) { S().jvaClip = hertz; }
bool MirrorQuery() { return S().mirrorQuery; }
void MirrorQuery(bool on) { S().mirrorQuery = on; }
int Noisebust_Frequency() { return S().noisebust; }
void Noisebust_Frequency(int hertz) { S().noisebust = hertz; }
int DefaultZoomWidth() { return S().zoomWidth; }
void DefaultZoomWidth(int samples) { S().zoomWidth = samples; }
int DistanceBetweenMolars() { return S().molarDistance; }
void DistanceBetweenMolars(int distance) { S().molarDistance = distance; }

// The pointer leads into the stored string. Setting the face again can move or overwrite that
// text, so a caller that needs the old name across a set must copy it first. The other two face
// getters work the same way.
const char* FontName() { return S().fontName.c_str(); }
// Assigning a null pointer to a std::string is undefined, so null is stored as an empty name.
void FontName(const char* face) { S().fontName = face ? face : ""; }
int FontSize() { return S().fontSize; }
void FontSize(int height) { S().fontSize = height; }
int FontStyle() { return S().fontStyle; }
void FontStyle(int weight) { S().fontStyle = weight; }
const char* NarrativeFontName() { return S().narrativeFontName.c_str(); }
void NarrativeFontName(const char* face) { S().narrativeFontName = face ? face : ""; }
int NarrativeFontSize() { return S().narrativeFontSize; }
void NarrativeFontSize(int height) { S().narrativeFontSize = height; }
int NarrativeFontStyle() { return S().narrativeFontStyle; }
void NarrativeFontStyle(int weight) { S().narrativeFontStyle = weight; }
const char* SummaryFontName() { return S().summaryFontName.c_str(); }
void SummaryFontName(const char* face) { S().summaryFontName = face ? face : ""; }
int SummaryFontSize() { return S().summaryFontSize; }
void SummaryFontSize(int height) { S().summaryFontSize = height; }
int SummaryFontStyle() { return S().summaryFontStyle; }
void SummaryFontStyle(int weight) { S().summaryFontStyle = weight; }

bool AnteriorToLeft() { return S().anteriorToLeft; }
void AnteriorToLeft(bool on) { S().anteriorToLeft = on; }
bool FacesOn() { return S().facesOn; }
void FacesOn(bool on) { S().facesOn = on; }
bool BiteRegTeeth() { return S().biteRegTeeth; }
void BiteRegTeeth(bool on) { S().biteRegTeeth = on; }
bool DisplayXYMeasurements() { return S().xyMeasurements; }
void DisplayXYMeasurements(bool on) { S().xyMeasurements = on; }
bool DisplayXYHorizontal() { return S().xyHorizontal; }
void DisplayXYHorizontal(bool on) { S().xyHorizontal = on; }
bool DisplayXYRotations() { return S().xyRotations; }
void DisplayXYRotations(bool on) { S().xyRotations = on; }
bool DisplayXYVelocity() { return S().xyVelocity; }
void DisplayXYVelocity(bool on) { S().xyVelocity = on; }
bool MetronomeFace() { return S().metronomeFace; }
void MetronomeFace(bool on) { S().metronomeFace = on; }
int SlowMotionDelay() { return S().slowMotionDelay; }
void SlowMotionDelay(int delay) { S().slowMotionDelay = delay; }
bool EMG_EGN_Narratives() { return S().narratives; }
void EMG_EGN_Narratives(bool on) { S().narratives = on; }
int GlobalDefaultNumberOfCycles() { return S().cycles; }
void GlobalDefaultNumberOfCycles(int cycles) { S().cycles = cycles; }
double GlobalStandardDeviationThreshold() { return S().stdDevThreshold; }
void GlobalStandardDeviationThreshold(double threshold) { S().stdDevThreshold = threshold; }
double GlobalOcclusalThreshold() { return S().occlusalThreshold; }
void GlobalOcclusalThreshold(double threshold) { S().occlusalThreshold = threshold; }
int GlobalStartingCycleNumber() { return S().startingCycle; }
void GlobalStartingCycleNumber(int cycle) { S().startingCycle = cycle; }
bool TScanActive() { return S().tscanActive; }
void TScanActive(bool on) { S().tscanActive = on; }
bool FemalePatient() { return S().femalePatient; }
void FemalePatient(bool on) { S().femalePatient = on; }
bool VorqBiteRegCursor() { return S().newStyleBiteRegCursor; }
void VorqBiteRegCursor(bool on) { S().newStyleBiteRegCursor = on; }
bool SpecialLicense() { return S().specialLicense; }
void SpecialLicense(bool on) { S().specialLicense = on; }

// ---- Texts ------------------------------------------------------------------------

const char* WinHelpPath() { return S().winHelpPath.c_str(); }
// The parameter is a string object, so there is no null case as in the font setters. An empty
// string puts the text back to its default.
void WinHelpPath(const std::string& path) { S().winHelpPath = path; }
const char* ChewHelpPath() { return S().chewHelpPath.c_str(); }
void ChewHelpPath(const std::string& path) { S().chewHelpPath = path; }
const char* DoctorName() { return S().doctorName.c_str(); }
void DoctorName(const std::string& name) { S().doctorName = name; }
const char* EMGActivityImage() { return S().emgActivityImage.c_str(); }
void EMGActivityImage(const std::string& path) { S().emgActivityImage = path; }

// These are string literals, so the pointers stay valid for the whole run, unlike those of the
// text getters above.
const char* EMG_Extension() { return "EMG"; }
const char* JVA_Extension() { return "JVA"; }
const char* EGN_Extension() { return "EGN"; }

// ---- Module ------------------------------------------------------------------------

void SetClyModule(OWL::TModule* module) { S().module = module; }
// Callers must expect null before SetClyModule() has run; LoadAppString() then returns an empty
// text.
OWL::TModule* GetClyModule() { return S().module; }

// ---- Drawing and window functions ----------------------------------------------------

void SetupDC(OWL::TDC& dc, OWL::TRect& rect) {
    // The mode comes first because Windows ignores window and viewport extents in fixed modes such
    // as MM_TEXT.
    dc.SetMapMode(MM_ANISOTROPIC);
    // The printer branch ignores rect and uses the window extent already set on the DC, so the
    // caller must set that first. With an extent of 1000 the origin moves to y = 1000 and the
    // extent becomes -1000, which puts logical 0 at the bottom edge. Call it once per printer DC:
    // a second call would negate the extent again and turn y downward.
    if (dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER) {
        const OWL::TSize extent = dc.GetWindowExt();
        dc.SetWindowOrg(OWL::TPoint(0, extent.cy));
        dc.SetWindowExt(OWL::TSize(extent.cx, -extent.cy));
        return;
    }
    // Window and viewport extents have equal size and opposite y signs, so one logical unit stays
    // one pixel while y is mirrored. For a client height of 300, logical y 0 maps to device 300
    // and logical 300 to device 0.
    dc.SetWindowExt(OWL::TSize(rect.right, rect.bottom));
    dc.SetWindowOrg(OWL::TPoint(0, rect.bottom));
    dc.SetViewportExt(OWL::TSize(rect.right, -rect.bottom));
}

// The tests run from the longest span down and the first match wins, so their order must stay. The
// limits are not all of one kind: 20000 still gets 1000 while 20001 gets 5000, but 2000 itself
// already gets 500. For example, a span of 60000 gets 10000, which makes six divisions.
long TimeStep(long span) {
    if (span > 599999) {
        return 100000;
    }
    if (span > 59999) {
        return 10000;
    }
    if (span > 20000) {
        return 5000;
    }
    if (span > 9999) {
        return 1000;
    }
    if (span >= 2000) {
        return 500;
    }
    if (span >= 1000) {
        return 250;
    }
    if (span >= 400) {
        return 100;
    }
    // Zero and negative spans end here too, so the result is at least 1 and a caller can divide by
    // it or step with it. Spans of 100 to 399 fall through to 10.
    if (span < 100) {
        return 1;
    }
    return 10;
}

// The image library keeps the process's one nesting wait cursor; both
// libraries' wait calls share its count.
void Hourglass(bool on) { clydib::WaitCursor(on); }

void BringToFront(OWL::TWindow* window) {
    if (!window) {
        return;
    }
    // SW_RESTORE brings a minimised window back before it is raised, but it also takes a maximised
    // window back to its normal size. The zeros in the next call are ignored because of SWP_NOMOVE
    // and SWP_NOSIZE.
    window->ShowWindow(SW_RESTORE);
    window->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void DoMinimizeChildren(OWL::TWindow* child, void* keep) {
    if (!child) {
        return;
    }
    // The cast from void* is unchecked, so keep must have been passed as a TWindow*. Handles are
    // compared rather than addresses, so two objects that stand for the same window count as
    // equal.
    const auto* kept = static_cast<OWL::TWindow*>(keep);
    if (!kept || child->GetHandle() != kept->GetHandle()) {
        child->ShowWindow(SW_MINIMIZE);
    }
}

void AdjustScroller(OWL::TWindow* window, int width, int height) {
    // The device context and the client rectangle below need an existing window, so a window
    // object whose window is not yet created, or already gone, is left alone.
    if (!window || !window->Scroller || !window->IsWindow()) {
        return;
    }
    // A point serves as the size because LPtoDP converts points in place. The inner block lets go
    // of the client DC as soon as the conversion is done.
    OWL::TPoint size(width, height);
    {
        OWL::TClientDC dc(window->GetHandle());
        dc.LPtoDP(&size);
    }
    const OWL::TRect client = window->GetClientRect();
    const int dx = size.x - client.Width();
    const int dy = size.y - client.Height();
    OWL::TScroller& scroller = *window->Scroller;
    // Integer division comes first and the range is built from its result. Content 1000 pixels
    // wide in a 400 pixel client area gives dx = 600, a page of 200 and a range of 800. An
    // overflow of one or two pixels gives a page and a range of 0.
    scroller.XPage = dx / 3;
    scroller.YPage = dy / 3;
    scroller.SetRange(4 * (dx / 3), 4 * (dy / 3));
}

void MoveDialog(OWL::TWindow* over, OWL::TDialog* dialog, unsigned flags) {
    if (!over || !dialog) {
        return;
    }
    const OWL::TRect outer = over->GetWindowRect();
    const OWL::TRect box = dialog->GetWindowRect();
    const int dx = outer.Width() - box.Width();
    const int dy = outer.Height() - box.Height();
    // Each axis is decided separately. A window at left 100, 800 wide, with a dialog 300 wide
    // gives dx = 500 and left = 350. The rectangles are in screen coordinates, which SetWindowPos
    // expects for a top-level dialog but not for a child one.
    const int left = dx > 0 ? outer.left + dx / 2 : outer.left;
    const int top = dy > 0 ? outer.top + dy / 2 : outer.top;
    dialog->SetWindowPos(HWND_TOP, left, top, box.Width(), box.Height(), flags);
}

// Call this right after the failing operation, since a later library call may change errno. The
// text is returned as a copy because strerror may reuse its buffer.
std::string GetLastErrorMessage() {
    // The last error of the calling thread is errno here; its text is the
    // C library's message for it (error 0 included).
    return std::strerror(errno);
}

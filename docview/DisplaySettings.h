#pragma once

// The process-wide display and analysis settings of the shared view
// library, and the small drawing and window functions every view library
// uses.
//
// The store is plain values with static lifetime, one per process. The main
// program writes it after reading its saved settings and whenever the user
// changes a preference; the view libraries and the plot classes only read
// it, at the moment they draw or build something. Every setting has a
// default that holds until the main program sets it. Only the
// user-interface thread calls these functions; nothing is locked.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>

namespace OWL {
class TDC;
class TDialog;
class TModule;
class TWindow;
} // namespace OWL

// ---------------------------------------------------------------------------
// Colour table: 27 entries, indexed by meaning.

// Indices of the colour table.
enum GraphColorIndex {
    kColorAntPost = 0,
    kColorVertical = 1,          // vertical / slant
    kColorHorizontalRotation = 2,
    kColorLateral = 3,
    kColorMuscle1 = 4,           // muscles 1 to 8 are entries 4 to 11
    kColorFrontalRotation = 12,
    kColorSagittalRotation = 13,
    kColorXYSagittalClosing = 14,
    kColorXYFrontalClosing = 15,
    kColorXYHorizontalClosing = 16,
    kColorXYVelocity = 17,
    kColorXYSagittalOpening = 18,
    kColorXYFrontalOpening = 19,
    kColorXYHorizontalOpening = 20,
    kColorBackground = 21,
    kColorGraphComponents = 22,  // grid, axes and text
    kColorSummaryView = 23,
    kColorMasticationOpening = 24,
    kColorMasticationClosing = 25,
    kColorMasticationOcclusion = 26,
    kGraphColorCount = 27,
};

// The first of the 27 entries (writable; the same array every time).
CLY_EXPORT OWL::TColor* GlobalGraphColors();
// The built-in colour table (kGraphColorCount entries), the program's default.
CLY_EXPORT const OWL::TColor* DefaultGraphColors();
// Copies 27 entries from / into the caller's array.
CLY_EXPORT void SetColors(OWL::TColor* colors);
CLY_EXPORT void GetColors(OWL::TColor* colors);
CLY_EXPORT void SetBackgroundColor(OWL::TColor color); // entry 21
CLY_EXPORT void SetGridColor(OWL::TColor color);       // entry 22
CLY_EXPORT void SetSummaryColor(OWL::TColor color);    // entry 23
CLY_EXPORT OWL::TColor GetBackgroundColor();
CLY_EXPORT OWL::TColor GetGridColor();
CLY_EXPORT OWL::TColor GetSummaryColor();

// ---------------------------------------------------------------------------
// Scalar settings: a setter Name(value) and a getter Name() each. Setters
// store the value unchanged, without range checks.

CLY_EXPORT int GetJVACutoffFrequency();          // Hz, 300
CLY_EXPORT void SetJVACutoffFrequency(int hertz);
CLY_EXPORT int GetJVAClipFrequency();            // Hz, 1000
CLY_EXPORT void SetJVAClipFrequency(int hertz);
CLY_EXPORT bool MirrorQuery();                   // true
CLY_EXPORT void MirrorQuery(bool on);
CLY_EXPORT int Noisebust_Frequency();            // Hz, 60
CLY_EXPORT void Noisebust_Frequency(int hertz);
CLY_EXPORT int DefaultZoomWidth();               // samples, 256
CLY_EXPORT void DefaultZoomWidth(int samples);
CLY_EXPORT int DistanceBetweenMolars();          // 50
CLY_EXPORT void DistanceBetweenMolars(int distance);

// Display font of graphs, axes and labels: "Arial", -14, 700.
CLY_EXPORT const char* FontName();
CLY_EXPORT void FontName(const char* face);
CLY_EXPORT int FontSize();
CLY_EXPORT void FontSize(int height);
CLY_EXPORT int FontStyle();
CLY_EXPORT void FontStyle(int weight);
// Narrative and notebook font: "Times New Roman", -12, 400.
CLY_EXPORT const char* NarrativeFontName();
CLY_EXPORT void NarrativeFontName(const char* face);
CLY_EXPORT int NarrativeFontSize();
CLY_EXPORT void NarrativeFontSize(int height);
CLY_EXPORT int NarrativeFontStyle();
CLY_EXPORT void NarrativeFontStyle(int weight);
// Summary views and trace information font: "Arial", -12, 700.
CLY_EXPORT const char* SummaryFontName();
CLY_EXPORT void SummaryFontName(const char* face);
CLY_EXPORT int SummaryFontSize();
CLY_EXPORT void SummaryFontSize(int height);
CLY_EXPORT int SummaryFontStyle();
CLY_EXPORT void SummaryFontStyle(int weight);

CLY_EXPORT bool AnteriorToLeft();                // true
CLY_EXPORT void AnteriorToLeft(bool on);
CLY_EXPORT bool FacesOn();                       // false
CLY_EXPORT void FacesOn(bool on);
CLY_EXPORT bool BiteRegTeeth();                  // false
CLY_EXPORT void BiteRegTeeth(bool on);
CLY_EXPORT bool DisplayXYMeasurements();         // true
CLY_EXPORT void DisplayXYMeasurements(bool on);
CLY_EXPORT bool DisplayXYHorizontal();           // true
CLY_EXPORT void DisplayXYHorizontal(bool on);
CLY_EXPORT bool DisplayXYRotations();            // true
CLY_EXPORT void DisplayXYRotations(bool on);
CLY_EXPORT bool DisplayXYVelocity();             // true
CLY_EXPORT void DisplayXYVelocity(bool on);
CLY_EXPORT bool MetronomeFace();                 // true
CLY_EXPORT void MetronomeFace(bool on);
CLY_EXPORT int SlowMotionDelay();                // 30
CLY_EXPORT void SlowMotionDelay(int delay);
CLY_EXPORT bool EMG_EGN_Narratives();            // false
CLY_EXPORT void EMG_EGN_Narratives(bool on);
CLY_EXPORT int GlobalDefaultNumberOfCycles();    // 15
CLY_EXPORT void GlobalDefaultNumberOfCycles(int cycles);
CLY_EXPORT double GlobalStandardDeviationThreshold(); // 2.0
CLY_EXPORT void GlobalStandardDeviationThreshold(double threshold);
CLY_EXPORT double GlobalOcclusalThreshold();     // 0.3
CLY_EXPORT void GlobalOcclusalThreshold(double threshold);
CLY_EXPORT int GlobalStartingCycleNumber();      // 2
CLY_EXPORT void GlobalStartingCycleNumber(int cycle);
CLY_EXPORT bool TScanActive();                   // false
CLY_EXPORT void TScanActive(bool on);
CLY_EXPORT bool FemalePatient();                 // false
CLY_EXPORT void FemalePatient(bool on);
CLY_EXPORT bool VorqBiteRegCursor();             // true
CLY_EXPORT void VorqBiteRegCursor(bool on);
// The joint-vibration display switch (false): while off, sweeps of a
// recording with vibration and jaw-translation data show the slant.
CLY_EXPORT bool SpecialLicense();
CLY_EXPORT void SpecialLicense(bool on);

// ---------------------------------------------------------------------------
// Texts: empty by default; the setter copies, the getter's pointer stays
// valid until the next set.

CLY_EXPORT const char* WinHelpPath();
CLY_EXPORT void WinHelpPath(const std::string& path);
CLY_EXPORT const char* ChewHelpPath();
CLY_EXPORT void ChewHelpPath(const std::string& path);
CLY_EXPORT const char* DoctorName();
CLY_EXPORT void DoctorName(const std::string& name);
CLY_EXPORT const char* EMGActivityImage();
CLY_EXPORT void EMGActivityImage(const std::string& path);

// The words that name the three kinds of trace: "EMG", "JVA", "EGN".
CLY_EXPORT const char* EMG_Extension();
CLY_EXPORT const char* JVA_Extension();
CLY_EXPORT const char* EGN_Extension();

// ---------------------------------------------------------------------------
// The main program's module (null until set): the shared strings of the
// plot classes and view libraries are loaded through it.

CLY_EXPORT void SetClyModule(OWL::TModule* module);
CLY_EXPORT OWL::TModule* GetClyModule();

// ---------------------------------------------------------------------------
// Drawing and window functions.

// Prepares a DC for drawing with the origin at the bottom left and y
// growing upward: anisotropic mapping over the client rectangle `rect`
// (left and top 0) on screens and bitmaps; on a raster printer the current
// window extent is flipped instead.
CLY_EXPORT void SetupDC(OWL::TDC& dc, OWL::TRect& rect);

// The time-axis division in milliseconds for a displayed span in milliseconds.
CLY_EXPORT long TimeStep(long span);

// The nesting wait cursor: only the outermost on/off pair changes the cursor.
CLY_EXPORT void Hourglass(bool on);

// Restores a window and raises it to the top of the z-order.
CLY_EXPORT void BringToFront(OWL::TWindow* window);

// For TWindow::ForEach: minimises the child unless it is the window `keep`
// points to (a TWindow*; null minimises every child).
CLY_EXPORT void DoMinimizeChildren(OWL::TWindow* child, void* keep);

// Fits a scrolling window's scroller to content of `width` x `height`
// logical units (the window's client DC maps them to pixels): the overflow
// beyond the client area, a third of it per page step, four page steps of
// range. Content that fits leaves nothing to scroll.
CLY_EXPORT void AdjustScroller(OWL::TWindow* window, int width, int height);

// Centres a dialog over a window (its top-left corner on the window's when
// the dialog is larger), with the caller's SetWindowPos flags.
CLY_EXPORT void MoveDialog(OWL::TWindow* over, OWL::TDialog* dialog, unsigned flags);

// The system's message text for the calling thread's last error.
CLY_EXPORT std::string GetLastErrorMessage();

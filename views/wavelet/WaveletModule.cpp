/*
 * Registers the library's text messages and view resources with its single module object, which
 * code elsewhere reaches through Module.
 */
#include "views/wavelet/WaveletModule.h"

#include "platform/win/Resources.h"

namespace clywave {
namespace {

void FillResources(win::ResourceModule& r) {
    AddStringResources(r);
    AddViewResources(r);
}

} // namespace

void AddStringResources(win::ResourceModule& r) {
    // The range message is a format with two %g places, so whoever formats it must pass two
    // floating-point values, the lower limit first.
    r.AddStrings({
        {IDS_WAVELET_SCALES_HINT, "Change wavelet transformation scale parameter"},
        {IDS_WAVELET_ANIMATE_HINT, "Animate the wavelet graph by rotating it"},
        {IDS_WAVELET_STOP_HINT, "Stop the wavelet graph animation"},
        {IDS_WAVELET_VERTICAL_SCALE_HINT, "Change the wavelet graph vertical scale"},
        {IDS_WAVELET_VIEW_NAME, "Wavelet Transform View"},
        {IDS_WAVELET_SCALES, "Wavelet Scales"},
        {IDS_WAVELET_TYPE, "Wavelet Type: "},
        {IDS_WAVELET_TRANSFORM_FAILED, "Wavelet Transform Failed"},
        {IDS_WAVELET_TRANSFORM_ERROR, "A error occurred while computing the wavelet transform. Try "
                                      "selecting a different wavelet type."},
        {IDS_CHANGE_VERTICAL_SCALE, "Change Vertical Scale"},
        {IDS_VALUE_NOT_IN_RANGE, "Value not in the range %g to %g"},
    });
}

// The static is built once, on the first call, and FillResources is handed over as a callback;
// later calls return the same object.
OWL::TModule& Module() {
    static OWL::TModule module("CLYWAVE", FillResources);
    return module;
}

} // namespace clywave

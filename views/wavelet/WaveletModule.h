#pragma once

// CLYWAVE's module: the library's resources (the wavelet view's menu,
// accelerators, dialogs, command hints and the library's own messages).
// Each part of the library adds its resources in a function of its own,
// declared here and called from FillResources when the module is first used.

#include "platform/owl/Module.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

namespace win {
class ResourceModule;
}

namespace clywave {

// ---- The library's strings.
// Command hints of the wavelet view's menu.
constexpr UINT IDS_WAVELET_SCALES_HINT = 400;  // "Change wavelet transformation scale parameter"
constexpr UINT IDS_WAVELET_ANIMATE_HINT = 442; // "Animate the wavelet graph by rotating it"
constexpr UINT IDS_WAVELET_STOP_HINT = 443;    // "Stop the wavelet graph animation"
constexpr UINT IDS_WAVELET_VERTICAL_SCALE_HINT = 444; // "Change the wavelet graph vertical scale"
// The view's name.
constexpr UINT IDS_WAVELET_VIEW_NAME = 1724; // "Wavelet Transform View"
// Captions of the view and its dialogs.
constexpr UINT IDS_WAVELET_SCALES = 6107;        // "Wavelet Scales"
constexpr UINT IDS_WAVELET_TYPE = 6110;          // "Wavelet Type: "
constexpr UINT IDS_CHANGE_VERTICAL_SCALE = 6115; // "Change Vertical Scale"
// A failed transform.
constexpr UINT IDS_WAVELET_TRANSFORM_FAILED = 6111; // "Wavelet Transform Failed"
constexpr UINT IDS_WAVELET_TRANSFORM_ERROR = 6112;  // "A error occurred while computing ..."
// The vertical-scale dialog's validator.
constexpr UINT IDS_VALUE_NOT_IN_RANGE = 32524; // "Value not in the range %g to %g"
void AddStringResources(win::ResourceModule& resources);

// ---- The wavelet view: its menu, keys, dialogs and commands.
constexpr UINT kWaveletViewMenu = 6100;         // popup "&Options"
constexpr UINT kWaveletViewAccelerators = 6100; // F7 animate, Esc stop
constexpr UINT kWaveletScalesDialog = 6108;     // the number of scales (edit 24401)
constexpr UINT kVerticalScaleDialog = 6117;     // the vertical scale (edit 6118)
constexpr int IDC_WAVELET_SCALES = 24401;
constexpr int IDC_VERTICAL_SCALE = 6118;
constexpr UINT CM_WAVELETSCALES = 400;          // "Wavelet &Scales..."
constexpr UINT CM_WAVELETTYPE_FIRST = 401;      // "Haar" ... "6x8": 401 to 441
constexpr UINT CM_WAVELETTYPE_LAST = 441;
constexpr UINT CM_WAVELETANIMATE = 442;         // "A&nimate\tF7"
constexpr UINT CM_WAVELETSTOPANIMATION = 443;   // "S&top Animation\tEsc"
constexpr UINT CM_WAVELETVERTICALSCALE = 444;   // "&Vertical Scale..."
void AddViewResources(win::ResourceModule& resources);

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

} // namespace clywave

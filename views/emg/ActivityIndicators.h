#pragma once

// The small bitmap-backed gauges that the EMG activity picture draws over
// its picture, one per muscle. TIndicator holds the place in the window,
// the picture under it (background), optional image frames, the palette, a
// full-scale value and a label; each kind draws a level its own way:
//   THIndicatorBar  the first frame fills from the left
//   TVIndicatorBar  the first frame fills from the bottom
//   TOvalIndicator  the first frame shows inside a centred oval
//   TZQVIndicator   translucent discs whose colour and size follow three
//                   thresholds (the activity picture's kind)
// Every kind composes off screen and copies to the target once, so a
// picture that redraws them several times a second does not flicker.

#include "platform/owl/DC.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>
#include <vector>

namespace clyemgvw {

class CLY_EXPORT TIndicator {
public:
    // The indicator's place as x, y, width and height (the rectangle's four
    // values taken as they are), `frameCount` frames (owned from now on),
    // the background (owned), the palette (not owned), full scale, label.
    TIndicator(const RECT& bounds, int frameCount, const HBITMAP* frames, HBITMAP background,
               HPALETTE palette, float maximum, const char* label);
    virtual ~TIndicator();
    TIndicator(const TIndicator&) = delete;
    TIndicator& operator=(const TIndicator&) = delete;

    virtual void Draw(OWL::TDC& dc, float level) = 0;

    // Bounds as (x, y, width, height) in a rectangle's four fields.
    void GetBounds(OWL::TRect& out) const;
    void SetBounds(const OWL::TRect& bounds);
    // A new place with a new background; the old background is freed.
    void Move(const RECT& bounds, HBITMAP background);
    // The background copied back over the indicator.
    void DrawBackground(OWL::TDC& dc);

    const std::string& Label() const { return LabelText; }
    float Maximum() const { return Full; }
    HBITMAP Background() const { return BackgroundBitmap; }

protected:
    int X, Y, W, H;
    float Full;
    HBITMAP BackgroundBitmap;
    std::vector<HBITMAP> Frames;
    HBITMAP FirstFrame = nullptr;
    HPALETTE Palette;
    std::string LabelText;
};

class CLY_EXPORT THIndicatorBar : public TIndicator {
public:
    using TIndicator::TIndicator;
    void Draw(OWL::TDC& dc, float level) override;
};

class CLY_EXPORT TVIndicatorBar : public TIndicator {
public:
    using TIndicator::TIndicator;
    void Draw(OWL::TDC& dc, float level) override;
};

class CLY_EXPORT TOvalIndicator : public TIndicator {
public:
    using TIndicator::TIndicator;
    void Draw(OWL::TDC& dc, float level) override;
};

class CLY_EXPORT TZQVIndicator : public TIndicator {
public:
    // No frames; thresholds t0 < t1 < t2 (low, medium, high).
    TZQVIndicator(const RECT& bounds, HBITMAP background, HPALETTE palette, float maximum,
                  const char* label, const float* thresholds);
    void Draw(OWL::TDC& dc, float level) override;

    // The discs a level gives, in drawing order: colour and size fraction.
    struct Disc {
        OWL::TColor colour;
        double size;
    };
    std::vector<Disc> DiscsFor(float level) const;
    // The disc's inset from the indicator's edges for a size fraction.
    void DiscInset(double size, int& ix, int& iy) const;

private:
    float Thresholds[3];
};

} // namespace clyemgvw

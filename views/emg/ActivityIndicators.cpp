/*
 * Draws gauges by composing the new look in a memory bitmap of the gauge's size and copying it to
 * the target in one step. The stored background is the picture below the gauge, so drawing a level
 * needs nothing of what the target already shows. Bars and ovals take their size from level /
 * Full, while TZQVIndicator compares the level with three thresholds. Work bitmaps are declared
 * before the DCs that select them, so the DCs are destroyed first and GDI can then delete the
 * bitmaps.
 */
#include "views/emg/ActivityIndicators.h"

#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/owl/Gdi.h"

#include <algorithm>
#include <cmath>

namespace clyemgvw {

namespace {

// A memory DC compatible with the screen, with a bitmap selected, for as
// long as the object lives.
class MemoryDC {
public:
    // A bitmap can be selected into just one DC at a time, so the one passed here must not be in
    // use by another. The former bitmap is kept because it has to go back before the DC is
    // deleted.
    explicit MemoryDC(HBITMAP bitmap) : Dc(::CreateCompatibleDC(nullptr)) {
        Old = ::SelectObject(Dc, bitmap);
    }
    ~MemoryDC() {
        ::SelectObject(Dc, Old);
        ::DeleteDC(Dc);
    }
    // A copy would delete the same DC twice.
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    operator HDC() const { return Dc; }

private:
    HDC Dc;
    HGDIOBJ Old;
};

// A screen-compatible bitmap of w x h, freed with the object.
class WorkBitmap {
public:
    WorkBitmap(int w, int h) {
        // The screen DC sets the colour format; a fresh memory DC holds a monochrome bitmap and
        // would yield a monochrome one.
        HDC screen = ::GetDC(nullptr);
        Bitmap = ::CreateCompatibleBitmap(screen, std::max(w, 1), std::max(h, 1));
        ::ReleaseDC(nullptr, screen);
    }
    ~WorkBitmap() { ::DeleteObject(Bitmap); }
    WorkBitmap(const WorkBitmap&) = delete;
    WorkBitmap& operator=(const WorkBitmap&) = delete;
    operator HBITMAP() const { return Bitmap; }

private:
    HBITMAP Bitmap;
};

// Copies a finished w x h picture from `source` to (x, y) of `dc` at the
// destination's own scale. A printed page maps each logical pixel to
// several device pixels; a plain block transfer copies only w x h of them
// and leaves the rest of the square black.
void Present(HDC dc, int x, int y, int w, int h, HDC source) {
    ::StretchBlt(dc, x, y, w, h, source, 0, 0, w, h, SRCCOPY);
}

} // namespace

// The last two fields of bounds are a width and a height, not edges: a 56-pixel square at (125,
// 72) comes as {125, 72, 56, 56}. A null frames pointer leaves the list empty and FirstFrame null,
// which the Draw methods check before using it.
TIndicator::TIndicator(const RECT& bounds, int frameCount, const HBITMAP* frames, HBITMAP background,
                       HPALETTE palette, float maximum, const char* label)
    : X(bounds.left), Y(bounds.top), W(bounds.right), H(bounds.bottom), Full(maximum),
      BackgroundBitmap(background), Palette(palette), LabelText(label ? label : "") {
    for (int i = 0; i < frameCount && frames; ++i) {
        Frames.push_back(frames[i]);
    }
    if (!Frames.empty()) {
        FirstFrame = Frames.front();
    }
}

TIndicator::~TIndicator() {
    for (HBITMAP frame : Frames) {
        ::DeleteObject(frame);
    }
    if (BackgroundBitmap) {
        ::DeleteObject(BackgroundBitmap);
    }
}

void TIndicator::GetBounds(OWL::TRect& out) const {
    out = OWL::TRect(X, Y, W, H);
}

void TIndicator::SetBounds(const OWL::TRect& bounds) {
    X = bounds.left;
    Y = bounds.top;
    W = bounds.right;
    H = bounds.bottom;
}

void TIndicator::Move(const RECT& bounds, HBITMAP background) {
    SetBounds(OWL::TRect(bounds.left, bounds.top, bounds.right, bounds.bottom));
    // The comparison lets a caller move the gauge and pass the bitmap it already holds without
    // that bitmap being deleted.
    if (BackgroundBitmap && BackgroundBitmap != background) {
        ::DeleteObject(BackgroundBitmap);
    }
    BackgroundBitmap = background;
}

void TIndicator::DrawBackground(OWL::TDC& dc) {
    if (!BackgroundBitmap) {
        return;
    }
    MemoryDC source(BackgroundBitmap);
    Present(dc, X, Y, W, H, source);
}

// ---------------------------------------------------------------------------

void THIndicatorBar::Draw(OWL::TDC& dc, float level) {
    // Guards the division below; the target is left as it is.
    if (Full <= 0.0f) {
        return;
    }
    // Levels outside 0 .. full scale show an empty or a full bar.
    const int a = std::clamp(static_cast<int>(W * level / Full), 0, W);
    // Both parts are copied from the same columns they land in, so the seam fits. With W 56, Full
    // 100 and level 25, a is 14: columns 0 to 13 come from the frame and 14 to 55 from the
    // background.
    WorkBitmap work(W, H);
    MemoryDC out(work);
    if (FirstFrame && a > 0) {
        MemoryDC frame(FirstFrame);
        ::BitBlt(out, 0, 0, a, H, frame, 0, 0, SRCCOPY);
    }
    if (BackgroundBitmap && a < W) {
        MemoryDC back(BackgroundBitmap);
        ::BitBlt(out, a, 0, W - a, H, back, a, 0, SRCCOPY);
    }
    Present(dc, X, Y, W, H, out);
}

void TVIndicatorBar::Draw(OWL::TDC& dc, float level) {
    if (Full <= 0.0f) {
        return;
    }
    // Here a is the first filled row, counted from the top: with H 56 and a quarter of full scale
    // it is 56 - 14 = 42, so rows 42 to 55 show the frame.
    const int a = std::clamp(static_cast<int>(H - H * level / Full), 0, H);
    WorkBitmap work(W, H);
    MemoryDC out(work);
    if (FirstFrame && a < H) {
        MemoryDC frame(FirstFrame);
        ::BitBlt(out, 0, a, W, H - a, frame, 0, a, SRCCOPY);
    }
    if (BackgroundBitmap && a > 0) {
        MemoryDC back(BackgroundBitmap);
        ::BitBlt(out, 0, 0, W, a, back, 0, 0, SRCCOPY);
    }
    Present(dc, X, Y, W, H, out);
}

void TOvalIndicator::Draw(OWL::TDC& dc, float level) {
    if (Full <= 0.0f) {
        return;
    }
    // A negative level counts by its magnitude, and one beyond full scale fills the square. The
    // minimum of 3 pixels keeps a small oval visible at level 0.
    const double f = std::min(1.0, std::fabs(static_cast<double>(level) / Full));
    const int ow = std::max(static_cast<int>(W * f), 3);
    const int oh = std::max(static_cast<int>(H * f), 3);

    // The mask: white with a black ellipse in the middle.
    WorkBitmap maskBitmap(W, H);
    MemoryDC mask(maskBitmap);
    ::PatBlt(mask, 0, 0, W, H, WHITENESS);
    // The DC's own black pen outlines it in the same black.
    const HGDIOBJ oldBrush = ::SelectObject(mask, ::GetStockObject(BLACK_BRUSH));
    const int left = (W - ow) / 2, top = (H - oh) / 2;
    ::Ellipse(mask, left, top, left + ow, top + oh);
    ::SelectObject(mask, oldBrush);

    // Background outside the ellipse, the frame inside it:
    // ((back ^ frame) & mask) ^ frame.
    WorkBitmap work(W, H);
    MemoryDC out(work);
    HPALETTE oldPalette = nullptr;
    if (Palette) {
        oldPalette = ::SelectPalette(out, Palette, FALSE);
        ::RealizePalette(out);
    }
    if (BackgroundBitmap) {
        MemoryDC back(BackgroundBitmap);
        ::BitBlt(out, 0, 0, W, H, back, 0, 0, SRCCOPY);
    }
    // Where the mask is black (0) the AND clears the pixel and the last XOR leaves the frame;
    // where it is white (all ones) the two XORs with the frame cancel out and the background
    // returns.
    if (FirstFrame) {
        MemoryDC frame(FirstFrame);
        ::BitBlt(out, 0, 0, W, H, frame, 0, 0, SRCINVERT);
        ::BitBlt(out, 0, 0, W, H, mask, 0, 0, SRCAND);
        ::BitBlt(out, 0, 0, W, H, frame, 0, 0, SRCINVERT);
    }
    Present(dc, X, Y, W, H, out);
    if (oldPalette) {
        ::SelectPalette(out, oldPalette, FALSE);
    }
}

// ---------------------------------------------------------------------------

TZQVIndicator::TZQVIndicator(const RECT& bounds, HBITMAP background, HPALETTE palette,
                             float maximum, const char* label, const float* thresholds)
    : TIndicator(bounds, 0, nullptr, background, palette, maximum, label) {
    // The values are copied, so a later change to the caller's thresholds needs a new indicator.
    for (int i = 0; i < 3; ++i) {
        Thresholds[i] = thresholds ? thresholds[i] : 0.0f;
    }
}

// The previous colour stays beneath at its full size while the next one grows over it, and is
// dropped once it would be covered. With thresholds 2, 4 and 6, level 1 gives green 0.1665; level
// 2.5 gives green 0.333 under yellow 0.1665; level 5 gives yellow 0.666 under red 0.5; a level
// above 6 gives red 1.0 alone.
std::vector<TZQVIndicator::Disc> TZQVIndicator::DiscsFor(float level) const {
    const OWL::TColor green(0, 255, 0), yellow(255, 255, 0), red(255, 0, 0);
    const double l = level, t0 = Thresholds[0], t1 = Thresholds[1], t2 = Thresholds[2];
    std::vector<Disc> discs;
    if (l <= t0) {
        // A level of t0 or less than 0 stays finite even with t0 = 0.
        discs.push_back({green, (t0 > 0.0 && l < t0) ? 0.333 * std::max(l, 0.0) / t0 : 0.333});
    } else if (l <= t1) {
        const double s2 = std::min(0.666, t1 > t0 ? 0.666 * (l - t0) / (t1 - t0) : 0.666);
        if (s2 < 0.333) {
            discs.push_back({green, 0.333});
        }
        discs.push_back({yellow, s2});
    } else if (l <= t2) {
        const double s2 = std::min(1.0, t2 > t1 ? (l - t1) / (t2 - t1) : 1.0);
        if (s2 < 0.666) {
            discs.push_back({yellow, 0.666});
        }
        discs.push_back({red, s2});
    } else {
        discs.push_back({red, 1.0});
    }
    return discs;
}

// The inset is cut to a whole pixel and Draw takes it off both sides, so the disc stays centred: W
// 56 at size 0.5 gives (28 + 0.5) * 0.5, cut to 14, which leaves a width of 28.
void TZQVIndicator::DiscInset(double size, int& ix, int& iy) const {
    ix = static_cast<int>(((1.0 - size) * W + 0.5) * 0.5);
    iy = static_cast<int>(((1.0 - size) * H + 0.5) * 0.5);
}

// Full scale plays no part here. If GDI+ cannot create its graphics object, the plain background
// is still presented.
void TZQVIndicator::Draw(OWL::TDC& dc, float level) {
    WorkBitmap work(W, H);
    MemoryDC out(work);
    if (BackgroundBitmap) {
        MemoryDC back(BackgroundBitmap);
        ::BitBlt(out, 0, 0, W, H, back, 0, 0, SRCCOPY);
    }
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(out, &graphics) == Ok) {
        GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
        GdipSetPageUnit(graphics, UnitPixel);
        GdipSetCompositingQuality(graphics, CompositingQualityHighSpeed);
        for (const Disc& disc : DiscsFor(level)) {
            GpSolidFill* brush = nullptr;
            // Alpha 192 of 255 lets about a quarter of what lies below show through. The fresh
            // background is needed for that reason: discs laid over earlier discs would grow
            // denser with each redraw.
            if (GdipCreateSolidFill(MakeARGB(192, disc.colour.Red(), disc.colour.Green(),
                                             disc.colour.Blue()),
                                    &brush) != Ok) {
                continue;
            }
            int ix = 0, iy = 0;
            DiscInset(disc.size, ix, iy);
            GdipFillEllipseI(graphics, brush, ix, iy, W - 2 * ix, H - 2 * iy);
            GdipDeleteBrush(brush);
        }
        // Released while the memory DC it draws on still exists, and before the copy, so that its
        // drawing has reached the bitmap.
        GdipDeleteGraphics(graphics);
    }
    Present(dc, X, Y, W, H, out);
}

} // namespace clyemgvw

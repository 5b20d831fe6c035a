// Lines written straight into a picture's scanlines give exactly the pixels
// of the general path (the painter, which printers use): many random lines
// of every slope, ends inside and outside the picture, every mix mode, clip
// rectangles and regions, and the usual mappings.

#include "TestSupport.h"

#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/LineRaster.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using owltest::Canvas;
using namespace OWL;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr COLORREF kPen = RGB(0xF0, 0x3C, 0x55);

// Direct drawing off while a scope runs: the general path draws.
class GeneralPathScope {
public:
    GeneralPathScope() { detail::SetDirectLineDrawing(false); }
    ~GeneralPathScope() { detail::SetDirectLineDrawing(true); }
    GeneralPathScope(const GeneralPathScope&) = delete;
    GeneralPathScope& operator=(const GeneralPathScope&) = delete;
};

// A background of coloured stripes both ways, so that every mix mode
// gives something different from its neighbours.
void PaintBackground(Canvas& c) {
    const COLORREF colours[] = {RGB(0x0F, 0xCC, 0x5A), RGB(0xFF, 0xFF, 0xFF), RGB(0x12, 0x34, 0x56),
                                RGB(0, 0, 0), RGB(0xA5, 0x5A, 0xC3)};
    for (int i = 0; i < 8; ++i) {
        TBrush brush(TColor(colours[i % 5]));
        c.Dc.FillRect(TRect(i * 8, 0, i * 8 + 8, kHeight), brush);
    }
    for (int i = 0; i < 4; ++i) {
        TBrush brush(TColor(colours[(i + 2) % 5]));
        c.Dc.FillRect(TRect(0, i * 12 + 4, kWidth, i * 12 + 7), brush);
    }
}

enum class Mapping { Text, YUp, Double, ThreeHalves };
enum class Clip { None, Rectangle, Region };

void SetMapping(HDC dc, Mapping mapping) {
    switch (mapping) {
    case Mapping::Text: break;
    case Mapping::YUp: // the sweep views' drawing coordinates
        ::SetMapMode(dc, MM_ANISOTROPIC);
        ::SetWindowExtEx(dc, kWidth, kHeight, nullptr);
        ::SetWindowOrgEx(dc, 0, kHeight, nullptr);
        ::SetViewportExtEx(dc, kWidth, -kHeight, nullptr);
        break;
    case Mapping::Double:
        ::SetMapMode(dc, MM_ANISOTROPIC);
        ::SetWindowExtEx(dc, 1, 1, nullptr);
        ::SetViewportExtEx(dc, 2, 2, nullptr);
        ::SetViewportOrgEx(dc, 3, -5, nullptr);
        break;
    case Mapping::ThreeHalves: // device points that need rounding
        ::SetMapMode(dc, MM_ANISOTROPIC);
        ::SetWindowExtEx(dc, 2, 2, nullptr);
        ::SetViewportExtEx(dc, 3, -3, nullptr);
        ::SetViewportOrgEx(dc, 0, 40, nullptr);
        break;
    }
}

void SetClip(HDC dc, Clip clip) {
    switch (clip) {
    case Clip::None: break;
    case Clip::Rectangle: ::IntersectClipRect(dc, 9, 7, 51, 38); break;
    case Clip::Region: {
        // An L-shaped area and a separate block: several rectangles.
        HRGN area = ::CreateRectRgn(4, 3, 30, 40);
        HRGN arm = ::CreateRectRgn(4, 30, 60, 44);
        HRGN block = ::CreateRectRgn(40, 5, 55, 20);
        ::CombineRgn(area, area, arm, RGN_OR);
        ::CombineRgn(area, area, block, RGN_OR);
        ::SelectClipRgn(dc, area);
        ::DeleteObject(area);
        ::DeleteObject(arm);
        ::DeleteObject(block);
        break;
    }
    }
}

// Random lines: short ones like a graph's, long ones across the clip
// edges and the picture's, vertical and horizontal runs, lines of no
// length, and polylines that turn back on themselves.
struct Drawing {
    std::vector<std::vector<TPoint>> chains;
};

Drawing RandomDrawing(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> anywhere(-20, 84);
    std::uniform_int_distribution<int> step(-6, 6);
    std::uniform_int_distribution<int> kind(0, 5);
    Drawing drawing;
    for (int c = 0; c < 12; ++c) {
        std::vector<TPoint> chain{{anywhere(rng), anywhere(rng)}};
        for (int i = 0; i < 8; ++i) {
            const TPoint last = chain.back();
            switch (kind(rng)) {
            case 0: chain.emplace_back(anywhere(rng), anywhere(rng)); break;
            case 1: chain.emplace_back(last.x, anywhere(rng)); break;
            case 2: chain.emplace_back(anywhere(rng), last.y); break;
            case 3: chain.push_back(last); break;
            case 4: // down to a minimum and back up, as an EMG column
                chain.emplace_back(last.x + 1, last.y - 3 * std::abs(step(rng)));
                chain.emplace_back(last.x + 1, last.y + std::abs(step(rng)));
                break;
            default: chain.emplace_back(last.x + step(rng), last.y + step(rng)); break;
            }
        }
        drawing.chains.push_back(std::move(chain));
    }
    // Traces of small steps that stay inside the middle of the picture
    // (and of the clip rectangle and the region's first part), as a
    // graph's usually do, with steps of no length and straight runs.
    std::uniform_int_distribution<int> small(-3, 3);
    for (int c = 0; c < 4; ++c) {
        std::vector<TPoint> chain{{std::uniform_int_distribution<int>(12, 26)(rng),
                                   std::uniform_int_distribution<int>(10, 34)(rng)}};
        for (int i = 0; i < 16; ++i) {
            const TPoint last = chain.back();
            const int dx = i % 5 == 3 ? 0 : small(rng);
            const int dy = i % 7 == 2 ? 0 : small(rng);
            chain.emplace_back(std::clamp(last.x + dx, 10, 28), std::clamp(last.y + dy, 8, 36));
        }
        drawing.chains.push_back(std::move(chain));
    }
    return drawing;
}

std::vector<COLORREF> Pixels(Canvas& c) {
    ::SetMapMode(c.Dc, MM_TEXT);
    ::SetWindowOrgEx(c.Dc, 0, 0, nullptr);
    ::SetViewportOrgEx(c.Dc, 0, 0, nullptr);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            pixels.push_back(::GetPixel(c.Dc, x, y));
        }
    }
    return pixels;
}

// The drawing with a one-pixel pen: odd chains line by line, even ones as
// polylines.
std::vector<COLORREF> DrawThin(const Drawing& drawing, int rop2, Mapping mapping, Clip clip) {
    Canvas c(kWidth, kHeight);
    PaintBackground(c);
    SetMapping(c.Dc, mapping);
    SetClip(c.Dc, clip);
    c.Dc.SetROP2(rop2);
    TPen pen(TColor(kPen), 0);
    c.Dc.SelectObject(pen);
    for (std::size_t i = 0; i < drawing.chains.size(); ++i) {
        const auto& chain = drawing.chains[i];
        if (i % 2 == 0) {
            c.Dc.Polyline(chain.data(), static_cast<int>(chain.size()));
            continue;
        }
        c.Dc.MoveTo(chain.front());
        for (std::size_t k = 1; k < chain.size(); ++k) {
            c.Dc.LineTo(chain[k]);
        }
    }
    c.Dc.RestorePen();
    return Pixels(c);
}

// Leaves a picture for a person to look at, four times enlarged.
void SavePicture(const std::vector<COLORREF>& pixels, const std::string& name) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF c = pixels[static_cast<std::size_t>(y * kWidth + x)];
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    image.scaled(kWidth * 4, kHeight * 4).save(QString::fromStdString((owltest::OutputDir() / name).string()));
}

std::string Where(std::size_t index) {
    return "at (" + std::to_string(index % kWidth) + ", " + std::to_string(index / kWidth) + ")";
}

class ThinLinesTest : public ::testing::TestWithParam<int> {};

TEST_P(ThinLinesTest, DirectPixelsAreThoseOfTheGeneralPath) {
    const int rop2 = GetParam();
    unsigned seed = static_cast<unsigned>(rop2) * 7919u;
    for (Mapping mapping : {Mapping::Text, Mapping::YUp, Mapping::Double, Mapping::ThreeHalves}) {
        for (Clip clip : {Clip::None, Clip::Rectangle, Clip::Region}) {
            SCOPED_TRACE("mapping " + std::to_string(static_cast<int>(mapping)) + ", clip " +
                         std::to_string(static_cast<int>(clip)));
            const Drawing drawing = RandomDrawing(++seed);
            const std::vector<COLORREF> direct = DrawThin(drawing, rop2, mapping, clip);
            std::vector<COLORREF> general;
            {
                GeneralPathScope scope;
                general = DrawThin(drawing, rop2, mapping, clip);
            }
            if (rop2 == R2_COPYPEN && mapping == Mapping::YUp && clip == Clip::Region) {
                SavePicture(direct, "owl-lines-direct.png");
                SavePicture(general, "owl-lines-general.png");
            }
            for (std::size_t i = 0; i < direct.size(); ++i) {
                ASSERT_EQ(direct[i], general[i]) << Where(i);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMixMode, ThinLinesTest,
                         ::testing::Values(R2_BLACK, R2_NOTMERGEPEN, R2_MASKNOTPEN, R2_NOTCOPYPEN,
                                           R2_MASKPENNOT, R2_NOT, R2_XORPEN, R2_NOTMASKPEN, R2_MASKPEN,
                                           R2_NOTXORPEN, R2_NOP, R2_MERGENOTPEN, R2_COPYPEN,
                                           R2_MERGEPENNOT, R2_MERGEPEN, R2_WHITE));

TEST(ScanlineLinesTest, XorLinesDrawnTwiceLeaveNoTrace) {
    const Drawing drawing = RandomDrawing(42);
    Canvas c(kWidth, kHeight);
    PaintBackground(c);
    const std::vector<COLORREF> before = Pixels(c);
    SetClip(c.Dc, Clip::Region);
    c.Dc.SetROP2(R2_XORPEN);
    TPen pen(TColor(kPen), 0);
    c.Dc.SelectObject(pen);
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& chain : drawing.chains) {
            c.Dc.Polyline(chain.data(), static_cast<int>(chain.size()));
        }
    }
    c.Dc.RestorePen();
    EXPECT_EQ(Pixels(c), before);
}

// A two-pixel line is a 2 x 2 block, reaching one pixel up and left, at
// every pixel of the one-pixel line and at its end point. The reference is
// made of one-pixel lines and single pixels on the general path.
TEST(ScanlineLinesTest, TwoPixelLinesAreBlocksAlongTheOnePixelLine) {
    for (Clip clip : {Clip::None, Clip::Rectangle, Clip::Region}) {
        SCOPED_TRACE("clip " + std::to_string(static_cast<int>(clip)));
        const Drawing drawing = RandomDrawing(1000 + static_cast<unsigned>(clip));
        Canvas direct(kWidth, kHeight);
        PaintBackground(direct);
        SetClip(direct.Dc, clip);
        TPen wide(TColor(kPen), 2);
        direct.Dc.SelectObject(wide);
        for (std::size_t i = 0; i < drawing.chains.size(); ++i) {
            const auto& chain = drawing.chains[i];
            if (i % 2 == 0) {
                direct.Dc.Polyline(chain.data(), static_cast<int>(chain.size()));
                continue;
            }
            direct.Dc.MoveTo(chain.front());
            for (std::size_t k = 1; k < chain.size(); ++k) {
                direct.Dc.LineTo(chain[k]);
            }
        }
        direct.Dc.RestorePen();

        Canvas reference(kWidth, kHeight);
        PaintBackground(reference);
        SetClip(reference.Dc, clip);
        {
            GeneralPathScope scope;
            TPen thin(TColor(kPen), 0);
            reference.Dc.SelectObject(thin);
            for (const auto& chain : drawing.chains) {
                for (std::size_t k = 1; k < chain.size(); ++k) {
                    const TPoint a = chain[k - 1];
                    const TPoint b = chain[k];
                    if (a == b) {
                        continue; // a line of no length draws nothing
                    }
                    for (const TPoint offset : {TPoint(0, 0), TPoint(-1, 0), TPoint(0, -1), TPoint(-1, -1)}) {
                        reference.Dc.MoveTo(a + offset);
                        reference.Dc.LineTo(b + offset);
                        ::SetPixel(reference.Dc, b.x + offset.x, b.y + offset.y, kPen);
                    }
                }
            }
            reference.Dc.RestorePen();
        }
        const std::vector<COLORREF> got = Pixels(direct);
        const std::vector<COLORREF> expected = Pixels(reference);
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], expected[i]) << Where(i);
        }
    }
}

} // namespace

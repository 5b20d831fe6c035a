/*
 * Draws and drives tool bar buttons and separators with Qt widgets behind OWL gadgets. A button's
 * widget turns Qt paint and mouse events into calls on its gadget, which paints into a memory
 * bitmap that the widget then copies to the screen. A click travels from press to release to
 * activation, which posts WM_COMMAND to the gadget window's parent, or to the gadget window when
 * it has no parent. The same receiver answers whether the command is enabled and checked, and that
 * answer sets the button's look. Glyph bitmaps load lazily, once the gadget has a window whose
 * module can supply them.
 */
#include "platform/owl/ButtonGadget.h"

#include "platform/owl/ControlBar.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiPrivate.h"
#include "platform/owl/QtText.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace OWL {

namespace {

// Width of a button's border on each side, and the room between the border
// and the glyph.
constexpr int kBorder = 1;
constexpr int kGlyphMargin = 2;
constexpr TColor kShadow{128, 128, 128};
constexpr TColor kHighlight{255, 255, 255};

// The pixels of a bitmap (painting on it ended); null for a bad handle.
const QImage* ImageOf(const TBitmap& bitmap) {
    auto* object = detail::LookupAs<detail::BitmapObject>(bitmap.GetHandle(), detail::ObjectKind::Bitmap);
    return object ? object->surface->Image() : nullptr;
}

// Compares red, green and blue only; the pixel's alpha plays no part, so a bitmap without
// meaningful alpha still matches.
bool SameColour(QRgb pixel, const TColor& colour) {
    return qRed(pixel) == colour.Red() && qGreen(pixel) == colour.Green() && qBlue(pixel) == colour.Blue();
}

QRgb ToRgb(const TColor& colour) { return qRgb(colour.Red(), colour.Green(), colour.Blue()); }

void FillSolid(TDC& dc, const TRect& rect, const TColor& colour) { dc.FillRect(rect, TBrush(colour)); }

// A 3-D edge: `topLeft` on the top and left sides, `bottomRight` on the others.
void DrawEdge(TDC& dc, const TRect& r, const TColor& topLeft, const TColor& bottomRight) {
    // The bottom and right strips are filled last, so the top right and bottom left corner pixels
    // take the `bottomRight` colour.
    FillSolid(dc, TRect(r.left, r.top, r.right, r.top + kBorder), topLeft);
    FillSolid(dc, TRect(r.left, r.top, r.left + kBorder, r.bottom), topLeft);
    FillSolid(dc, TRect(r.left, r.bottom - kBorder, r.right, r.bottom), bottomRight);
    FillSolid(dc, TRect(r.right - kBorder, r.top, r.right, r.bottom), bottomRight);
}

// The widget of a button gadget: paints the gadget through a memory DC and
// hands the mouse to it in the gadget window's client coordinates.
class ButtonFace : public QWidget {
public:
    ButtonFace(TButtonGadget& gadget, QWidget* parent) : QWidget(parent), Gadget(gadget) {
        // Qt no longer clears the background before a paint, so paintEvent has to supply the
        // pixels itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }
    bool Hot = false;

protected:
    void paintEvent(QPaintEvent*) override {
        // A widget without area has nothing to show, and no bitmap of zero size is asked for.
        if (width() <= 0 || height() <= 0) {
            return;
        }
        TScreenDC screen;
        // The bitmap is declared before the memory DC that draws on it, so the DC is destroyed
        // first and never outlives its target.
        TBitmap face(screen, width(), height());
        TMemoryDC dc(face);
        Gadget.PaintGadget(dc);
        if (const QImage* image = ImageOf(face)) {
            QPainter(this).drawImage(0, 0, *image);
        }
    }
    // Qt keeps sending the mouse to the pressed widget until release, so LButtonUp also hears a
    // release outside the button and must test the point. A double click's second press arrives
    // here too, through QWidget's default double-click handler.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            Gadget.LButtonDown(MK_LBUTTON, InWindow(event->position()));
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            Gadget.LButtonUp(0, InWindow(event->position()));
        }
    }
    void enterEvent(QEnterEvent*) override {
        // PaintGadget reads this flag to decide on the raised border, so each change of it needs a
        // repaint.
        Hot = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        Hot = false;
        update();
    }

private:
    // Qt reports positions relative to this widget, while the gadget compares with its bounds in
    // the gadget window. With bounds starting at x = 30, a press at 5.7 becomes 35.
    TPoint InWindow(const QPointF& p) const {
        const TRect& bounds = Gadget.GetBounds();
        return TPoint(bounds.left + static_cast<int>(p.x()), bounds.top + static_cast<int>(p.y()));
    }

    TButtonGadget& Gadget;
};

// An etched line down the middle of a separator.
class SeparatorLine : public QWidget {
public:
    SeparatorLine(bool line, QWidget* parent) : QWidget(parent), Line(line) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(ToRgb(TColor::Sys3dFace)));
        if (Line) {
            // For a width of 6 the shadow goes in column 2 and the highlight in column 3; two rows
            // stay free at top and bottom.
            const int x = width() / 2 - 1;
            painter.fillRect(QRect(x, 2, 1, height() - 4), QColor(ToRgb(kShadow)));
            painter.fillRect(QRect(x + 1, 2, 1, height() - 4), QColor(ToRgb(kHighlight)));
        }
    }

private:
    bool Line;
};

// The bar a gadget sits in, when it is a dockable bar.
TDockableControlBar* BarOf(const TGadget& gadget) {
    return dynamic_cast<TDockableControlBar*>(gadget.GetGadgetWindow());
}

// Who hears a button's command: the gadget window's parent (the frame),
// else the gadget window itself.
TWindow* CommandReceiver(const TGadget& gadget) {
    TGadgetWindow* window = gadget.GetGadgetWindow();
    if (!window) {
        return nullptr;
    }
    return window->GetParentO() ? window->GetParentO() : window;
}

// Asks a button's command: a handler's Enable and SetCheck reach the
// button (a check only changes buttons that stay down).
class TButtonGadgetEnabler : public TCommandEnabler {
public:
    TButtonGadgetEnabler(TButtonGadget& gadget, HWND receiver)
        : TCommandEnabler(static_cast<UINT>(gadget.GetId()), receiver), Gadget(gadget) {}

    void SetCheck(int state) override {
        // The base class is told of every check, even for plain buttons, whose own state is left
        // alone below.
        TCommandEnabler::SetCheck(state);
        if (Gadget.GetButtonType() != TButtonGadget::Command && Gadget.GetButtonType() != TButtonGadget::RepeatCmd) {
            Gadget.SetButtonState(state == Checked         ? TButtonGadget::Down
                                  : state == Indeterminate ? TButtonGadget::Indeterminate
                                                           : TButtonGadget::Up);
        }
    }

private:
    TButtonGadget& Gadget;
};

} // namespace

// ---------------------------------------------------------------------------
// TCelArray

TCelArray::TCelArray(TBitmap* bitmap, int numCels) : Bitmap(bitmap), NumCelsInArray(numCels < 1 ? 1 : numCels) {
    // The constructor raises a cell count below 1 to 1, so the division below is safe from zero. A
    // bitmap 48 pixels wide with 3 cells gives cells 16 wide; at 50 wide they are still 16, and
    // the last two columns belong to no cell.
    BITMAP info{};
    if (Bitmap && Bitmap->IsValid() && Bitmap->GetObject(info)) {
        Size = TSize(info.bmWidth / NumCelsInArray, info.bmHeight);
    }
}

TCelArray::~TCelArray() = default;

// Cell 2 of 16 by 16 cells is (32, 0, 48, 16). The index is not checked, so callers must stay
// within 0 to NumCels() - 1.
TRect TCelArray::CelRect(int cel) const {
    return TRect(cel * Size.cx, 0, (cel + 1) * Size.cx, Size.cy);
}

// ---------------------------------------------------------------------------
// TUIFace

TUIFace::TUIFace(const TRect& faceRect, const TBitmap& bitmap, const TColor& bkgndColor, const TColor& fillColor)
    : Rect(faceRect), Bitmap(bitmap), BkgndColor(bkgndColor), FillColor(fillColor) {}

void TUIFace::Paint(TDC& dc, const TRect& srcRect, const TPoint& dstPt, TState state, bool pressed, bool fillFace) {
    if (fillFace) {
        FillSolid(dc, Rect, FillColor);
    }
    const QImage* bitmap = ImageOf(Bitmap);
    if (!bitmap) {
        return;
    }
    const QImage source = bitmap->copy(srcRect.left, srcRect.top, srcRect.Width(), srcRect.Height())
                              .convertToFormat(QImage::Format_ARGB32);
    // The background colour becomes transparent, so the face shows through.
    // A disabled glyph is embossed: its dark pixels become a grey shadow
    // over a white highlight one pixel down and right.
    QImage glyph(source.width() + 1, source.height() + 1, QImage::Format_ARGB32);
    // The image is one pixel larger each way than the source, which leaves room for the highlight
    // written at x + 1, y + 1.
    glyph.fill(Qt::transparent);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = source.pixel(x, y);
            if (SameColour(pixel, BkgndColor)) {
                continue;
            }
            if (state != Disabled) {
                // Forces full opacity, since source pixels may carry an alpha of 0 and would then
                // vanish when blended.
                glyph.setPixel(x, y, pixel | 0xFF000000u);
            } else if (qGray(pixel) < 160) {
                // Only dark pixels are embossed: black has a grey value of 0 and counts, white has
                // 255 and is dropped.
                glyph.setPixel(x + 1, y + 1, ToRgb(kHighlight));
            }
        }
    }
    // The shadow needs its own pass after all highlights. With dark pixels at (3,3) and (4,4), the
    // first pass puts highlights at (4,4) and (5,5); this one turns (4,4) to shadow and leaves
    // (5,5) white. In a single pass, a later highlight could cover a shadow already drawn.
    if (state == Disabled) {
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                const QRgb pixel = source.pixel(x, y);
                if (!SameColour(pixel, BkgndColor) && qGray(pixel) < 160) {
                    glyph.setPixel(x, y, ToRgb(kShadow));
                }
            }
        }
    }
    const int shift = pressed ? 1 : 0;
    TPoint at(Rect.left + dstPt.x + shift, Rect.top + dstPt.y + shift);
    // Only the top left corner is converted to device coordinates; the glyph itself is drawn pixel
    // for pixel, without scaling.
    dc.LPtoDP(&at);
    detail::DeviceContext* device = detail::LookupDc(dc.GetHDC());
    QPainter* painter = device ? device->BeginDraw(R2_COPYPEN) : nullptr;
    if (!painter) {
        return;
    }
    // Blending by alpha is what lets the transparent background pixels leave the face untouched.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(QPoint(at.x, at.y), glyph);
    device->AfterDraw(QRect(at.x, at.y, glyph.width(), glyph.height()));
}

// ---------------------------------------------------------------------------
// TSeparatorGadget

TSeparatorGadget::TSeparatorGadget(int size, bool showSeparator) : TGadget(0, None), Size(size), ShowSeparator(showSeparator) {}

void TSeparatorGadget::GetDesiredSize(TSize& size) const { size = TSize(Size, 0); }

QWidget* TSeparatorGadget::CreateWidget(QWidget* parent) { return new SeparatorLine(ShowSeparator, parent); }

// ---------------------------------------------------------------------------
// TButtonGadget

TButtonGadget::TButtonGadget(TResId glyph, int id, TType type, bool enabled, TState state, bool sharedGlyph)
    : TGadget(id, None), Glyph(glyph), Type(type), State(state), Enabled(enabled), SharedGlyph(sharedGlyph) {}

TButtonGadget::~TButtonGadget() = default;

void TButtonGadget::SetButtonState(TState state) {
    // Enablers may set the same state again and again, so only a real change causes a repaint.
    if (State != state) {
        State = state;
        Repaint();
    }
}

void TButtonGadget::SetEnabled(bool enabled) {
    if (Enabled != enabled) {
        Enabled = enabled;
        if (!Enabled) {
            // Dropping the press here means that a later release finds Pressed false and sends no
            // command.
            Pressed = false;
        }
        Repaint();
    }
}

void TButtonGadget::SetPressed(bool pressed) {
    if (Pressed != pressed) {
        Pressed = pressed;
        Repaint();
    }
}

void TButtonGadget::Repaint() {
    // There is no widget until CreateWidget has run; state set before then simply shows at the
    // first paint.
    if (QWidget* widget = GetWidget()) {
        widget->update();
    }
}

TCelArray* TButtonGadget::GetCelArray() {
    if (!CelsLoaded && GetGadgetWindow()) {
        // Set before the attempt, so a missing resource is looked up once and not at every paint.
        // Calls made before the gadget has a window leave it false, so loading can still happen
        // later.
        CelsLoaded = true;
        const TModule* module = GetGadgetWindow()->GetModule();
        if (module && !SharedGlyph) {
            auto bitmap = std::make_unique<TBitmap>(*module, static_cast<UINT>(Glyph.GetInt()));
            if (bitmap->IsValid()) {
                Cels = std::make_unique<TCelArray>(bitmap.release(), 1);
            }
        }
    }
    return Cels.get();
}

void TButtonGadget::GetDesiredSize(TSize& size) const {
    // The glyph's size is known once the gadget is in a window.
    TSize glyph(16, 16);
    if (TCelArray* cels = const_cast<TButtonGadget*>(this)->GetCelArray()) {
        glyph = cels->CelSize();
    }
    // A 16 by 16 glyph needs 2 * (1 + 2) = 6 more pixels each way, giving a 22 by 22 button.
    const int room = 2 * (kBorder + kGlyphMargin);
    size = TSize(glyph.cx + room, glyph.cy + room);
}

void TButtonGadget::CommandEnable() {
    TWindow* receiver = CommandReceiver(*this);
    if (!receiver) {
        return;
    }
    TButtonGadgetEnabler enabler(*this, GetGadgetWindow()->GetHandle());
    receiver->RouteCommandEnable(nullptr, enabler);
    // A command nobody handles is disabled.
    SetEnabled(enabler.GetHandled() && enabler.GetEnabled());
}

void TButtonGadget::LButtonDown(UINT, const TPoint&) {
    if (!Enabled) {
        return;
    }
    SetPressed(true);
    if (TDockableControlBar* bar = BarOf(*this); bar && bar->GetHintMode() == TDockableControlBar::PressHints) {
        bar->SetHintCommand(GetId());
    }
}

void TButtonGadget::LButtonUp(UINT, const TPoint& point) {
    // Covers a release with no press before it, and a press cancelled by SetEnabled(false).
    if (!Pressed) {
        return;
    }
    SetPressed(false);
    if (TDockableControlBar* bar = BarOf(*this); bar && bar->GetHintMode() == TDockableControlBar::PressHints) {
        bar->SetHintCommand(-1);
    }
    // Sliding off the button before letting go cancels the click.
    if (Enabled && GetBounds().Contains(point)) {
        Activate(point);
    }
}

void TButtonGadget::Activate(const TPoint&) {
    if (Type == NonExclusive) {
        SetButtonState(State == Down ? Up : Down);
    } else if (Type == Exclusive || Type == SemiExclusive) {
        SetButtonState(Down);
    }
    if (TWindow* receiver = CommandReceiver(*this)) {
        // Posting queues the command, so its handler runs after this mouse event is done. The id
        // travels in the low word, so only its lower 16 bits arrive.
        receiver->PostMessage(WM_COMMAND, MAKEWPARAM(GetId(), 0), 0);
    }
}

void TButtonGadget::ComputeBitmapOrigin(const TRect& faceRect) {
    TSize glyph(0, 0);
    if (TCelArray* cels = GetCelArray()) {
        glyph = cels->CelSize();
    }
    // Centres the glyph: a face from 1 to 21 with a glyph 16 wide gives 1 + (20 - 16) / 2 = 3.
    BitmapOrigin = TPoint(faceRect.left + (faceRect.Width() - glyph.cx) / 2,
                          faceRect.top + (faceRect.Height() - glyph.cy) / 2);
}

void TButtonGadget::PaintGadget(TDC& dc) {
    const TRect whole(0, 0, GetBounds().Width(), GetBounds().Height());
    FillSolid(dc, whole, TColor::Sys3dFace);
    const auto* face = dynamic_cast<const ButtonFace*>(GetWidget());
    // Being pressed or down wins over the hover border, so a held button looks sunken under the
    // mouse.
    if (Pressed || State == Down) {
        DrawEdge(dc, whole, kShadow, kHighlight);
    } else if (Enabled && face && face->Hot) {
        // Flat style: the border shows while the mouse is over the button.
        DrawEdge(dc, whole, kHighlight, kShadow);
    }
    const TRect faceRect(whole.left + kBorder, whole.top + kBorder, whole.right - kBorder, whole.bottom - kBorder);
    // Must come before PaintFace, which reads the BitmapOrigin set here.
    ComputeBitmapOrigin(faceRect);
    PaintFace(dc, faceRect);
}

void TButtonGadget::PaintFace(TDC& dc, const TRect& faceRect) {
    TCelArray* cels = GetCelArray();
    if (!cels) {
        return;
    }
    // Disabled takes precedence over Down, and an Indeterminate button is drawn as Normal.
    const TUIFace::TState state = !Enabled ? TUIFace::Disabled : State == Down ? TUIFace::Down : TUIFace::Normal;
    TUIFace face(faceRect, cels->GetBitmap(), TColor::LtGray, TColor::Sys3dFace);
    // Paint adds the face's corner back, so it is subtracted here: an origin of 3 on a face
    // starting at 1 is passed as 2. No fill is asked for, because PaintGadget has already filled
    // the whole button.
    face.Paint(dc, cels->CelRect(GetGlyphIndex()), BitmapOrigin - faceRect.TopLeft(), state, Pressed, false);
}

QWidget* TButtonGadget::CreateWidget(QWidget* parent) {
    auto* face = new ButtonFace(*this, parent);
    TGadgetWindow* window = GetGadgetWindow();
    // The tooltip comes from the window that also receives the command: the parent if there is
    // one, else the gadget window.
    const TWindow* hints = window && window->GetParentO() ? window->GetParentO() : window;
    if (hints) {
        char tip[256] = {};
        if (hints->GetHintText(static_cast<UINT>(GetId()), tip, sizeof tip, htTooltip) > 0) {
            face->setToolTip(detail::FromCp1252(tip));
        }
    }
    return face;
}

} // namespace OWL

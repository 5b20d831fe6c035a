#include "app/shell/SplashDialog.h"

#include "app/shell/ProgramStrings.h"
#include "app/shell/ProgramVersion.h"
#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/MessageLoop.h"

#include <QWidget>

#include <cmath>
#include <utility>
#include <vector>

using namespace OWL;

namespace {

// Height in pixels of the template's font, Arial 8 points.
constexpr int kTextHeight = 11;
// How far the black band behind a line of text reaches above and below it.
constexpr int kTextBandMargin = 8;

// Dialog units of the template: the picture's size in Arial 8.
constexpr int kTemplateWidth = 347;
constexpr int kTemplateHeight = 240;

TColor Mix(const TColor& a, const TColor& b, double t) {
    auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return TColor(channel(a.Red(), b.Red()), channel(a.Green(), b.Green()), channel(a.Blue(), b.Blue()));
}

// A trace of `count` points across the width at baseline `y`.
void DrawTrace(TDC& dc, const TRect& area, int y, const TColor& color, double (*shape)(double)) {
    std::vector<TPoint> points;
    for (int x = area.left + 24; x <= area.right - 24; x += 2) {
        const double t = static_cast<double>(x - area.left) / area.Width();
        points.emplace_back(x, y - static_cast<int>(std::lround(shape(t))));
    }
    TPen pen(color, 2);
    dc.SelectObject(pen);
    dc.Polyline(points.data(), static_cast<int>(points.size()));
    dc.RestorePen();
}

// Jaw opening and closing: three smooth cycles.
double JawMotion(double t) { return 16.0 * std::sin(t * 6.0 * M_PI) * (0.6 + 0.4 * std::sin(t * M_PI)); }

// Muscle activity: bursts of a fast oscillation during each clench.
double MuscleBursts(double t) {
    const double envelope = std::pow(std::max(0.0, std::sin(t * 6.0 * M_PI + 0.8)), 4.0);
    return 14.0 * envelope * std::sin(t * 410.0) * std::cos(t * 173.0);
}

// Joint sounds: a short click at the end of each opening.
double JointSounds(double t) {
    const double phase = std::fmod(t * 3.0 + 0.15, 1.0);
    return phase < 0.04 ? 12.0 * std::sin(phase * 250.0) * (1.0 - phase / 0.04) : 0.0;
}

} // namespace

const TResponseTable<TSplashDialog> TSplashDialog::ResponseTable{{&TDialog::ResponseTable}, {}};

void TSplashDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.cx = kTemplateWidth;
    dialog.cy = kTemplateHeight;
    dialog.style = WS_POPUP;
    dialog.fontName = "Arial";
    dialog.items.push_back({"BUTTON", "", kPictureControlId, 0, 0, kTemplateWidth, kTemplateHeight,
                            WS_CHILD | WS_VISIBLE | BS_OWNERDRAW});
    // The texts lie over the picture; SetupWindow sizes and places them.
    dialog.items.push_back({"STATIC", "", kVersionControlId, 0, 30, 10, 8, WS_CHILD | WS_VISIBLE | SS_LEFT});
    dialog.items.push_back({"STATIC", "", kNoticeControlId, 0, 200, 10, 8, WS_CHILD | WS_VISIBLE | SS_LEFT});
    resources.AddDialog(kDialogId, dialog);
}

void TSplashDialog::Remove(TSplashDialog*& splash, UINT_PTR& timer) {
    if (timer != 0) {
        ::KillTimer(nullptr, std::exchange(timer, 0));
    }
    if (splash) {
        splash->Destroy(2);
        delete std::exchange(splash, nullptr);
    }
}

TSplashDialog::TSplashDialog(TWindow* parent, TResId resId, int pictureId, TModule* module)
    : TDialog(parent, resId, module), PictureId(pictureId) {}

QWidget* TSplashDialog::CreateWidget(QWidget* parentWidget) {
    QWidget* widget = TDialog::CreateWidget(parentWidget);
    // A popup without a caption: no frame around the picture.
    widget->setWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint);
    // The picture sets the size, whatever the template's font makes of it.
    widget->setFixedSize(kPictureWidth, kPictureHeight);
    return widget;
}

void TSplashDialog::SetupWindow() {
    TDialog::SetupWindow();

    // The picture sets the size; the position stays.
    const TRect box = GetWindowRect();
    MoveWindow(box.left, box.top, kPictureWidth, kPictureHeight);
    if (TWindow* picture = GetDlgItemWindow(kPictureControlId)) {
        picture->MoveWindow(0, 0, kPictureWidth, kPictureHeight);
    }

    CentreOverParent();
    ShowWindow(SW_SHOW);

    std::string version;
    VersionText = ProjectRCVersion().GetProductVersion(version) ? "Version " + version : std::string();
    NoticeText = GetModule() ? GetModule()->LoadString(calyra::IDS_LEGAL_NOTICE) : std::string();
    for (int id : {kVersionControlId, kNoticeControlId}) {
        if (TWindow* text = GetDlgItemWindow(id)) {
            text->SetBkgndColor(TColor(0, 0, 0));
        }
    }
    PlaceText(kVersionControlId, VersionText, kVersionTop);
    PlaceText(kNoticeControlId, NoticeText, kNoticeTop);

    const TRect size = GetWindowRect();
    SetWindowRgn(GetHandle(), CreateRoundRectRgn(0, 0, size.Width(), size.Height(), kCornerEllipse, kCornerEllipse),
                 TRUE);
}

void TSplashDialog::CentreOverParent() {
    TWindow* parent = GetParentO();
    if (!parent || !IsWindow()) {
        return;
    }
    const TRect outer = parent->GetWindowRect();
    const int x = outer.left + std::max(0, (outer.Width() - kPictureWidth) / 2);
    const int y = outer.top + std::max(0, (outer.Height() - kPictureHeight) / 2);
    MoveWindow(x, y, kPictureWidth, kPictureHeight);
}

void TSplashDialog::PlaceText(int controlId, const std::string& text, int top) {
    TWindow* control = GetDlgItemWindow(controlId);
    if (!control) {
        return;
    }
    // The template's font (Arial, 8 points at 96 dots per inch) for the
    // text and its measure alike.
    if (!TextFont) {
        TextFont = std::make_unique<TFont>("Arial", -kTextHeight);
    }
    control->SetWindowFont(*TextFont, false);
    control->SetWindowText(text.c_str());
    TClientDC dc(GetHandle());
    dc.SelectObject(*TextFont);
    const TSize extent = dc.GetTextExtent(text);
    dc.RestoreFont();
    control->MoveWindow((GetClientRect().Width() - extent.cx) / 2, top, extent.cx, extent.cy, true);
}

HBRUSH TSplashDialog::EvCtlColor(HDC dc, HWND, UINT) {
    ::SetTextColor(dc, RGB(255, 255, 255));
    if (!BlackBrush) {
        BlackBrush = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    }
    return BlackBrush;
}

void TSplashDialog::EvDrawItem(UINT ctrlId, const DRAWITEMSTRUCT& drawInfo) {
    if (ctrlId != static_cast<UINT>(kPictureControlId) || !drawInfo.hDC) {
        TDialog::EvDrawItem(ctrlId, drawInfo);
        return;
    }
    TDC dc(drawInfo.hDC);
    PaintPicture(dc, TRect(drawInfo.rcItem));
}

void TSplashDialog::PaintPicture(TDC& dc, const TRect& area) const {
    // Night-blue to teal, top to bottom.
    const TColor top(12, 24, 48);
    const TColor bottom(8, 70, 88);
    for (int y = area.top; y < area.bottom; y += 4) {
        const double t = static_cast<double>(y - area.top) / std::max(1, area.Height());
        dc.FillRect(TRect(area.left, y, area.right, std::min<int>(y + 4, area.bottom)), TBrush(Mix(top, bottom, t)));
    }

    // Black bands behind the version and notice lines, across the whole
    // width: their text controls paint white on black, which then shows
    // no box of its own.
    for (const int line : {kVersionTop, kNoticeTop}) {
        dc.FillRect(TRect(area.left, line - kTextBandMargin, area.right, line + kTextHeight + kTextBandMargin),
                    TBrush(TColor(0, 0, 0)));
    }

    // A faint recording grid behind the traces.
    TPen grid(TColor(40, 90, 110), 1);
    dc.SelectObject(grid);
    for (int x = area.left + 24; x < area.right - 20; x += 40) {
        dc.MoveTo(x, 196);
        dc.LineTo(x, 312);
    }
    for (int y = 196; y <= 312; y += 29) {
        dc.MoveTo(area.left + 24, y);
        dc.LineTo(area.right - 24, y);
    }
    dc.RestorePen();

    DrawTrace(dc, area, 220, TColor(255, 176, 64), JawMotion);
    DrawTrace(dc, area, 256, TColor(96, 220, 160), MuscleBursts);
    DrawTrace(dc, area, 292, TColor(120, 180, 255), JointSounds);

    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(TColor(255, 255, 255));
    auto centred = [&](const std::string& text, int y) {
        const TSize size = dc.GetTextExtent(text);
        dc.TextOut(area.left + (area.Width() - size.cx) / 2, y, text);
    };

    TFont title("Arial", -64, 0, 0, 0, FW_BOLD);
    dc.SelectObject(title);
    centred("Calyra", 82);
    TFont subtitle("Arial", -15);
    dc.SelectObject(subtitle);
    dc.SetTextColor(TColor(190, 220, 235));
    centred("Jaw motion  \xB7  Muscle activity  \xB7  Joint sounds", 160);

    dc.RestoreFont();
}

/*
 * Shows one picture that the window itself owns, without a document behind it. Image is never null
 * after construction; whether there is something to show is a question for HasPicture, which the
 * sizing, copying and painting code asks first. A size message computes Fitted and asks for a
 * repaint, and Paint draws with it. The tag captures the mouse, so the window sees each move and
 * decides by distance from ClickPoint when to close it.
 */
#include "image/ImageWindow.h"

#include "image/ImageModule.h"
#include "platform/freeimage/PictureFile.h"
#include "platform/owl/Menu.h"

#include <cstdlib>

namespace {
constexpr DWORD kPictureStyle = 0x1000;
const OWL::TColor kBackground(216, 216, 216);
// How far the mouse may move from the click before the tag goes.
constexpr int kTagSlack = 5;
} // namespace

const OWL::TResponseTable<TImageWindow> TImageWindow::ResponseTable{
    {&OWL::TWindow::ResponseTable},
    {
        OWL::OnCommand(clydib::CM_EDITCOPY, &TImageWindow::CmCopy),
        OWL::OnCommandEnable(clydib::CM_EDITCOPY, &TImageWindow::CeCopy),
        OWL::OnMessage(clydib::WM_RESTOREIMAGE, &TImageWindow::EvWmRestoreImage),
        OWL::OnCommand(clydib::CM_IMAGELIBRARY, &TImageWindow::CmLibrary),
        OWL::OnCommand(clydib::CM_RESTOREIMAGE, &TImageWindow::RestoreSize),
    }};

TImageWindow::TImageWindow(OWL::TWindow* parent, const char* title, const char* fileName,
                           const char* description)
    : OWL::TWindow(parent, title), Tag(*this, true), Image(new fipWinImage(FIT_BITMAP)),
      Description(description ? description : "") {
    Init();
    if (fileName) {
        freeimage::LoadPictureFile(fileName, *Image);
    }
}

TImageWindow::TImageWindow(OWL::TWindow* parent, const char* title, fipWinImage* image,
                           const char* description)
    : OWL::TWindow(parent, title), Tag(*this, true), Image(image),
      Description(description ? description : "") {
    Init();
}

void TImageWindow::Init() {
    Attr.Style |= kPictureStyle;
    SetBkgndColor(kBackground);
}

TImageWindow::~TImageWindow() {
    // The tag goes first, while the window it belongs to is still whole; PictureTag's own
    // destructor then finds nothing left to do.
    Tag.Hide();
    delete Image;
}

void TImageWindow::SetupWindow() {
    OWL::TWindow::SetupWindow();
    // Takes the picture's natural size at the parent's corner. There is no SWP_NOMOVE, so the
    // zeros are a real position.
    SetWindowPos(nullptr, 0, 0, static_cast<int>(Image->getWidth()),
                 static_cast<int>(Image->getHeight()),
                 SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

// The old image object is deleted, so a reference obtained from GetImage before this call must not
// be used after it. A null name leaves the window without a picture.
void TImageWindow::LoadImageFile(const char* fileName) {
    delete Image;
    Image = new fipWinImage(FIT_BITMAP);
    if (fileName) {
        freeimage::LoadPictureFile(fileName, *Image);
    }
    RestoreSize();
    Invalidate(false);
}

void TImageWindow::RestoreSize() {
    OWL::TWindow* frame = GetParentO();
    if (!frame || !HasPicture()) {
        return;
    }
    clydib::FitFrameToPicture(*frame, OWL::TSize(static_cast<int>(Image->getWidth()),
                                                 static_cast<int>(Image->getHeight())));
}

LRESULT TImageWindow::EvWmRestoreImage(WPARAM, LPARAM) {
    RestoreSize();
    return 0;
}

void TImageWindow::CmCopy() {
    if (HasPicture()) {
        Image->copyToClipboard(GetHandle());
    }
}

void TImageWindow::CeCopy(OWL::TCommandEnabler& enabler) {
    enabler.Enable(HasPicture());
}

void TImageWindow::CmLibrary() {
    if (OWL::TWindow* parent = GetParentO()) {
        // The window does not open a library itself but leaves that to its parent. The command is
        // posted, so this handler has returned before the parent acts on it.
        parent->PostMessage(WM_COMMAND, clydib::CM_PICTUREPARENT, 0);
    }
}

void TImageWindow::Copy(OWL::TDC& dc, OWL::TRect& dest, OWL::TRect& src, HPALETTE palette) {
    if (HasPicture()) {
        clydib::CopyPictureRect(*Image, dc, dest, src, palette);
    }
}

void TImageWindow::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindow::EvSize(sizeType, size);
    SizeType = sizeType;
    ClientSize = size;
    if (!HasPicture() || size.cx == 0 || size.cy == 0) {
        return;
    }
    // A 300x600 picture in a 400x300 client gives ratios 0.75 and 2, so the height is kept and the
    // width becomes 300 / 2 = 150.
    Fitted = clydib::FitPicture(
        OWL::TSize(static_cast<int>(Image->getWidth()), static_cast<int>(Image->getHeight())), size,
        sizeType);
    Invalidate(true);
}

void TImageWindow::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    if (HasPicture()) {
        RECT dest{0, 0, Fitted.cx, Fitted.cy};
        Image->draw(dc, dest);
    }
}

void TImageWindow::EvLButtonDown(UINT, const OWL::TPoint& point) {
    Tag.Hide();
    if (!Description.empty()) {
        // Must be set along with the tag, as EvMouseMove measures from here.
        ClickPoint = point;
        Tag.Show(Description, point);
    }
}

void TImageWindow::EvRButtonDown(UINT, const OWL::TPoint& point) {
    Tag.Hide();
    const OWL::TMenu menu(clydib::Module(), clydib::kImageWindowMenu);
    clydib::TrackFirstPopup(*this, menu.GetHandle(), point);
    Invalidate(true);
}

void TImageWindow::EvMouseMove(UINT, const OWL::TPoint& point) {
    // Either axis alone is enough. After a click at (100, 80) a move to (105, 80) keeps the tag
    // and one to (106, 80) closes it.
    if (Tag.IsShown() && (std::abs(point.x - ClickPoint.x) > kTagSlack ||
                          std::abs(point.y - ClickPoint.y) > kTagSlack)) {
        Tag.Hide();
    }
}

void TImageWindow::EvGetMinMaxInfo(MINMAXINFO& info) {
    OWL::TWindow::EvGetMinMaxInfo(info);
}

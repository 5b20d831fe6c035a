/*
 * Shows a document's picture scaled into an MDI child and lets the user copy, resize and describe
 * it. The document holds the picture and the texts; the view asks for them on each use and copes
 * with a null picture. Setting up the window sizes the frame, each size message works out Fitted,
 * and painting only draws into that size. A click, key or menu choice ends in one of the command
 * handlers or in the description tag.
 */
#include "image/ImageView.h"

#include "image/ImageDialog.h"
#include "image/ImageModule.h"
#include "platform/owl/Menu.h"

#include <cstring>

namespace {
constexpr DWORD kPictureStyle = 0x1000;
const OWL::TColor kBackground(216, 216, 216);
} // namespace

// The menu command and the WM_RESTOREIMAGE message both end in RestoreSize, so a user and another
// window can ask for the same thing. Size, paint, key and mouse handlers are virtual overrides and
// have no entry here.
const OWL::TResponseTable<TImageView> TImageView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnViewNotify(TImageDocument::kTitleChanged, &TImageView::VnTitleChanged),
        OWL::OnCommand(clydib::CM_RESTOREIMAGE, &TImageView::CmRestoreImage),
        OWL::OnCommand(clydib::CM_EDITCOPY, &TImageView::CmCopy),
        OWL::OnCommandEnable(clydib::CM_EDITCOPY, &TImageView::CeCopy),
        OWL::OnCommand(clydib::CM_EDITCAPTION, &TImageView::CmEditCaption),
        OWL::OnMessage(clydib::WM_RESTOREIMAGE, &TImageView::EvWmRestoreImage),
    }};

TImageView::TImageView(TImageDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), ImageDoc(&doc), Tag(*this, false) {
    Attr.Style |= kPictureStyle;
    SetBkgndColor(kBackground);
    // The number is a resource of the library, so the library's module must go with it. EvKeyDown
    // later opens this same menu through GetViewMenu.
    SetViewMenu(new OWL::TMenuDescr(clydib::kImageViewMenu, 0, 0, 1, 0, 0, 0, &clydib::Module()));
}

TImageView::~TImageView() {
    Tag.Hide();
}

// The base class goes first, because sizing the frame and setting its caption need windows that
// exist.
void TImageView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    RestoreSize();
    ShowFrameCaption();
}

void TImageView::ShowFrameCaption() {
    OWL::TWindow* frame = GetParentO();
    if (!frame) {
        return;
    }
    const std::string& title = ImageDoc->GetImageTitle();
    // A picture without a title of its own shows the document's title instead.
    frame->SetCaption(title.empty() ? ImageDoc->GetTitle() : title.c_str());
}

bool TImageView::CanClose() {
    return ImageDoc->CanClose();
}

void TImageView::RestoreSize() {
    OWL::TWindow* frame = GetParentO();
    if (!frame) {
        return;
    }
    // A maximised frame goes back to normal first, since the size set below is meant for a normal
    // window. This happens even when there is no picture to fit.
    if (frame->IsZoomed()) {
        frame->ShowWindow(SW_SHOWNORMAL);
    }
    const fipWinImage* picture = ImageDoc->GetImage();
    if (!picture) {
        return;
    }
    clydib::FitFrameToPicture(*frame, OWL::TSize(static_cast<int>(picture->getWidth()),
                                                 static_cast<int>(picture->getHeight())));
}

void TImageView::CmRestoreImage() {
    RestoreSize();
}

LRESULT TImageView::EvWmRestoreImage(WPARAM, LPARAM) {
    RestoreSize();
    return 0;
}

void TImageView::CmCopy() {
    if (const fipWinImage* picture = ImageDoc->GetImage()) {
        picture->copyToClipboard(GetHandle());
    }
}

void TImageView::CeCopy(OWL::TCommandEnabler& enabler) {
    // Uses the same test as CmCopy, so the menu item is enabled just when the command would do
    // something.
    enabler.Enable(ImageDoc->GetImage() != nullptr);
}

void TImageView::CmEditCaption() {
    TImageTransfer transfer;
    // The zeroed buffers and the limit of size minus one keep both strings terminated; longer
    // texts are cut to fit.
    std::memset(&transfer, 0, sizeof transfer);
    std::strncpy(transfer.Title, ImageDoc->GetImageTitle().c_str(), sizeof transfer.Title - 1);
    std::strncpy(transfer.Description, ImageDoc->GetDescription().c_str(),
                 sizeof transfer.Description - 1);
    TImageDialog dialog(this, transfer);
    // Any answer but OK leaves the document untouched.
    if (dialog.Execute() != IDOK) {
        return;
    }
    transfer.Title[sizeof transfer.Title - 1] = '\0';
    transfer.Description[sizeof transfer.Description - 1] = '\0';
    // An empty field means no change: the document keeps its earlier text.
    if (transfer.Title[0] != '\0') {
        ImageDoc->SetImageTitle(transfer.Title);
    }
    if (transfer.Description[0] != '\0') {
        ImageDoc->SetDescription(transfer.Description);
    }
}

void TImageView::Copy(OWL::TDC& dc, OWL::TRect& dest, OWL::TRect& src, HPALETTE palette) {
    if (const fipWinImage* picture = ImageDoc->GetImage()) {
        clydib::CopyPictureRect(*picture, dc, dest, src, palette);
    }
}

void TImageView::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindowView::EvSize(sizeType, size);
    SizeType = sizeType;
    ClientSize = size;
    const fipWinImage* picture = ImageDoc->GetImage();
    // A zero side would make no usable ratio, so Fitted keeps its last value until the window has
    // an area again.
    if (!picture || size.cx == 0 || size.cy == 0) {
        return;
    }
    // A 640x480 picture in a 320x320 client gives ratios 2 and 1.5; the larger wins and Fitted
    // becomes 320x240.
    Fitted = clydib::FitPicture(
        OWL::TSize(static_cast<int>(picture->getWidth()), static_cast<int>(picture->getHeight())),
        size, sizeType);
    Invalidate(true);
}

void TImageView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    if (const fipWinImage* picture = ImageDoc->GetImage()) {
        RECT dest{0, 0, Fitted.cx, Fitted.cy};
        picture->draw(dc, dest);
    }
}

void TImageView::EvKeyDown(UINT key, UINT, UINT) {
    if (key != VK_APPS) {
        DefaultProcessing();
        return;
    }
    if (OWL::TMenuDescr* menu = GetViewMenu()) {
        clydib::TrackFirstPopup(*this, menu->GetHandle(), OWL::TPoint(0, 0));
    }
}

void TImageView::EvLButtonDown(UINT, const OWL::TPoint& point) {
    // Show would hide an old tag too, but this call also closes it when the description is empty.
    Tag.Hide();
    if (!ImageDoc->GetDescription().empty()) {
        Tag.Show(ImageDoc->GetDescription(), point);
    }
}

void TImageView::EvRButtonDown(UINT, const OWL::TPoint& point) {
    Tag.Hide();
    // The menu object has to outlive the tracking call, which uses its handle.
    const OWL::TMenu menu(clydib::Module(), clydib::kImageViewMenu);
    clydib::TrackFirstPopup(*this, menu.GetHandle(), point);
    Invalidate(true);
}

void TImageView::EvMouseMove(UINT, const OWL::TPoint&) {
    // Any move closes the tag. The mouse is not captured here, so moves over the tag itself arrive
    // because the tag posts them on.
    Tag.Hide();
}

bool TImageView::VnTitleChanged(LPARAM) {
    if (OWL::TWindow* frame = GetParentO()) {
        frame->SetCaption(ImageDoc->GetImageTitle().c_str());
    }
    return true;
}

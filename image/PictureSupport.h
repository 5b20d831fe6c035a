#pragma once

// What the picture windows of the library share: fitting a picture into a
// client area with its aspect ratio kept, sizing the frame that holds a
// picture to the picture, drawing part of a picture through a device
// bitmap, and the description tag shown on a click.

#include "platform/freeimage/fipWinImage.h"
#include "platform/owl/DC.h"
#include "platform/owl/Window.h"
#include "shared/Export.h"

#include <string>

class TTagWindow;

namespace clydib {

// The size at which a picture is drawn in a client area: the client size,
// of which one side is shortened so that the picture keeps its aspect
// ratio. A minimised window keeps the client size.
CLY_EXPORT OWL::TSize FitPicture(const OWL::TSize& picture, const OWL::TSize& client,
                                 UINT sizeType);

// The picture size shrunk by quarters until it is narrower, then lower,
// than the area (an area without extent leaves it as it is).
CLY_EXPORT OWL::TSize ShrinkToArea(OWL::TSize picture, const OWL::TSize& area);

// Sizes `frame` so that its client area shows a picture of `picture` size
// at its natural size, or shrunk to fit the frame's parent (the MDI
// client), and brings it back to its place and to the top.
CLY_EXPORT void FitFrameToPicture(OWL::TWindow& frame, const OWL::TSize& picture);

// Cuts the source rectangle out of the picture and copies it, through a
// device bitmap, unstretched to the destination rectangle of the device.
CLY_EXPORT void CopyPictureRect(const fipWinImage& picture, OWL::TDC& dc, const OWL::TRect& dest,
                                const OWL::TRect& src, HPALETTE palette);

// Opens the first popup of `menu` at a point of `owner`'s client area
// (tracked with the right button); the choice goes to `owner`.
CLY_EXPORT void TrackFirstPopup(OWL::TWindow& owner, HMENU menu, const OWL::TPoint& clientPoint);

// A description tag over a picture window: shown at a point with the mouse
// cursor hidden (and, when asked, the mouse captured), hidden again on
// demand. At most one tag is shown at a time.
class CLY_EXPORT PictureTag {
public:
    explicit PictureTag(OWL::TWindow& owner, bool captureMouse);
    ~PictureTag();
    PictureTag(const PictureTag&) = delete;
    PictureTag& operator=(const PictureTag&) = delete;

    void Show(const std::string& text, const OWL::TPoint& point);
    void Hide();
    TTagWindow* Window() const { return tag_; }
    bool IsShown() const { return tag_ != nullptr; }

private:
    OWL::TWindow& owner_;
    bool captureMouse_;
    TTagWindow* tag_ = nullptr;
};

} // namespace clydib

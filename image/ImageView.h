#pragma once

// TImageView: the window view of an image document. It shows the picture
// scaled to fit with the aspect ratio kept, sizes its MDI child to the
// picture, copies the picture to the clipboard, shows the description in a
// tag on a click, and edits title and description in the properties dialog.

#include "image/ImageDocument.h"
#include "image/PictureSupport.h"
#include "platform/owl/DC.h"
#include "platform/owl/DocView.h"
#include "shared/Export.h"

class CLY_EXPORT TImageView : public OWL::TWindowView {
public:
    TImageView(TImageDocument& doc, OWL::TWindow* parent = nullptr);
    ~TImageView() override;

    static const OWL::TResponseTable<TImageView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName() { return "Image View"; }
    const char* GetViewName() override { return StaticName(); }
    bool CanClose() override;

    // Sizes the MDI child so that the picture shows at its natural size,
    // or shrunk by quarters until it fits the MDI client.
    void RestoreSize();
    void CmRestoreImage();
    LRESULT EvWmRestoreImage(WPARAM wParam, LPARAM lParam);
    void CmCopy();
    void CeCopy(OWL::TCommandEnabler& enabler);
    // Edits the picture's title and description in the properties dialog.
    void CmEditCaption();
    // Draws the source rectangle of the picture unstretched at the
    // destination rectangle of the device.
    void Copy(OWL::TDC& dc, OWL::TRect& dest, OWL::TRect& src, HPALETTE palette);

    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    bool VnTitleChanged(LPARAM item);

    TImageDocument& GetImageDocument() const { return *ImageDoc; }
    // The description tag while one is shown, else null.
    TTagWindow* GetTagWindow() const { return Tag.Window(); }

protected:
    void SetupWindow() override;

    TImageDocument* ImageDoc;
    UINT SizeType = 0;
    OWL::TSize ClientSize;
    OWL::TSize Fitted;
    clydib::PictureTag Tag;

private:
    void ShowFrameCaption();
};

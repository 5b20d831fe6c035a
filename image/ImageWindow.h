#pragma once

// TImageWindow: one picture outside the document/view machinery, normally
// the client of an MDI frame. It owns its fipWinImage, scales it to fit
// with the aspect ratio kept, shows a description in a tag while the left
// button is held still, and offers Copy, Library and Restore on a pop-up menu.

#include "image/PictureSupport.h"
#include "platform/freeimage/fipWinImage.h"
#include "platform/owl/DC.h"
#include "platform/owl/Window.h"
#include "shared/Export.h"

#include <string>

class CLY_EXPORT TImageWindow : public OWL::TWindow {
public:
    // Loads the picture from the file when a name is given.
    TImageWindow(OWL::TWindow* parent, const char* title, const char* fileName,
                 const char* description);
    // Takes over `image`, which must not be null.
    TImageWindow(OWL::TWindow* parent, const char* title, fipWinImage* image,
                 const char* description);
    ~TImageWindow() override;

    static const OWL::TResponseTable<TImageWindow> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Replaces the picture by the one in the file (an invalid one when the
    // file cannot be read).
    void LoadImageFile(const char* fileName);
    // Sizes the frame that holds the window to the picture.
    void RestoreSize();
    LRESULT EvWmRestoreImage(WPARAM wParam, LPARAM lParam);
    void CmCopy();
    void CeCopy(OWL::TCommandEnabler& enabler);
    void CmLibrary();
    void Copy(OWL::TDC& dc, OWL::TRect& dest, OWL::TRect& src, HPALETTE palette);

    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    void EvGetMinMaxInfo(MINMAXINFO& info) override;

    fipWinImage& GetImage() const { return *Image; }
    // The description tag while one is shown, else null.
    TTagWindow* GetTagWindow() const { return Tag.Window(); }

protected:
    void SetupWindow() override;
    bool HasPicture() const { return Image->isValid(); }

    UINT SizeType = 0;
    OWL::TSize ClientSize;
    OWL::TSize Fitted;
    OWL::TPoint ClickPoint;
    clydib::PictureTag Tag;
    fipWinImage* Image;
    std::string Description;

private:
    void Init();
};

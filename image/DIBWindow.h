#pragma once

// TDIBWindow: a child window that shows one bitmap file scaled to fit its
// client area with the aspect ratio kept, realises the bitmap's palette
// and copies its picture to the clipboard. Subclasses paint over the
// picture (their Paint is used for the clipboard copy too) and read the
// protected members.

#include "image/DIB.h"
#include "platform/owl/DC.h"
#include "platform/owl/Window.h"
#include "shared/Export.h"

class CLY_EXPORT TDIBWindow : public OWL::TWindow {
public:
    TDIBWindow(OWL::TWindow* parent, const char* title, const char* fileName);
    ~TDIBWindow() override;

    static const OWL::TResponseTable<TDIBWindow> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Replaces the bitmap by the one in the file.
    void LoadBitmapFile(const char* fileName);
    // Moves the window to its parent's top-left corner at the bitmap's size.
    void RestoreSize();

    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvGetMinMaxInfo(MINMAXINFO& info) override;

    void CmCopy();
    void CeCopy(OWL::TCommandEnabler& enabler);
    LRESULT EvWmRestoreImage(WPARAM wParam, LPARAM lParam);
    LRESULT EvWmMyQueryNewPalette(WPARAM wParam, LPARAM lParam);
    LRESULT EvWmPaletteChanged(WPARAM wParam, LPARAM lParam);

protected:
    void SetupWindow() override;
    bool HasBitmap() const { return Dib && !Dib->IsEmpty(); }

    UINT SizeType = 0;
    OWL::TSize ClientSize;
    DIB* Dib = nullptr;
    HPALETTE Palette = nullptr;
    HBITMAP Bitmap = nullptr;
    OWL::TSize Fitted;

private:
    void MakePaletteAndBitmap();
    void DeleteBitmapObjects();
};

#pragma once

// TSplashDialog: the picture shown over the main window at a normal start,
// with the product version and the legal-notice line. The first key press
// or mouse click, or its timer, closes it (the application does that).
//
// The picture is drawn in code by the owner-drawn control 911 that covers
// the whole dialog. Over it, the static controls 904 (the version) and 903
// (the legal notice) show their texts in white on black, each as wide as
// its text, centred at y = 53 and y = 330. The window's corners are
// rounded (a 12 by 12 ellipse).

#include "platform/owl/Dialog.h"
#include "platform/owl/GdiObjects.h"

#include <memory>
#include <string>

class TSplashDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 910;
    static constexpr int kPictureControlId = 911;
    static constexpr int kVersionControlId = 904;
    static constexpr int kNoticeControlId = 903;
    static constexpr int kCornerEllipse = 12;
    static constexpr int kPictureId = 912;
    static constexpr int kVersionTop = 53;
    static constexpr int kNoticeTop = 330;
    static constexpr int kPictureWidth = 520;
    static constexpr int kPictureHeight = 360;

    TSplashDialog(OWL::TWindow* parent, OWL::TResId resId = kDialogId, int pictureId = kPictureId,
                  OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TSplashDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "Version " and the program's product version; empty without a version block.
    const std::string& GetVersionText() const { return VersionText; }
    const std::string& GetNoticeText() const { return NoticeText; }

    void EvDrawItem(UINT ctrlId, const DRAWITEMSTRUCT& drawInfo) override;
    // The text controls: white text on the stock black brush.
    HBRUSH EvCtlColor(HDC dc, HWND child, UINT ctlType) override;

    // Centres the splash over its parent; a splash larger than its parent
    // starts at the parent's top-left corner. Done when it is made, and again
    // whenever the parent is moved or sized while the splash shows (a window
    // manager maximises the main window only after the splash was made).
    void CentreOverParent();

    // The splash's dialog resource (a borderless popup with the picture control).
    static void AddDialogResource(win::ResourceModule& resources);

    // Ends the splash `splash` and its thread timer `timer`, whichever of
    // them is still there, and clears both. The application does this when
    // the splash closes, and at its end if it never closed, so that neither
    // outlives the application.
    static void Remove(TSplashDialog*& splash, UINT_PTR& timer);

protected:
    void SetupWindow() override;
    QWidget* CreateWidget(QWidget* parentWidget) override;

private:
    void PaintPicture(OWL::TDC& dc, const OWL::TRect& area) const;
    // Sets the control's text and places it centred at `top`, as large as
    // the text.
    void PlaceText(int controlId, const std::string& text, int top);

    int PictureId;
    std::string VersionText;
    std::string NoticeText;
    HBRUSH BlackBrush = nullptr;
    std::unique_ptr<OWL::TFont> TextFont;
};

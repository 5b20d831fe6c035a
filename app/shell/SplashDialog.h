#pragma once

// TSplashDialog: the picture shown over the main window at a normal start,
// with the product version and the legal-notice line. The first key press
// or mouse click, or its timer, closes it (the application does that).
//
// The picture is drawn in code by the owner-drawn control 911 that covers
// the whole dialog; the version line is centred at y = 53 and the notice
// line at y = 330, white on the picture.

#include "platform/owl/Dialog.h"

#include <string>

class TSplashDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 910;
    static constexpr int kPictureControlId = 911;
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

    // The splash's dialog resource (a borderless popup with the picture control).
    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;
    QWidget* CreateWidget(QWidget* parentWidget) override;

private:
    void PaintPicture(OWL::TDC& dc, const OWL::TRect& area) const;

    int PictureId;
    std::string VersionText;
    std::string NoticeText;
};

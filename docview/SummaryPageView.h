#pragma once

// TSummaryPageView: the base of the views that show a summary as a
// scrolled text table. It keeps the size of the table its last paint on
// screen drew (the scroller is fitted to it when the window changes size),
// copies texts to the clipboard, puts its view name on the frame's caption,
// copies itself as a picture, and keeps the narrative view it opened until
// that view closes. A commit needs nothing from the page; a revert
// repaints it. Its table answers commit and revert; a view lists the other
// handlers it answers in its own table.

#include "platform/owl/DocView.h"
#include "shared/Export.h"

#include <string>

class CLY_EXPORT TSummaryPageView : public OWL::TWindowView {
public:
    TSummaryPageView(OWL::TDocument& doc, OWL::TWindow* parent);
    ~TSummaryPageView() override;

    static const OWL::TResponseTable<TSummaryPageView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Passes the change on and fits the scroller to the table.
    void EvSize(UINT sizeType, const OWL::TSize& size) override;

    // Builds the view name again and puts it on the frame's caption.
    void RefreshCaption();

    // The page as a picture of `width` by `height` on the clipboard.
    LRESULT EvCopyView(WPARAM width, LPARAM height);
    // The caption again, and a repaint.
    bool VnUpdate(LPARAM);
    bool VnCommit(LPARAM);
    bool VnRevert(LPARAM);
    // Forgets the narrative view when it is the one that closed.
    bool VnViewClosed(LPARAM view);

    // The narrative view this view opened; null when none is open.
    OWL::TView* GetNarrativeView() const { return NarrativeView; }
    // Size of the table the last paint on screen drew.
    int GetContentWidth() const { return ContentWidth; }
    int GetContentHeight() const { return ContentHeight; }

protected:
    void CopyText(const std::string& text);

    OWL::TView* NarrativeView = nullptr;
    int ContentWidth = 0;
    int ContentHeight = 0;
};

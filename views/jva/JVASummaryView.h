#pragma once

// TJVASummaryView: a joint-vibration summary as a scrollable text table.
// One row per measurement; first a column pair with the averages of both
// joints over every marked vibration (left then right, or right then left
// while the sides are reversed), then one boxed column pair per marked
// vibration with its own values. On the side that is the mirror image of
// the other the total integral shows as a percentage of the originator's.
// The view copies the averages (or their labels) to the clipboard as
// tab-terminated fields, swaps the sides (kept per user as "Reverse" under
// the JVA settings key), and opens the summary's narrative view.

#include "platform/owl/DocView.h"
#include "shared/Export.h"

#include <string>

class TJVASummaryDocument;
class TWindowButton;

class CLY_EXPORT TJVASummaryView : public OWL::TWindowView {
public:
    TJVASummaryView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);
    ~TJVASummaryView() override;

    static const OWL::TResponseTable<TJVASummaryView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName();
    // "JVA Summary", with " - " and the summary's title when it has one.
    const char* GetViewName() override;
    // The window's answer and the summary's (which may ask to save it).
    bool CanClose() override;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    bool EvEraseBkgnd(HDC dc) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;

    // The clipboard texts: one line of 21 tab-terminated fields, the left
    // side first whatever the display order: the raw averages, or labels.
    std::string ValuesText() const;
    std::string LabelsText() const;

    void CmCopy();
    void CmCopyLabels();
    // Opens the summary's narrative view ("JVANAR") unless one is open.
    void CmNarrative();
    void CeNarrative(OWL::TCommandEnabler& ce);
    // Swaps the sides of every view of the summary and keeps the choice.
    void CmReverseSides();
    void CeReverseSides(OWL::TCommandEnabler& ce);
    void CmHelp();
    LRESULT EvCopyView(WPARAM width, LPARAM height);
    bool VnUpdate(LPARAM);
    bool VnCommit(LPARAM);
    bool VnRevert(LPARAM);
    bool VnViewClosed(LPARAM view);

    // Builds the view name again and puts it on the frame's caption (after
    // the summary was opened from the database, for instance).
    void RefreshCaption();

    // The narrative view this view opened; null when none is open.
    OWL::TView* GetNarrativeView() const { return NarrativeView; }
    TJVASummaryDocument* GetSummary() const { return SummaryDoc; }
    TWindowButton* GetNarrativeButton() const { return NarrativeButton; }
    TWindowButton* GetHelpButton() const { return HelpButton; }
    // Size of the table the last paint on screen drew.
    int GetContentWidth() const { return ContentWidth; }
    int GetContentHeight() const { return ContentHeight; }

protected:
    void SetupWindow() override;

private:
    void CopyText(const std::string& text);

    TJVASummaryDocument* SummaryDoc;
    TWindowButton* HelpButton;
    TWindowButton* NarrativeButton;
    OWL::TView* NarrativeView = nullptr;
    int ContentWidth = 0;
    int ContentHeight = 0;
    std::string Caption;
};

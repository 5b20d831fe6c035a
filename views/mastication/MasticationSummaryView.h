#pragma once

// TMasticationSummaryView: the one-page summary of a jaw-tracking chewing
// analysis. It lists the cycles used, the chewing side and bolus, the
// timing of the average chewing cycle with its standard deviations (and a
// donut chart of the opening, occlusal and closing shares), the turning
// point and terminal chewing position, the maximum lateral width, the
// opening and closing velocities and angles, the jerkiness measures, the
// analysis parameters and the recording's description. The same painting
// serves the screen and the printer. Two buttons sit at the top: "Help"
// explains the pattern classification, "Narrative" opens the narrative
// view; two clipboard commands copy the page's labels and values.
//
// Without an average chewing pattern the page shows its labels with no
// values, says so, and offers nothing to copy.
//
// The page draws in the DC's default mapping: x to the right, y downwards.

#include "platform/owl/DocView.h"
#include "shared/Export.h"

#include <array>
#include <string>

class TMasticationDocument;
class TWindowButton;

namespace OWL {
class TCommandEnabler;
class TDC;
} // namespace OWL

class CLY_EXPORT TMasticationSummaryView : public OWL::TWindowView {
public:
    // The formatted values of the page; every value is shown whole.
    struct TValueTexts {
        std::string SelectedCycles;
        std::string ChewingSide;
        std::string BolusType;
        // Opening, closing, occlusal and cycle time: mean and SD.
        std::array<std::array<std::string, 2>, 4> Timing;
        // Turning point and terminal chewing position: vertical,
        // anteroposterior and lateral, mean and SD.
        std::array<std::array<std::string, 2>, 3> TurningPoint;
        std::array<std::array<std::string, 2>, 3> TerminalPosition;
        std::array<std::string, 2> MaxLateralWidth;
        // Maximum opening, maximum closing, average opening, average closing.
        std::array<std::string, 4> Velocities;
        // Opening frontal, opening horizontal, closing frontal, closing horizontal.
        std::array<std::string, 4> Angles;
        // Opening jerk, its SD, closing jerk, its SD.
        std::array<std::string, 4> Jerk;
    };
    // The normal column: timing, turning point and maximum lateral width.
    struct TNormalTexts {
        std::array<std::array<std::string, 2>, 4> Timing;
        std::array<std::array<std::string, 2>, 3> TurningPoint;
        std::array<std::string, 2> MaxLateralWidth;
    };

    TMasticationSummaryView(TMasticationDocument& doc, OWL::TWindow* parent = nullptr);
    ~TMasticationSummaryView() override;

    static const OWL::TResponseTable<TMasticationSummaryView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName();
    // "ACP Summary", with " - " and the document's title when it has one.
    const char* GetViewName() override;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    bool EvEraseBkgnd(HDC dc) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;

    // Fills the value texts, the classified flag and the classification
    // text from the document; without a pattern the values are emptied.
    void FormatValues();
    // The clipboard texts: every label, or every value, each followed by a tab.
    std::string LabelsText() const;
    std::string ValuesText() const;

    void CmCopyLabels();
    void CmCopyValues();
    void CeCopyText(OWL::TCommandEnabler& ce);
    void CeCopyView(OWL::TCommandEnabler& ce);
    void CmHelp();
    void OpenNarrativeView();
    void CeNarrative(OWL::TCommandEnabler& ce);
    LRESULT EvCopyView(WPARAM width, LPARAM height);
    bool VnDataChanged(LPARAM);
    bool VnCommit(LPARAM);
    bool VnRevert(LPARAM);
    bool VnViewClosed(LPARAM view);

    OWL::TView* GetNarrativeView() const { return NarrativeView; }
    TWindowButton* GetNarrativeButton() const { return NarrativeButton; }
    TWindowButton* GetHelpButton() const { return HelpButton; }
    const TValueTexts& Values() const { return Texts; }
    const TNormalTexts& Normals() const { return NormalTexts; }
    bool IsClassified() const { return Classified; }
    const std::string& GetClassificationText() const { return ClassificationText; }
    int GetPageWidth() const { return PageWidth; }
    int GetPageHeight() const { return PageHeight; }
    // Whether the document has an average chewing pattern to summarise.
    bool HasPattern() const;

protected:
    void SetupWindow() override;

private:
    void CopyText(const std::string& text);
    // The Narrative button follows the classified flag.
    void UpdateNarrativeButton();

    TMasticationDocument* Doc;
    int PageWidth = 0;
    int PageHeight = 0;
    TWindowButton* HelpButton = nullptr;
    TWindowButton* NarrativeButton = nullptr;
    OWL::TView* NarrativeView = nullptr;
    OWL::TSize ButtonReserve{0, 0};
    std::string ViewName;
    TValueTexts Texts;
    TNormalTexts NormalTexts;
    bool Classified = false;
    std::string ClassificationText;
};

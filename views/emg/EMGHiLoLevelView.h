#pragma once

// TEMGHiLoLevelView: the EMG level view with a small button beside each of
// the bars of channels 4 to 7 that the user clicks through blank, "L" and
// "H"; the marks of the four channels show as a code at the top-left corner
// of the view. THiLoButton is that button.

#include "docview/EMGLevelView.h"
#include "platform/owl/Controls.h"
#include "shared/Export.h"

#include <string>

class TEMGHiLoLevelView;

class CLY_EXPORT THiLoButton : public OWL::TButton {
public:
    THiLoButton(TEMGHiLoLevelView* parent, int id, const char* text, int x, int y, int w, int h,
                int state);

    int GetState() const { return State; }
    // The next mark: blank, "L", "H", blank, ...
    void Advance();
    // " ", "L" or "H".
    static const char* StateText(int state);

private:
    int State;
};

class CLY_EXPORT TEMGHiLoLevelView : public TEMGLevelView {
public:
    static constexpr int FirstButtonId = 10;
    static constexpr int MaxButtons = 4; // channels 4 to 7

    TEMGHiLoLevelView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TEMGHiLoLevelView() override;

    static const OWL::TResponseTable<TEMGHiLoLevelView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The bars, then a button beside each bar of channels 4 to 7 (the level
    // view calls it again on every new size and display scale, and the
    // marks carry over).
    void CreateIndicators() override;
    // The level view's drawing, then the code of the marks at (0, 0).
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    // ---- Handlers.
    void CmButton10() { AdvanceButton(0); }
    void CmButton11() { AdvanceButton(1); }
    void CmButton12() { AdvanceButton(2); }
    void CmButton13() { AdvanceButton(3); }

    int ButtonCount() const { return Buttons; }
    THiLoButton* GetButton(int k) const { return k >= 0 && k < Buttons ? Button[k] : nullptr; }
    // The code drawn at the top-left corner: one mark per channel 4 to 7,
    // ending at the first channel without a button.
    std::string MarkCode();

private:
    void AdvanceButton(int k);
    void DeleteButtons();

    THiLoButton* Button[MaxIndicators] = {};
    int Buttons = 0;
    int SavedState[MaxIndicators] = {};
    int ButtonChannel[MaxIndicators] = {};
};

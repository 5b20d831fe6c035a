/*
 * Adds mark buttons to the level view and turns their states into a short code. CreateIndicators
 * removes the old buttons, lets the base class build the bars and then places new buttons against
 * them, with SavedState carrying the marks across. A click arrives as a command with a fixed id,
 * advances one button and invalidates the view, and Paint then draws the code that MarkCode
 * collects.
 */
#include "views/emg/EMGHiLoLevelView.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/EMGIndicator.h"
#include "platform/owl/DC.h"

#include <algorithm>
#include <cstring>

using namespace clydocvw;

THiLoButton::THiLoButton(TEMGHiLoLevelView* parent, int id, const char* text, int x, int y, int w,
                         int h, int state)
    : OWL::TButton(parent, id, text, x, y, w, h, false), State(state) {
    // The caption follows from the state and replaces the text passed in.
    SetCaption(StateText(State));
}

const char* THiLoButton::StateText(int state) {
    switch (state) {
    case 1:
        return "L";
    case 2:
        return "H";
    default:
        return " ";
    }
}

void THiLoButton::Advance() {
    State = (State + 1) % 3;
    SetCaption(StateText(State));
    Invalidate(true);
}

const OWL::TResponseTable<TEMGHiLoLevelView> TEMGHiLoLevelView::ResponseTable{
    {&TEMGLevelView::ResponseTable},
    {
        OWL::OnCommand(FirstButtonId, &TEMGHiLoLevelView::CmButton10),
        OWL::OnCommand(FirstButtonId + 1, &TEMGHiLoLevelView::CmButton11),
        OWL::OnCommand(FirstButtonId + 2, &TEMGHiLoLevelView::CmButton12),
        OWL::OnCommand(FirstButtonId + 3, &TEMGHiLoLevelView::CmButton13),
    }};

TEMGHiLoLevelView::TEMGHiLoLevelView(TDataDocument& doc, OWL::TWindow* parent)
    : TEMGLevelView(doc, parent) {}

TEMGHiLoLevelView::~TEMGHiLoLevelView() {
    DeleteButtons();
}

void TEMGHiLoLevelView::DeleteButtons() {
    for (int k = 0; k < Buttons; ++k) {
        // Marks are saved by button position, not by channel, so the new button k takes over the
        // mark of the old button k.
        SavedState[k] = Button[k]->GetState();
        delete Button[k];
        Button[k] = nullptr;
    }
    Buttons = 0;
}

void TEMGHiLoLevelView::CreateIndicators() {
    // The old buttons go first, so their marks are saved even when there is no window to create
    // new ones in.
    DeleteButtons();
    TEMGLevelView::CreateIndicators();
    if (!IsWindow()) {
        return;
    }
    int side = 0;
    {
        OWL::TScreenDC screen;
        const OWL::TSize size = screen.GetTextExtent("H", 1);
        // The button is a square that holds an "H" with a unit to spare: a letter of 8 by 16 gives
        // a side of 17.
        side = std::max(size.cx + 1, size.cy + 1);
    }
    for (int i = 0; i < IndicatorCount && Buttons < MaxButtons; ++i) {
        const int number = ChannelNumbers[i];
        if (number < 4 || number > 7) {
            continue;
        }
        const OWL::TRect& bar = Indicators[i]->BarRect();
        const int k = Buttons;
        // The button ends a quarter of its side before the bar and is centred on its height. With
        // side 17, a bar with left 100, top 100 and bottom 200 gives x = 78 and y = 142.
        const int x = static_cast<int>(bar.left - 1.25 * side);
        const int y = bar.bottom - (bar.bottom - bar.top + side) / 2;
        // The ids must run on from FirstButtonId, as the response table ties each of the four to
        // its position k.
        Button[k] = new THiLoButton(this, FirstButtonId + k, "", x, y, side, side, SavedState[k]);
        Button[k]->Create();
        ButtonChannel[k] = number - 4;
        ++Buttons;
    }
}

void TEMGHiLoLevelView::AdvanceButton(int k) {
    if (k < Buttons) {
        Button[k]->Advance();
        Invalidate(true);
    }
}

std::string TEMGHiLoLevelView::MarkCode() {
    // The zeros end the string at a gap: buttons for channels 4 and 6 fill code[0] and code[2],
    // and the result is one character. A blank mark is a space, so it does not end the code.
    char code[9] = {};
    for (int k = 0; k < Buttons; ++k) {
        SavedState[k] = Button[k]->GetState();
        code[ButtonChannel[k]] = THiLoButton::StateText(Button[k]->GetState())[0];
    }
    return code; // up to the first channel without a button
}

void TEMGHiLoLevelView::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
    TEMGLevelView::Paint(dc, erase, rect);
    const std::string code = MarkCode();
    if (!code.empty()) {
        dc.TextOut(0, 0, code.c_str());
    }
}

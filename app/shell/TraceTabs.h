#pragma once

// The trace tabs of review mode: one tab per open recording, naming the
// kinds of data it holds and the start of its description, with the whole
// description as its tooltip.
//
// TScrollingTabControl: the strip. Selecting a tab posts command 0x8019
// (WM_COMMAND) to its parent, which routes it to the application; a right
// click on a tab asks the application to close that recording. The strip
// keeps the selected tab in view.

#include "platform/owl/ControlBar.h"
#include "platform/owl/TabControl.h"

#include <functional>
#include <string>

class RawDataFile;

constexpr UINT CM_SELECT_TRACE_TAB = 0x8019;

// "EMG", "TSCAN" or "MSCAN", then "/EGN" and "/JVA" for the channels
// present, then ":" and the first 10 characters of the description.
std::string TraceTabText(unsigned channelsPresent, const std::string& description);
std::string TraceTabText(const RawDataFile& recording);

class TScrollingTabControl : public OWL::TTabControl {
public:
    TScrollingTabControl(OWL::TWindow* parent, int id, int x, int y, int width, int height,
                         OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TScrollingTabControl> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    void EvSelChange() override;
    void EvRButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvSetFocus(HWND lostFocus) override;
    // Scrolls the strip so that the selected tab shows.
    void EnsureSelectedVisible();

    // Asked to close the recording of a right-clicked tab (its item value);
    // the document manager's close waits to be wired in here.
    std::function<void(LPARAM document)> CloseTabDocument;
};

// The gadget that carries the tab strip at the end of the review toolbar.
class TTabGadget : public OWL::TControlGadget {
public:
    explicit TTabGadget(TScrollingTabControl& tabs) : OWL::TControlGadget(tabs, None) {}

    TScrollingTabControl& GetTabs() const { return static_cast<TScrollingTabControl&>(*GetControl()); }
};

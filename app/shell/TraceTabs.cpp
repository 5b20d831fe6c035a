/*
 * Builds the short text of a recording's tab and runs the strip that shows it. The text comes from
 * the channel bits and the description alone. The strip does not act on documents itself: a new
 * selection is posted to the parent as a command, and a right click passes the tab's item value to
 * a callback.
 */
#include "app/shell/TraceTabs.h"

#include "data/RawDataFile.h"

#include <QTabBar>

using namespace OWL;

namespace {

// A mask with several bits counts as present when any one of them is set.
constexpr unsigned kEmgGroups = 0x0F;
constexpr unsigned kJawTracker = 0x30;
constexpr unsigned kVibration = 0x40;
constexpr unsigned kTScan = 0x80;
constexpr unsigned kMatScan = 0x100;
constexpr std::size_t kDescriptionChars = 10;

void Append(std::string& text, const char* kind) {
    if (!text.empty()) {
        text += '/';
    }
    text += kind;
}

} // namespace

// Only one of the first three kinds is named, in the order tested. For example, 0xB1 with "Left
// molar bite" gives "TSCAN/EGN:Left molar": bit 0x80 wins over the EMG bit 0x01.
std::string TraceTabText(unsigned channelsPresent, const std::string& description) {
    std::string text;
    if (channelsPresent & kTScan) {
        text = "TSCAN";
    } else if (channelsPresent & kMatScan) {
        text = "MSCAN";
    } else if (channelsPresent & kEmgGroups) {
        text = "EMG";
    }
    if (channelsPresent & kJawTracker) {
        Append(text, "EGN");
    }
    if (channelsPresent & kVibration) {
        Append(text, "JVA");
    }
    if (!description.empty()) {
        text += ':';
        text += description.substr(0, kDescriptionChars);
    }
    return text;
}

std::string TraceTabText(const RawDataFile& recording) {
    const char* description = recording.Description();
    // A std::string must not be built from a null pointer, hence the empty text.
    return TraceTabText(recording.ChannelsPresent(), description ? description : "");
}

const TResponseTable<TScrollingTabControl> TScrollingTabControl::ResponseTable{
    {&TControl::ResponseTable}, {}};

TScrollingTabControl::TScrollingTabControl(TWindow* parent, int id, int x, int y, int width,
                                           int height, TModule* module)
    : TTabControl(parent, id, x, y, width, height, module) {}

void TScrollingTabControl::EvSelChange() {
    if (TWindow* parent = GetParentO()) {
        // Posted, not sent, so the command is handled after the strip has finished its own change.
        parent->PostMessage(WM_COMMAND, CM_SELECT_TRACE_TAB, 0);
    }
}

void TScrollingTabControl::EvRButtonDown(UINT, const TPoint& point) {
    const int tab = TabFromPoint(point);
    if (tab < 0) {
        return;
    }
    const LPARAM document = GetData(tab);
    if (document && CloseTabDocument) {
        CloseTabDocument(document);
    }
}

void TScrollingTabControl::EvSetFocus(HWND lostFocus) {
    EnsureSelectedVisible();
    TTabControl::EvSetFocus(lostFocus);
}

void TScrollingTabControl::EnsureSelectedVisible() {
    auto* bar = qobject_cast<QTabBar*>(GetWidget());
    // The detour below needs a second tab to go through.
    if (!bar || bar->count() < 2 || bar->currentIndex() < 0) {
        return;
    }
    const int current = bar->currentIndex();
    const QRect tab = bar->tabRect(current);
    // The rectangle is in the bar's coordinates, so a tab scrolled off to the left has a negative
    // left edge.
    if (tab.left() >= 0 && tab.right() < bar->width()) {
        return;
    }
    // The strip scrolls a tab into view when it becomes the current one.
    const QSignalBlocker block(bar);
    // Setting the index that is already current does nothing, so another tab is made current
    // first: tab 1 for tab 0, tab 0 for the rest. With signals blocked, no selection change is
    // reported.
    bar->setCurrentIndex(current == 0 ? 1 : 0);
    bar->setCurrentIndex(current);
}

/*
 * Works out what a printout of the open views holds: the window order, the header text, the time
 * stamp, the template, and the commands that open a template's views. The functions keep no state
 * between calls and work only on the windows, templates and string table passed in.
 * FourMasticationViews builds its list through InsertByPosition, which asks PrintOrderPosition for
 * each place. ChooseBestTemplate and MasticationTemplate return pointers into the caller's vector,
 * so a result holds only while that vector stays unchanged.
 */
#include "app/shell/PrintLayout.h"

#include <cstdio>

namespace calyra {

namespace {

constexpr UINT IDS_PRINTED_BY = 1139;
constexpr UINT IDS_PATIENT_OF_RECORDING = 1142;
constexpr UINT IDS_RECORDED_ON = 1221;
constexpr UINT IDS_PATIENT_ONLY = 1140;
constexpr UINT IDS_AVERAGE_CHEWING_PATTERN = 1197;
constexpr UINT IDS_ACP_SUMMARY_NAME = 1199;

// Windows whose left edges are this close count as one column.
constexpr int kLeftTolerance = 10;
// Captions are compared up to this many characters.
constexpr std::size_t kCaptionLength = 79;

// Measures the text first, then prints into a buffer one character longer, because snprintf also
// writes a terminator; pop_back takes that off again. `format` must take exactly one string
// argument. If measuring fails, the format comes back unfilled.
std::string Format(const std::string& format, const std::string& value) {
    const int size = std::snprintf(nullptr, 0, format.c_str(), value.c_str());
    if (size < 0) {
        return format;
    }
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), value.c_str());
    text.pop_back();
    return text;
}

// A region name (a string of the program) and the command that opens its view.
struct TRegionCommand {
    UINT NameId;
    UINT Command;
};

// The four groups, looked through one after the other.
constexpr TRegionCommand kRegionCommands[] = {
    // Joint vibrations.
    {1080, 23559}, // "Frequency Spectra"
    {1723, 213},   // "JVA Narrative"
    {1724, 23580}, // "Wavelet Transform View"
    {1096, 349},   // "3D Jaw Tracker"
    // Muscle activity.
    {1186, 213}, // "EMG Narrative"
    {1185, 311}, // "Average EMG Activity"
    // Jaw tracking.
    {1096, 349}, // "3D Jaw Tracker"
    {1187, 213}, // "EGN Narrative"
    // Mastication.
    {1035, 213},  // "Mastication Narrative"
    {1195, 354},  // "3D Skull Animation"
    {1196, 357},  // "3D Average Chewing Pattern"
    {3006, 326},  // "Average Chewing Pattern Sweep"
    {1085, 327},  // "X-Y"
};

} // namespace

std::size_t PrintOrderPosition(const std::vector<OWL::TRect>& listed, const OWL::TRect& rect) {
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const OWL::TRect& other = listed[i];
        // With listed windows of equal top at left 0 and 300, a new one at left 305 passes the
        // first (0 + 10 < 305) and stops at the second (300 + 10 >= 305), so it goes to index 1.
        if (other.top > rect.top || (other.top == rect.top && other.left + kLeftTolerance >= rect.left)) {
            return i;
        }
    }
    return listed.size();
}

void InsertByPosition(std::vector<OWL::TWindow*>& list, OWL::TWindow* window) {
    if (!window || window->IsIconic()) {
        return;
    }
    // The rectangles are read afresh on each insertion, so the list must hold no null pointers and
    // should already be in print order.
    std::vector<OWL::TRect> listed;
    for (OWL::TWindow* w : list) {
        listed.push_back(w->GetWindowRect());
    }
    const auto at = static_cast<std::ptrdiff_t>(PrintOrderPosition(listed, window->GetWindowRect()));
    list.insert(list.begin() + at, window);
}

std::string PrintHeaderLine(const OWL::TModule& strings, const std::string& doctorName,
                            const std::string& patientName, const std::string* recordingDate) {
    std::string doctor = doctorName;
    if (const std::size_t amp = doctor.find("&&"); amp != std::string::npos) {
        doctor.erase(amp, 1);
    }
    std::string header = Format(strings.LoadString(IDS_PRINTED_BY), doctor) + "    ";
    // A null pointer means there is no recording; an empty date string still prints the
    // recorded-on text.
    if (recordingDate) {
        if (!patientName.empty()) {
            header += Format(strings.LoadString(IDS_PATIENT_OF_RECORDING), patientName) + "  ";
        }
        header += Format(strings.LoadString(IDS_RECORDED_ON), *recordingDate);
    } else if (!patientName.empty()) {
        header += Format(strings.LoadString(IDS_PATIENT_ONLY), patientName);
    }
    return header;
}

std::string PrintStamp(bool sequence, const std::tm& now) {
    if (!sequence) {
        return {};
    }
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d", now.tm_hour, now.tm_min, now.tm_sec);
    return stamp;
}

const TPrintTemplate* ChooseBestTemplate(const std::vector<TPrintTemplate>& templates,
                                         const std::vector<TPrintedWindow>& windows) {
    const TPrintTemplate* best = nullptr;
    int bestScore = 0;
    for (const TPrintTemplate& tpl : templates) {
        int score = 0;
        bool matched = false;
        for (const TPrintedWindow& window : windows) {
            // The cut caption serves both the region lookup and the "Sweep" search, so a "Sweep"
            // beyond the cut adds nothing.
            const std::string caption = window.Caption.substr(0, kCaptionLength);
            if (!tpl.FindRegion(caption)) {
                continue;
            }
            matched = true;
            score += window.Minimized ? 1 : 2;
            if (caption.find("Sweep") != std::string::npos) {
                score += 10;
            }
        }
        // Taking off the region count favours templates with few unfilled regions: four regions
        // matched by two normal windows and a minimized one score 2 + 2 + 1 - 4 = 1.
        score -= tpl.GetRegionCount();
        // `!best` lets the first matched template in even with a negative score; the final return
        // then refuses it if nothing better came. The strict comparison keeps the earlier of two
        // equal templates.
        if (matched && (!best || score > bestScore)) {
            best = &tpl;
            bestScore = score;
        }
    }
    return best && bestScore >= 0 ? best : nullptr;
}

TMasticationPrintKind MasticationPrintKind(const OWL::TModule& strings, const std::string& viewName) {
    const std::string pattern = strings.LoadString(IDS_AVERAGE_CHEWING_PATTERN);
    const std::string summary = strings.LoadString(IDS_ACP_SUMMARY_NAME);
    // An empty loaded string must not match, or a view without a name would be taken for a pattern
    // or summary.
    if (!pattern.empty() && viewName == pattern) {
        return TMasticationPrintKind::Pattern;
    }
    if (!summary.empty() && (viewName == summary || viewName.rfind(summary + " - ", 0) == 0)) {
        return TMasticationPrintKind::Summary;
    }
    return TMasticationPrintKind::None;
}

std::vector<OWL::TWindow*> FourMasticationViews(const std::vector<TMasticationPrintView>& views) {
    // One slot per kind and side: left pattern, right pattern, left
    // summary, right summary.
    OWL::TWindow* found[4] = {};
    int counts[4] = {};
    for (const TMasticationPrintView& view : views) {
        if (view.Kind == TMasticationPrintKind::None || !view.Window) {
            continue;
        }
        // The kind adds 0 or 2 and the side 0 or 1, so a right summary lands in slot 2 + 1 = 3.
        const int slot = (view.Kind == TMasticationPrintKind::Summary ? 2 : 0) + (view.LeftSide ? 0 : 1);
        ++counts[slot];
        found[slot] = view.Window;
    }
    std::vector<OWL::TWindow*> list;
    for (int count : counts) {
        // A missing or duplicate view in a slot gives an empty list.
        if (count != 1) {
            return list;
        }
    }
    for (OWL::TWindow* window : found) {
        // Minimized windows were counted above but are left out here, so the list can be shorter
        // than four.
        InsertByPosition(list, window);
    }
    return list;
}

const TPrintTemplate* MasticationTemplate(const std::vector<TPrintTemplate>& templates) {
    for (const TPrintTemplate& tpl : templates) {
        if (tpl.GetName() == "Mastication") {
            return &tpl;
        }
    }
    return nullptr;
}

std::vector<UINT> TemplateViewCommands(const OWL::TModule& strings, const TPrintTemplate& tpl) {
    std::vector<UINT> commands;
    for (const TRegionCommand& entry : kRegionCommands) {
        // Regions are matched by the loaded text, not by number, and the table's order becomes the
        // sending order. A template with a "3D Jaw Tracker" region gets 349 twice, since two
        // groups list it.
        if (tpl.FindRegion(strings.LoadString(entry.NameId))) {
            commands.push_back(entry.Command);
        }
    }
    return commands;
}

} // namespace calyra

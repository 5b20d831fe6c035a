/*
 * Turns a recording's ZQV markers into text lines, lets the user delete lines in a list box, and
 * works out from the remaining lines which markers to remove. The marker number at the start of
 * each line is the only link back to the recording, so it must survive from ZQVMarkerLines to
 * RemoveDeletedZQVMarkers. The dialog itself changes just its list, never the recording.
 */
#include "views/egn/ZQVMarkerDialog.h"

#include "data/RawDataFile.h"
#include "platform/owl/Controls.h"
#include "views/egn/EGNViewModule.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace clyegnvw {

std::string ZQVHeading(const std::string* labels, int channels) {
    std::string heading;
    for (int i = 0; i < channels; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%6s ", labels[i].c_str());
        heading += text;
    }
    return heading;
}

std::vector<std::string> ZQVMarkerLines(RawDataFile& recording) {
    // Both counts are limited to 0 to 8, so a negative count yields no lines or columns.
    const int channels = std::clamp<int>(recording.GetNumberOfZQVEMGChannels(), 0, 8);
    const int markers = std::clamp<int>(recording.GetNumZQVPositions(), 0, 8);
    std::vector<std::string> lines;
    for (int k = 0; k < markers; ++k) {
        char text[64];
        std::snprintf(text, sizeof text, "%d ", k + 1);
        std::string line = text;
        const EMGLevelRow levels = recording.GetZQVEMGLevels(static_cast<short>(k));
        for (int i = 0; i < channels; ++i) {
            std::snprintf(text, sizeof text, "% 10.1f ",
                          static_cast<double>(levels[static_cast<std::size_t>(i)]));
            line += text;
        }
        lines.push_back(line);
    }
    return lines;
}

int ZQVLineNumber(const std::string& line) {
    return std::atoi(line.c_str());
}

// `count` must not exceed the number of lines first listed, since any number up to it that is
// missing from `kept` is deleted.
bool RemoveDeletedZQVMarkers(RawDataFile& recording, int count,
                             const std::vector<std::string>& kept) {
    bool removed = false;
    for (int number = count; number >= 1; --number) {
        const bool listed =
            std::any_of(kept.begin(), kept.end(), [number](const std::string& line) {
                return ZQVLineNumber(line) == number;
            });
        if (!listed) {
            recording.DeleteZQVMarker(static_cast<unsigned>(number - 1));
            removed = true;
        }
    }
    return removed;
}

} // namespace clyegnvw

using namespace clyegnvw;

const OWL::TResponseTable<TZQVMarkerDialog> TZQVMarkerDialog::ResponseTable{
    {&OWL::TDialog::ResponseTable}, {OWL::OnCommand(kZQVDeleteId, &TZQVMarkerDialog::CmDelete)}};

// Transfer is kept as a plain pointer, so the buffer must outlive the dialog.
TZQVMarkerDialog::TZQVMarkerDialog(OWL::TWindow* parent, TZQVMarkerTransfer* transfer, int count,
                                   bool deleteAllowed, OWL::TResId resId, OWL::TModule* module)
    : OWL::TDialog(parent, resId, module ? module : &clyegnvw::Module()), Transfer(transfer),
      MarkerCount(count), Heading(new OWL::TStatic(this, kZQVHeadingId)),
      Delete(new OWL::TButton(this, kZQVDeleteId)), List(new OWL::TListBox(this, kZQVListId)),
      CanDelete(deleteAllowed) {
    List->EnableTransfer();
    SetTransferBuffer(Transfer);
}

TZQVMarkerDialog::~TZQVMarkerDialog() = default;

void TZQVMarkerDialog::SetupWindow() {
    OWL::TDialog::SetupWindow();
    Heading->SetText(Transfer ? Transfer->Heading : "");
    List->SetSelIndex(0);
    if (!CanDelete) {
        Delete->EnableWindow(false);
    }
}

void TZQVMarkerDialog::CmDelete() {
    if (!CanDelete) {
        return;
    }
    const int selected = List->GetSelIndex();
    // A negative index means that no line is selected.
    if (selected >= 0) {
        List->DeleteString(selected);
    }
}

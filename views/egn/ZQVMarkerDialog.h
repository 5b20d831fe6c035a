#pragma once

// TZQVMarkerDialog: "Marked Muscle Levels", the ZQV markers of a
// recording, one line per marker with its number and its EMG level per
// channel under a heading of the channel labels. While the view is not live
// the user may delete lines; the caller removes the deleted markers from
// the recording when the dialog ends with OK.

#include "platform/owl/Dialog.h"
#include "platform/owl/ListBox.h"
#include "shared/Export.h"

#include <string>
#include <vector>

class RawDataFile;

namespace OWL {
class TButton;
class TStatic;
} // namespace OWL

namespace clyegnvw {

constexpr unsigned kZQVMarkerDialog = 510;
constexpr int kZQVHeadingId = 511;
constexpr int kZQVListId = 512;
constexpr int kZQVDeleteId = 513;

// The dialog's transfer data: the list (lines in order) and the heading.
struct TZQVMarkerTransfer {
    OWL::TListBoxData* List = nullptr;
    char Heading[84] = {};
};

// The dialog's contents for a recording: the heading of the first
// `channels` labels ("%6s " each) and one line per stored marker ("%d " of
// its number, then "% 10.1f " of each level).
CLY_EXPORT std::string ZQVHeading(const std::string* labels, int channels);
CLY_EXPORT std::vector<std::string> ZQVMarkerLines(RawDataFile& recording);
// The 1-based marker number a line starts with (0 when none).
CLY_EXPORT int ZQVLineNumber(const std::string& line);
// Removes from the recording every marker (1-based numbers 1..count) that
// `kept` no longer lists, the highest number first; true when any went.
CLY_EXPORT bool RemoveDeletedZQVMarkers(RawDataFile& recording, int count,
                                        const std::vector<std::string>& kept);

} // namespace clyegnvw

class CLY_EXPORT TZQVMarkerDialog : public OWL::TDialog {
public:
    TZQVMarkerDialog(OWL::TWindow* parent, clyegnvw::TZQVMarkerTransfer* transfer, int count,
                     bool deleteAllowed, OWL::TResId resId = clyegnvw::kZQVMarkerDialog,
                     OWL::TModule* module = nullptr);
    ~TZQVMarkerDialog() override;

    static const OWL::TResponseTable<TZQVMarkerDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Removes the selected line when deleting is allowed.
    void CmDelete();
    OWL::TListBox* GetList() const { return List; }
    bool DeleteAllowed() const { return CanDelete; }

protected:
    void SetupWindow() override;

private:
    clyegnvw::TZQVMarkerTransfer* Transfer;
    int MarkerCount;
    OWL::TStatic* Heading;
    OWL::TButton* Delete;
    OWL::TListBox* List;
    bool CanDelete;
};

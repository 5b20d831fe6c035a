#include "views/mastication/analysis/AnalysisStorage.h"

#include "docview/SummaryStorage.h"
#include "platform/owl/Application.h"
#include "platform/owl/Frame.h"
#include "platform/owl/InputDialog.h"
#include "platform/win/MessageBox.h"

#include <cstring>

namespace clychwvw {
namespace {

// The longest title the title dialog takes.
constexpr int kTitleLength = 80;

} // namespace

bool AskTitle(const char* caption, std::string& title) {
    while (title.empty()) {
        char buffer[kTitleLength + 1] = {};
        OWL::TApplication* app = OWL::TApplication::Current();
        OWL::TWindow* owner = app ? app->GetMainWindow() : nullptr;
        OWL::TInputDialog dialog(owner, caption, "Enter a title for this summary", buffer,
                                 sizeof buffer);
        if (dialog.Execute() != IDOK) {
            return false;
        }
        title = std::string(buffer, strnlen(buffer, sizeof buffer));
    }
    return true;
}

void InsertCycleRows(IBPP::Statement& st, int number, const std::vector<TCycle>& cycles) {
    st->Prepare("insert into CHEWCYCLE (CYCLENUM, CYCLEEND, CYCLEINDEX, CYCLEREJECTED, CYCLESTART, "
                "CYCLETURN, CYCLEVALID, CHEWSUMMARYNUM) values (?, ?, ?, ?, ?, ?, ?, ?)");
    for (const TCycle& cycle : cycles) {
        st->Set(1, static_cast<int32_t>(0));
        st->Set(2, static_cast<int32_t>(cycle.OcclusionStart()));
        st->Set(3, static_cast<int16_t>(cycle.Number()));
        st->Set(4, static_cast<int16_t>(cycle.Rejected()));
        st->Set(5, static_cast<int32_t>(cycle.Start()));
        st->Set(6, static_cast<int32_t>(cycle.TurningPoint()));
        st->Set(7, static_cast<int16_t>(cycle.Valid()));
        st->Set(8, static_cast<int32_t>(number));
        st->Execute();
    }
}

void EndReading(IBPP::Transaction& transaction) {
    try {
        transaction->Commit();
    } catch (const IBPP::Exception&) {
        clydocvw::RollBack(transaction);
    }
}

} // namespace clychwvw

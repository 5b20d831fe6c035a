#pragma once

// A view on a chewing analysis (or its recording) that keeps what the
// analysis tells its views: the cycle each current-cycle and accept/reject
// notification points at, and how many times the analysis changed.

#include "platform/owl/DocView.h"
#include "platform/owl/EventHandler.h"
#include "views/mastication/analysis/Cycle.h"

#include <vector>

namespace chewtest {

class AnalysisSpy : public OWL::TView {
public:
    explicit AnalysisSpy(OWL::TDocument& doc) : OWL::TView(doc) {}
    static const OWL::TResponseTable<AnalysisSpy> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    const char* GetViewName() override { return "Analysis spy"; }
    bool CurrentSet(LPARAM item);
    bool Toggled(LPARAM item);
    bool Changed(LPARAM);
    std::vector<TCycle> CurrentCycles;
    std::vector<TCycle> ToggledCycles;
    int Changes = 0;
};

} // namespace chewtest

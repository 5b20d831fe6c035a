/*
 * Counts how often a document tells its views that its data changed. The response table routes
 * vnDataChanged to the handler, which raises a public counter that a test can read or reset.
 */
#pragma once

// A view that counts the data-changed notifications of its document.

#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "platform/owl/EventHandler.h"

namespace docviewtest {

class ChangeSpy : public OWL::TView {
public:
    explicit ChangeSpy(OWL::TDocument& doc) : OWL::TView(doc) {}
    static const OWL::TResponseTable<ChangeSpy> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    const char* GetViewName() override { return "Change spy"; }
    bool Changed(LPARAM) {
        ++Changes;
        return true;
    }
    int Changes = 0;
};

// Being inline, the table can be defined in a header that several sources include.
inline const OWL::TResponseTable<ChangeSpy> ChangeSpy::ResponseTable{
    {}, {OWL::OnViewNotify(vnDataChanged, &ChangeSpy::Changed)}};

} // namespace docviewtest

#pragma once

// The program's document templates: every document/view pair of the
// system, registered once per run in a fixed order, before the document
// manager exists. The order matters: the document manager walks the
// templates front to back, and several of its choices take the first or a
// fixed later candidate.
//
// TTemplateList owns the template objects for the run of one application
// object; the document manager is given them in this order.

#include "platform/owl/DocView.h"

#include <memory>
#include <vector>

namespace calyra {

class TTemplateList {
public:
    // Adds a template at the end of the list; returns it.
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto tpl = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *tpl;
        Templates.push_back(std::move(tpl));
        return added;
    }

    const std::vector<std::unique_ptr<OWL::TDocTemplate>>& GetTemplates() const { return Templates; }
    // Hands the templates, in order, to the document manager.
    void AttachTo(OWL::TDocManager& manager) const;

private:
    std::vector<std::unique_ptr<OWL::TDocTemplate>> Templates;
};

// The main registrar: the templates of every document/view pair that the
// program has, in registration order, described with the program's
// strings (`program` is the program's module).
void RegisterDocumentTemplates(TTemplateList& list, OWL::TModule& program, bool zqvMode);

} // namespace calyra

#include "views/mastication/MasticationNarrativeView.h"

#include "docview/DocViewModule.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <string>

namespace {

constexpr unsigned kMasticationNarrativeName = 1035; // "Mastication Narrative"

} // namespace

TMasticationNarrativeView::TMasticationNarrativeView(TMasticationDocument& doc,
                                                     OWL::TWindow* parent)
    : TNarrativeView(doc, parent), Analysis(&doc) {
    SetText(doc.GetNarrative());
}

TMasticationNarrativeView::~TMasticationNarrativeView() = default;

const char* TMasticationNarrativeView::StaticName() {
    static std::string name;
    name = clydocvw::LoadAppString(kMasticationNarrativeName).substr(0, 40);
    return name.c_str();
}

const char* TMasticationNarrativeView::GetViewName() {
    return StaticName();
}

/*
 * Feeds the narrative text of a chewing analysis into the shared narrative view and supplies that
 * view's name. The text is fetched once, as the view is constructed.
 */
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
    // One text for every caller: replaced only when the program's text changes.
    static std::string name;
    // The cut to 40 characters comes before the comparison, so a longer text still matches the
    // stored one and earlier pointers stay good.
    const std::string text = clydocvw::LoadAppString(kMasticationNarrativeName).substr(0, 40);
    if (text != name) {
        name = text;
    }
    return name.c_str();
}

const char* TMasticationNarrativeView::GetViewName() {
    return StaticName();
}

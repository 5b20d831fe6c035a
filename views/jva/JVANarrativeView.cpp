/*
 * Opens the inherited narrative editor on a summary's text, fetched once at construction, and
 * names the view from the application's string table.
 */
#include "views/jva/JVANarrativeView.h"

#include "docview/DocViewModule.h"
#include "views/jva/JVASummaryDocument.h"

#include <cstdio>
#include <string>

namespace {

constexpr UINT kViewName = 1723; // "JVA Narrative"

} // namespace

TJVANarrativeView::TJVANarrativeView(TJVASummaryDocument& doc, OWL::TWindow* parent)
    : TNarrativeView(doc, parent), JVASummary(&doc) {
    std::string text = doc.GetNarrative();
    SetText(text);
}

TJVANarrativeView::~TJVANarrativeView() = default;

const char* TJVANarrativeView::StaticName() {
    // Static, so the returned pointer outlives the call; each call refills it, cutting names after
    // 39 characters.
    static char name[40];
    std::snprintf(name, sizeof name, "%s", clydocvw::LoadAppString(kViewName).c_str());
    return name;
}

const char* TJVANarrativeView::GetViewName() {
    return StaticName();
}

#pragma once

// What the sweep views share in handling the views they open beside
// themselves by template key (summaries, spectra, X-Y and 3D views): finding
// whether a view still exists, its frame, opening or closing one, and
// bringing a group of them to the front.

#include "platform/owl/DocView.h"
#include "platform/owl/Window.h"
#include "shared/Export.h"

namespace clydocvw {

// Whether `view` still belongs to `owner` or to one of its descendant
// documents (a view the user closed does not).
CLY_EXPORT bool HoldsView(const OWL::TDocument& owner, const OWL::TView* view);

// The MDI child frame around a view's window; null without one.
CLY_EXPORT OWL::TWindow* FrameOfView(OWL::TView* view);

// Whether the document manager of `doc` has a template for `key`.
CLY_EXPORT bool HasDocTemplate(const OWL::TDocument& doc, const char* key);

// A new view of `doc` from the template for `key`, asked of the document
// manager of `via`; null without a manager or a template.
CLY_EXPORT OWL::TView* OpenKeyedView(OWL::TDocument& via, const char* key, OWL::TDocument& doc);

// Closes `view` (its window when it has one) when it still belongs to
// `owner`, and forgets it either way.
CLY_EXPORT void CloseOwnedView(const OWL::TDocument& owner, OWL::TView*& view);

// Brings the MDI child frame `frame` to the front with every other child of
// its MDI client minimised (a view group's answer to "bring to front");
// nothing without a frame.
CLY_EXPORT void BringAloneToFront(OWL::TWindow* frame);

} // namespace clydocvw

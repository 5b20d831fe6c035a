#pragma once

// What the text views (narrative, notebook) share in moving their text in
// and out of the edit control, and in creating it: a failure shows the
// main program's "Insufficient memory for view.".

#include "platform/owl/EditView.h"
#include "shared/Export.h"

#include <string>

namespace clydocvw {

// Creates the edit window of `view`; when it cannot be made, reports it
// and answers false (the view then marks itself not OK).
CLY_EXPORT bool CreateEditWindow(OWL::TEditView& view);

// Replaces the edit control's text with `text` (marked modified as the
// control does); false, reported, when the control cannot take it.
CLY_EXPORT bool PutEditText(OWL::TEditView& view, const std::string& text);

// The edit control's text into `text`; false, reported, when it cannot be read.
CLY_EXPORT bool TakeEditText(OWL::TEditView& view, std::string& text);

} // namespace clydocvw

/*
 * Sets up an empty notebook document, titled and marked as unchanged.
 */
#include "docview/NotebookDocument.h"

TNotebookDocument::TNotebookDocument(OWL::TDocument* parent) : OWL::TFileDocument(parent) {
    SetTitle("Patient Notebook");
    SetDirty(false);
}

TNotebookDocument::~TNotebookDocument() = default;

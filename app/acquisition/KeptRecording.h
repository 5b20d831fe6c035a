#pragma once

// A finished recording is kept as an open, changed data document until the
// user saves it. These find such a document and drop it unsaved.

#include <vector>

class RawDataFile;

namespace OWL {
class TDocManager;
class TDocument;
} // namespace OWL

namespace calyra {

// The document opened since `before` (the document list then) that holds
// the recording `file`; null when there is none.
OWL::TDocument* FindKeptRecording(const OWL::TDocManager& manager,
                                  const std::vector<OWL::TDocument*>& before,
                                  const RawDataFile* file);

// Closes `doc` unsaved, with its views and its recording, and deletes it.
void DropKeptRecording(OWL::TDocManager& manager, OWL::TDocument* doc);

} // namespace calyra

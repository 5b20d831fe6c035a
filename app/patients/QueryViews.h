#pragma once

// Finding the view that the practice software asks to copy: every view of
// a document and of its child documents, and the first of them whose name
// holds the text of the asked-for entry of the query's view table.

#include <vector>

namespace OWL {
class TDocument;
class TView;
} // namespace OWL

namespace calyra {

// The number of entries of the query's view table (indices 0 to 20).
inline constexpr int kQueryViewCount = 21;

// Appends every view of `doc` (in the document's view order) and then,
// recursively, those of each of its child documents; returns how many it
// appended.
int CollectViews(OWL::TDocument& doc, std::vector<OWL::TView*>& views);

// The first collected view of `doc` whose name contains the text of entry
// `index` of the view table ("Sweep" also finds an "RMS Sweep"); null for
// an index outside the table or when no view matches.
OWL::TView* FindQueryView(OWL::TDocument& doc, int index);

} // namespace calyra

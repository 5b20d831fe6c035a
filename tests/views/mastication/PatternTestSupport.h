#pragma once

// What the pattern graph, pattern view and narrative tests share: a
// mastication analysis on a small jaw-tracking recording whose average
// chewing pattern is set directly from the shipped normal pattern (so it
// lies exactly where the tests expect it), scaled, shifted sideways or
// taken away again.

#include "views/mastication/analysis/MasticationDocument.h"

#include <memory>

class RawDataFile;
class TDataDocument;

namespace patterntest {

// A recording of the three jaw-tracking channels (1000 frames per second).
std::unique_ptr<RawDataFile> JawRecording();

struct PatternShape {
    double Scale = 1.0;        // the patient's pattern is the normal one times this
    double LateralShift = 0.0; // mm added to every lateral point of the pattern
    double OpeningShift = 0.0; // mm added to the vertical of the turning point only
};

// The analysis with its protected state open to the tests.
class PatternDocument : public TMasticationDocument {
public:
    explicit PatternDocument(OWL::TDocument* parent) : TMasticationDocument(parent) {}

    // Puts a pattern of the normal pattern's shape in place (with the
    // terminal-position series and the directions it implies).
    void SetPattern(const PatternShape& shape = {});
    // The pattern goes, as when a reject elsewhere deleted it.
    void DropPattern() { Pattern.reset(); }
    using TMasticationDocument::Pattern;
};

// A recording document holding JawRecording() and its analysis (a child
// document), chewing on the left or right side. Both belong to the caller
// until a view's document manager takes them.
struct Analysis {
    TDataDocument* Recording = nullptr;
    PatternDocument* Document = nullptr;
};
Analysis MakeAnalysis(bool leftSide, bool withPattern = true);

} // namespace patterntest

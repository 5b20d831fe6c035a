/*
 * Carries a recording's comment, EMG type and jaw marks through three steps: read a snapshot,
 * compare two snapshots, write the differences back. Between fills an optional only where the
 * values differ, and ApplyTo calls setters only for the filled ones.
 */
#include "data/TraceAnnotations.h"

namespace {

// The array carries no names, so the index order here must match the one ApplyTo writes back.
TJawMarks MarksOf(const RawDataFile& recording) {
    TJawMarks marks{};
    recording.GetUserOpenPoint(marks[0].Vertical, marks[0].AP, marks[0].Lateral);
    recording.GetUserClosePoint(marks[1].Vertical, marks[1].AP, marks[1].Lateral);
    recording.GetUserForwardPoint(marks[2].Vertical, marks[2].AP, marks[2].Lateral);
    recording.GetUserPoint(marks[3].Vertical, marks[3].AP, marks[3].Lateral);
    return marks;
}

} // namespace

TTraceAnnotations TTraceAnnotations::Of(const RawDataFile& recording) {
    TTraceAnnotations annotations;
    // A null description becomes empty text, so Between sees no change between null and "".
    const char* comment = recording.Description();
    annotations.Comment = comment ? comment : "";
    annotations.EMGType = recording.EMGFunction();
    annotations.JawMarks = MarksOf(recording);
    return annotations;
}

TTraceEdits TTraceEdits::Between(const TTraceAnnotations& before, const TTraceAnnotations& now) {
    TTraceEdits edits;
    if (now.Comment != before.Comment) {
        edits.Comment = now.Comment;
    }
    if (now.EMGType != before.EMGType) {
        edits.EMGType = now.EMGType;
    }
    if (now.JawMarks != before.JawMarks) {
        edits.JawMarks = now.JawMarks;
    }
    return edits;
}

void TTraceEdits::ApplyTo(RawDataFile& recording) const {
    // Tests presence, not content: a comment changed to empty text is still written.
    if (Comment) {
        recording.Description(Comment->c_str());
    }
    if (EMGType) {
        recording.EMGFunction(*EMGType);
    }
    if (JawMarks) {
        const TJawMarks& m = *JawMarks;
        recording.MarkUserOpenPoint(m[0].Vertical, m[0].AP, m[0].Lateral);
        recording.MarkUserClosePoint(m[1].Vertical, m[1].AP, m[1].Lateral);
        recording.MarkUserForwardPoint(m[2].Vertical, m[2].AP, m[2].Lateral);
        recording.MarkUserPoint(m[3].Vertical, m[3].AP, m[3].Lateral);
    }
}

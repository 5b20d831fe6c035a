#pragma once

// TZQVAverageDocument: the filtered copy of a recording that the ZQV views
// draw, with the averaged points they write as numbers. It is the EMG
// average document (rectified, moving-average filtered EMG channels 4 to
// 11) with the choice of the averaged or raw display. One such document is
// kept per recording as a child of the recording's data document: every ZQV
// view of the recording shares it (ForDocument finds it or makes it), and
// it is destroyed with the data document, never by a view.

#include "shared/Export.h"
#include "views/emg/EMGAverageDocument.h"

#include <cstddef>

class TDataDocument;

class CLY_EXPORT TZQVAverageDocument : public TEMGAverageDocument {
public:
    // A child of `parent`, the recording's data document; computes the
    // filtered data.
    explicit TZQVAverageDocument(OWL::TDocument* parent);
    ~TZQVAverageDocument() override;

    // The data document's average document: the existing child when there
    // is one, else a new one made as a child of `doc`.
    static TZQVAverageDocument& ForDocument(TDataDocument& doc);
    // The existing child of `doc`, or null.
    static TZQVAverageDocument* Find(TDataDocument& doc);

    // Nothing to close: the document has no file of its own.
    bool Close() override { return true; }
    // The description (at most 126 characters, into the filtered
    // recording) is set as the EMG average document sets it, leaving the
    // document clean.

    // The mean of channel `number`'s averaged values at the points whose
    // sample position lies in [from, to); 0.0 without such a point.
    double AverageBetween(int number, unsigned from, unsigned to) const;

    // The bytes the filtered copy holds: its recording's samples and the
    // averaged points.
    std::size_t MemoryBytes();

    // The views draw the averaged traces (true) or the raw ones.
    bool Averaged = true;
};

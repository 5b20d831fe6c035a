#pragma once

// TDataMarker: one marked window of a recording, the sample range
// [start, start + length) with a number, a label and a colour. A summary
// document (TSummaryDocument) numbers and colours the markers it holds;
// the per-kind summaries derive their own markers from this class to carry
// their results.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>

class CLY_EXPORT TDataMarker {
public:
    // The label stays empty (the number is not printed into it) and the
    // colour black until a summary takes the marker.
    TDataMarker(unsigned start, unsigned length, short number);
    // Copies start, length and number; label empty, colour black.
    TDataMarker(const TDataMarker& other);
    TDataMarker& operator=(const TDataMarker&) = delete;
    virtual ~TDataMarker();

    // The label's characters.
    virtual const char* GetIdentifier();

    // Sets the number; a positive number also becomes the label ("%d").
    void Number(short n);

    // True when this marker's start lies in the other's range, or the
    // other's start lies in this marker's range.
    bool Overlaps(const TDataMarker* other) const;
    bool Overlaps(unsigned start, unsigned length) const;
    // True when the sample lies in [start, start + length).
    bool Contains(unsigned sample) const;

    unsigned GetStart() const { return Start; }
    unsigned GetLength() const { return Length; }
    short GetNumber() const { return MarkerNumber; }
    const std::string& GetLabel() const { return Label; }
    OWL::TColor GetColor() const { return Color; }
    void SetColor(OWL::TColor color) { Color = color; }

protected:
    std::string Label;
    unsigned Start;
    unsigned Length;
    short MarkerNumber;
    OWL::TColor Color;
};

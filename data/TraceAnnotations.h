#pragma once

// What the user may change of a stored recording without recording it
// again: its comment (the description), its functional EMG type and its
// four marked jaw positions (open, close, forward, user point). A snapshot
// of them, the changes between two snapshots, and those changes applied to
// a recording.

#include "data/RawDataFile.h"
#include "shared/Export.h"

#include <array>
#include <optional>
#include <string>

// A marked jaw position in raw counts: vertical, anteroposterior, lateral.
struct TJawMark {
    int Vertical = 0;
    int AP = 0;
    int Lateral = 0;
    bool operator==(const TJawMark&) const = default;
};

// The marks in MarkedPositionType order: open, close, forward, user point.
using TJawMarks = std::array<TJawMark, 4>;

struct CLY_EXPORT TTraceAnnotations {
    std::string Comment;
    EMGFunctionType EMGType = 0;
    TJawMarks JawMarks{};

    static TTraceAnnotations Of(const RawDataFile& recording);
    bool operator==(const TTraceAnnotations&) const = default;
};

// The fields that changed; each one absent when it did not.
struct CLY_EXPORT TTraceEdits {
    std::optional<std::string> Comment;
    std::optional<EMGFunctionType> EMGType;
    // All four together: a mark written in an older recording's image
    // moves every mark to the current layout.
    std::optional<TJawMarks> JawMarks;

    bool Empty() const { return !Comment && !EMGType && !JawMarks; }
    bool operator==(const TTraceEdits&) const = default;

    // The fields of `now` that differ from `before`.
    static TTraceEdits Between(const TTraceAnnotations& before, const TTraceAnnotations& now);
    // Writes the changed fields into `recording`; nothing else of it changes.
    void ApplyTo(RawDataFile& recording) const;
};

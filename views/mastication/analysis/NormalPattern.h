#pragma once

// The normal average chewing pattern and normal terminal chewing position,
// read from the plain-text table shipped as data of the library (raw
// resource 21 of its module). The table holds N (points per phase), then
// 2N mean/SD pairs for each of the vertical, anteroposterior, lateral and
// velocity curves, then one pair each for the vertical, anteroposterior and
// lateral terminal position. Numbers are separated by any white space.

#include "shared/Export.h"
#include "views/mastication/analysis/Cycle.h"

#include <iosfwd>
#include <memory>
#include <string_view>

// The largest N a table may give.
constexpr int kMaxNormalPatternPoints = 100;

struct CLY_EXPORT TNormalPatternTable {
    std::unique_ptr<TNormalACP> Pattern;          // N from the table
    std::unique_ptr<TNormalACP> TerminalPosition; // N = 1, point 0 of three curves
    bool Loaded() const { return Pattern && TerminalPosition; }
};

// Reads a table from a text stream. A table whose N lies outside
// 1 .. kMaxNormalPatternPoints, that ends early or holds a value that is no
// finite number gives neither pattern.
CLY_EXPORT TNormalPatternTable ReadNormalPattern(std::istream& in);
// Reads the table shipped with the library (its own resource only, never a
// file found elsewhere); neither pattern when it is missing or damaged.
CLY_EXPORT TNormalPatternTable LoadNormalPattern();

// The bytes of the table shipped with the library (embedded when the
// library is built; the module registers them as its resource).
CLY_EXPORT std::string_view ShippedNormalPatternTable();

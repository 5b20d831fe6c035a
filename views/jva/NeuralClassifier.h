#pragma once

// The joint classifier: two stages of small feed-forward networks that
// classify a joint from seven measured values and give the two most
// probable classifications with their probabilities. The codes are those
// of the diagnosis dialog: 1 quiet normal joint, 2 eminence click, 3 disk
// movement, 4 and 5 displaced disk with reduction without and with DJD,
// 6, 7 and 8 displaced disk without reduction quiet, with vibration and
// with DJD, 9 and 10 early and advanced degenerative joint disease.
//
// A group network A (inputs x2, x1, x0) picks one of three groups; the
// group's network then ranks its codes:
//   A  inputs x2, x1, x0              4 hidden units, outputs groups 11, 12, 13
//   B  inputs x5, 0.0001              4 hidden units, outputs codes 1, 6
//   C  inputs x3, x4, x5              4 hidden units, outputs codes 9, 3, 7
//   D  inputs x2, x1, x3, x4, x5, x6  6 hidden units, outputs codes 4, 5, 2, 7, 8, 10
//
// The library carries no trained weights. They are read from a weights
// file; until one has been loaded NetClassify returns null.
//
// Weights file: plain text, whitespace-separated tokens; '#' starts a
// comment that runs to the end of its line. The first two tokens are
// "calyra-jva-classifier" and the format version "1". Then come the four
// networks in the order A, B, C, D, each introduced by its letter and
// followed by exactly its weights as decimal numbers:
//   W1: one row for the bias, then one row per input (in the input order
//       above), each row holding one weight per hidden unit;
//   W2: one row for the bias, then one row per hidden unit, each row
//       holding one weight per output (in the output order above).
// So A has 4x4 + 5x3 = 31 numbers, B 3x4 + 5x2 = 22, C 4x4 + 5x3 = 31 and
// D 7x6 + 7x6 = 84. Nothing may follow network D. Every number must be
// finite in single precision. A file that breaks any of these rules is
// refused as a whole.

#include "shared/Export.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The seven measured values of a joint (only read).
struct NeuralRecord {
    double x0 = 0.0;
    double x1 = 0.0;
    double x2 = 0.0;
    double x3 = 0.0;
    double x4 = 0.0;
    double x5 = 0.0;
    double x6 = 0.0;
};

// One classification with its probability (0 to 1).
struct NeuralClass {
    int code = 0;
    double probability = 0.0;
};

// Classifies a joint: an array of two entries, made with array new and
// owned by the caller (free it with delete[]), the more probable first.
// Null when no weights are loaded, the record is null or one of its values
// is not a number (values outside an input's range count as its nearest
// end).
CLY_EXPORT NeuralClass* NetClassify(NeuralRecord* record);

namespace clyjvavw {

// The weights of the four networks A, B, C, D (in that order), each as
// W1 then W2, row by row, as the weights file holds them.
struct ClassifierWeights {
    std::array<std::vector<float>, 4> networks;
};

// The number of weights network `index` (0 = A .. 3 = D) has.
CLY_EXPORT int ClassifierWeightCount(int index);

// Reads the text of a weights file; nothing when it breaks the format.
CLY_EXPORT std::optional<ClassifierWeights> ParseClassifierWeights(std::string_view text);

// Loads the weights file at `path` and makes its weights the ones
// NetClassify uses. A missing, unreadable, damaged or short file is
// refused with false and the weights in use stay as they were.
CLY_EXPORT bool LoadClassifierWeights(const std::string& path);

// Makes `weights` the ones in use (false, and nothing changes, when a
// network has the wrong number of weights or a weight is not finite).
CLY_EXPORT bool SetClassifierWeights(const ClassifierWeights& weights);

// Drops the weights in use: NetClassify returns null again.
CLY_EXPORT void ClearClassifierWeights();

CLY_EXPORT bool HasClassifierWeights();

// The weights file's usual place: "jva-classifier.txt" in the program folder.
CLY_EXPORT std::string ClassifierWeightsPath(const std::string& programFolder);

} // namespace clyjvavw

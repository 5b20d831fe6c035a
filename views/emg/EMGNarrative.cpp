// The plain-text interpretation of an EMG summary: the averages of each
// muscle, the resting posture, or for a functional recording the clench
// levels with bilateral balance and elevator synergy, or the swallowing
// intensities and the tongue-thrust indication.

#include "views/emg/EMGSummaryDocument.h"

#include "data/RawDataFile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr const char* kBreak = "\r\n";

// Label is compared with the document's channel labels without regard to case. Name and Movement
// only go into sentences, and Movement is read by the resting text alone.
struct MuscleEntry {
    const char* Label;
    const char* Name;
    const char* Movement;
};

// The row order sets the order of the sentences: the loops below walk this table first and the
// channels second, so the text comes out the same however the channels were recorded.
const MuscleEntry kMuscleTable[] = {
    {"TA-R", "Right Anterior Temporalis", "the mandible upward-backward-rightward"},
    {"TA-L", "Left Anterior Temporalis", "the mandible upward-backward-leftward"},
    {"MM-R", "Right Middle Masseter", "the mandible upward-forward-leftward"},
    {"MM-L", "Left Middle Masseter", "the mandible upward-forward-rightward"},
    {"TP-R", "Right Posterior Temporalis", ""},
    {"TP-L", "Left Posterior Temporalis", ""},
    {"SCM-R", "Right Sternocleidomastoid", "the head leftward-forward"},
    {"SCM-L", "Left Sternocleidomastoid", "the head rightward-forward"},
    {"DA-R", "Right Anterior Digastric", "the mandible downward-backward"},
    {"DA-L", "Left Anterior Digastric", "the mandible downward-backward"},
    {"TRAP-R", "Right Superficial Trapezius", ""},
    {"TRAP-L", "Left Superficial Trapezius", ""},
};

// Text beyond 511 characters is cut off by snprintf. The arguments go through a C variadic call,
// so they must match the format exactly: strings as char pointers, numbers for %f as doubles.
template <typename... Args> std::string Format(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Finds the text anywhere in the label and respects case.
bool Contains(const std::string& label, const char* text) {
    return label.find(text) != std::string::npos;
}

// A smaller ratio is better. The low limit itself already counts as fair and the high limit still
// does. The sentences print the inverse as a percentage, so a ratio of 1.25 is rated as 1.25 but
// shown as 80%.
const char* Rating(double ratio, const TEMGSummaryDocument::Ranges& normal) {
    if (ratio < normal.FunctionalLow)
        return "good";
    return ratio <= normal.FunctionalHigh ? "fair" : "poor";
}

// The group sentence templates of the bilateral balance, by label prefix.
const char* BalanceTemplate(const std::string& label) {
    // rfind with position 0 can match only at the very start, which makes it a prefix test that
    // doesn't search the rest of the label.
    if (label.rfind("TA", 0) == 0)
        return "The Anterior Temporalis bilateral balance was %s at %2.0f%%";
    if (label.rfind("MM", 0) == 0)
        return "The Middle Masseter bilateral balance was %s at %2.0f%%";
    if (label.rfind("TP", 0) == 0)
        return "The Posterior Temporalis bilateral balance was %s at %2.0f%%";
    if (label.rfind("SCM", 0) == 0)
        return "The Sternocleidomastoid bilateral balance was %s at %2.0f%%";
    if (label.rfind("DA", 0) == 0)
        return "The Anterior Digastric bilateral balance was %s at %2.0f%%";
    // Everything without one of the prefixes above ends here. The caller passes only labels that
    // match the muscle table, which leaves the two TRAP rows.
    return "The Superficial Trapezius bilateral balance was %s at %2.0f%%";
}

} // namespace

// Builds the whole text in a local string and hands it over once at the end. Mode picks plain
// averages, resting posture or a functional recording. For the last, the recording's function
// number picks clenching (1) or swallowing (2), and any other number leaves just the heading.
void TEMGSummaryDocument::GenerateNarrative() {
    // Without markers the stored narrative is left as it was, not replaced by a bare heading.
    if (Markers.empty())
        return;
    const int muscles = Channels;
    auto matches = [this](int k, const char* label) {
        return strcasecmp(Labels[k].c_str(), label) == 0;
    };
    std::string text = std::string("EMG Analysis Results") + kBreak + kBreak;

    if (Mode == EMGTypeNone) {
        // There is no break after a match, so two channels with the same label each get a
        // sentence. The clenching loops below stop at the first one instead.
        for (const MuscleEntry& entry : kMuscleTable)
            for (int k = 0; k < muscles; ++k)
                if (matches(k, entry.Label))
                    text += Format("The %s had an average %3.1f microvolts of activity.",
                                   entry.Name, Means[k]) +
                            " ";
    } else if (Mode == EMGTypeResting) {
        // A mean equal to RestingHigh still counts as not posturing, which agrees with the
        // "greater than" in the note that follows.
        for (const MuscleEntry& entry : kMuscleTable)
            for (int k = 0; k < muscles; ++k)
                if (matches(k, entry.Label))
                    text +=
                        Format("The %s was %s %s with %3.1f microvolts of activity.", entry.Name,
                               Means[k] <= Normal.RestingHigh ? "not significantly posturing"
                                                              : "posturing",
                               entry.Movement, Means[k]) +
                        " ";
        text += std::string(kBreak) + kBreak +
                Format("Note: Values greater than %3.1f microvolts, when recorded with the "
                       "mandible at rest, are "
                       "generally accepted as indicating muscle posturing.",
                       static_cast<double>(Normal.RestingHigh)) +
                kBreak;
    } else {
        // A document without data gets function 0, which matches neither branch below and so
        // yields the heading alone.
        RawDataFile* data = GetData();
        const int function = data ? data->EMGFunction() : 0;
        if (function == 1) {
            for (const MuscleEntry& entry : kMuscleTable) {
                for (int k = 0; k < muscles; ++k) {
                    if (!matches(k, entry.Label))
                        continue;
                    const std::string& label = Labels[k];
                    const double m = Means[k];
                    const char* remark = "";
                    // These muscles are not judged by the clench limits. They get a remark only
                    // above 15 microvolts, and exactly 15.0 gets none.
                    if (Contains(label, "DA") || Contains(label, "SCM") ||
                        Contains(label, "TRAP")) {
                        remark = m > 15.0 ? ", which may indicate accommodation" : "";
                    } else {
                        // The posterior temporalis is held to half the clench limits. If ClenchLow
                        // were 60, a TP channel would count as weak below 30 and a TA or MM
                        // channel below 60.
                        const double f = Contains(label, "TP") ? 0.5 : 1.0;
                        // Both limits belong to the expected range: a mean equal to ClenchLow
                        // fails this test and passes the next, and one equal to ClenchHigh passes
                        // the next too.
                        if (Normal.ClenchLow * f > m)
                            remark = ", which may indicate weakness";
                        else if (Normal.ClenchHigh * f >= m)
                            remark = ", which was within the expected range";
                        else
                            remark = ", which was exceptionally strong";
                    }
                    text +=
                        Format("The %s measured %4.1f microvolts of activity during clenching%s",
                               entry.Name, m, remark) +
                        ". ";
                    break;
                }
            }
            text += std::string(kBreak) + kBreak;
            for (const MuscleEntry& entry : kMuscleTable) {
                for (int k = 0; k < muscles; ++k) {
                    // A balance of zero or less means there is no ratio to report on this channel,
                    // and skipping it also keeps the division below away from zero. The test is
                    // part of the search, so a later channel with the same label can still supply
                    // the sentence.
                    if (!matches(k, entry.Label) || Balance[k] <= 0.0)
                        continue;
                    const double p = 100.0 / Balance[k];
                    text += Format(BalanceTemplate(Labels[k]), Rating(Balance[k], Normal), p);
                    // The side is named only when the percentage rounds to something other than
                    // 100: 99.7 gets no addition, 98.7 does. The channel holding the ratio is
                    // taken as the stronger one, so a "-L" label means the right side is lower.
                    if (static_cast<int>(p + 0.5) != 100)
                        text += Contains(Labels[k], "-L") ? " with the right side lower"
                                                          : " with the left side lower";
                    text += ". ";
                    break;
                }
            }
            text += std::string(kBreak) + kBreak;
            // Synergy is read from the first four channels only, in channel order and not in table
            // order. The min guards recordings with fewer channels.
            for (int k = 0; k < std::min(muscles, 4); ++k) {
                if (Synergy[k] <= 0.0)
                    continue;
                const std::string& label = Labels[k];
                const double p = 100.0 / Synergy[k];
                text += Format(
                    Contains(label, "-L")
                        ? "The Left Anterior Temporalis/Middle Masseter synergy was %s at %2.0f%%"
                        : "The Right Anterior Temporalis/Middle Masseter synergy was %s at %2.0f%%",
                    Rating(Synergy[k], Normal), p);
                // As with the balance, the channel holding the ratio is the stronger of the two,
                // so a ratio on a masseter channel names the temporalis as lower.
                if (static_cast<int>(p + 0.5) != 100) {
                    if (Contains(label, "MM"))
                        text += " with the temporalis lower";
                    else if (Contains(label, "TA"))
                        text += " with the masseter lower";
                }
                text += ". ";
            }
        } else if (function == 2) {
            text += SwallowingNarrative();
        }
    }
    SetNarrativeText(text);
}

// Writes one passage per muscle group and then compares the digastric average with the temporalis
// and masseter averages. It changes nothing in the document; GenerateNarrative appends the result.
std::string TEMGSummaryDocument::SwallowingNarrative() const {
    std::string text;
    // The order is fixed by the conclusion below, which picks the averages by index: 0 temporalis,
    // 1 masseter, 3 digastric. The SCM group is described but takes no part in the conclusion.
    const char* groups[] = {"TA", "MM", "SCM", "DA"};
    double averages[4] = {};
    for (int g = 0; g < 4; ++g) {
        int found[2] = {-1, -1};
        int count = 0;
        // Takes the first two channels whose label contains the group's text and stops there, so
        // further matches are ignored.
        for (int k = 0; k < Channels && count < 2; ++k)
            if (Contains(Labels[k], groups[g]))
                found[count++] = k;
        // A group needs both sides for a sentence; with fewer it is left out
        // and its average counts as 0.
        if (count == 2) {
            const int first = found[0], second = found[1];
            averages[g] = (Means[first] + Means[second]) / 2.0;
            const char* intensity = averages[g] < Normal.SwallowLow    ? "low"
                                    : averages[g] < Normal.SwallowHigh ? "moderate"
                                                                       : "high";
            // The ratio may be stored on either channel of a pair. When the second holds exactly
            // 0, its opposite is asked, provided that index is a valid channel.
            double ratio = Balance[second];
            if (ratio == 0.0 && Opposite[second] >= 0 && Opposite[second] < Channels)
                ratio = Balance[Opposite[second]];
            text += Format("The average %s activity was %3.1f microvolts compared to %3.1f "
                           "microvolts on the %s.  "
                           "These values are %s in intensity and show %s balance. ",
                           Labels[first].c_str(), Means[first], Means[second],
                           Labels[second].c_str(), intensity, Rating(ratio, Normal));
        }
        // The paragraph break after the masseters is added even when a group was left out.
        if (g == 1)
            text += std::string(kBreak) + kBreak;
    }
    text += std::string(kBreak) + kBreak;
    // With averages of 12 for the digastrics, 8 for the temporalis and 12 for the masseters, the
    // text says "greater than" and "have", then "equal to" and "supports".
    const double t = averages[0], m = averages[1], d = averages[3];
    text += Format("The average intensity of the two digastric channels is %s the average "
                   "intensity of the two "
                   "temporalis channels, which suggests that the patient may %s a tongue-thrust. ",
                   d > t    ? "greater than"
                   : d == t ? "equal to"
                            : "less than",
                   d > t ? "have" : "not have");
    // The masseter comparison follows only when the first one pointed to a tongue-thrust. A tie
    // counts as support here, while a tie with the temporalis counts against it.
    if (d > t)
        text += Format("The average intensity of the two digastric channels is %s the average "
                       "intensity of the two "
                       "masseter channels, which %s the presence of a tongue thrust. ",
                       d > m    ? "greater than"
                       : d == m ? "equal to"
                                : "less than",
                       d >= m ? "supports" : "doesn't support");
    return text;
}

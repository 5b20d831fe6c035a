// The mastication narrative: a plain-language paragraph about the average
// chewing pattern, its phase times, turning point and lateral width.

#include "data/RawDataFile.h"
#include "views/mastication/ValueText.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <cmath>
#include <cstdarg>
#include <string>

namespace {

constexpr const char* kParagraphEnd = "\r\n\r\n";

// Formats one sentence and appends it; the text is as long as it needs to
// be, whatever the bolus text of the recording holds.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    out += FormatTextV(format, args);
    va_end(args);
}

// A value fit to print: NaN or infinity (a series of no cycles) prints 0.
double Printable(double value) {
    return std::isfinite(value) ? value : 0.0;
}

struct PhaseSentence {
    const char* Word;
    const TNumericArray* Series;
    double InconsistentSD; // "inconsistently" when the SD is at least this
    double LongMean;       // "long" when the mean is above this
};

struct TurningPointSentence {
    const char* Word;
    const TCycleAverage* Curve;
    double InconsistentSD; // "inconsistently" when the SD is above this
    bool Absolute;         // print the size of the mean, not its sign
};

} // namespace

void TMasticationDocument::GenerateNarrative() {
    if (Disabled || !Pattern) {
        return;
    }
    std::string text = "Mastication Narrative\r\n";

    const RawDataFile* data = GetData();
    const std::string bolus = data && data->BolusType() ? data->BolusType() : "";
    Append(text,
           "The patient chewed a bolus(%s) on the %s side, and %d chewing cycles were used to "
           "average the chewing pattern. ",
           bolus.c_str(), Left ? "left" : "right", Pattern->NumberOfCycles());
    text += kParagraphEnd;

    const PhaseSentence phases[] = {
        {"opening", OpeningTimesSeries.get(), 100.0, 250.0},
        {"closing", ClosingTimesSeries.get(), 100.0, 250.0},
        {"occlusal", OcclusalTimesSeries.get(), 100.0, 250.0},
        {"cycle", CycleTimesSeries.get(), 200.0, 750.0},
    };
    for (const PhaseSentence& phase : phases) {
        if (!phase.Series) {
            continue;
        }
        const double mean = Printable(phase.Series->Mean());
        const double sd = Printable(phase.Series->StandardDeviation());
        Append(text, "The average %s time was %s %s at %4.0f +/- %3.0f milliseconds. ", phase.Word,
               sd >= phase.InconsistentSD ? "inconsistently" : "consistently",
               mean > phase.LongMean ? "long" : "short", mean, sd);
    }
    text += kParagraphEnd;

    const TurningPointSentence axes[] = {
        {"vertical", &Pattern->Vertical(), 2.5, false},
        {"anteroposterior", &Pattern->AntPost(), 2.0, false},
        {"lateral", &Pattern->Lateral(), 1.5, true},
    };
    for (const TurningPointSentence& axis : axes) {
        const int points = axis.Curve->NumberOfPoints();
        if (points < 1) {
            continue;
        }
        const int middle = points / 2; // point N, the turning point
        const double mean = Printable(axis.Curve->Mean(middle));
        const double sd = Printable(axis.Curve->SD(middle));
        Append(text,
               "The average %s turning point %s occurred at %3.1f +/- %2.1f millimeters from "
               "centric occlusion. ",
               axis.Word, sd > axis.InconsistentSD ? "inconsistently" : "consistently",
               axis.Absolute ? std::fabs(mean) : mean, sd);
    }
    text += kParagraphEnd;

    if (MaxLateralWidthsSeries) {
        const double mean = Printable(MaxLateralWidthsSeries->Mean());
        const double sd = Printable(MaxLateralWidthsSeries->StandardDeviation());
        Append(text,
               "The average maximum lateral width of the chewing cycles was %s at %3.1f +/- %2.1f "
               "millimeters. ",
               sd > 2.0 ? "inconsistent" : "consistent", mean, sd);
    }

    // Written straight into the narrative: the narrative-changed
    // notification of SetNarrativeText is not sent from here.
    Narrative = std::move(text);
}

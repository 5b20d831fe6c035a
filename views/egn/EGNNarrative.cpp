/*
 * Writes the report text for a jaw recording as English sentences, filling in measured values and
 * direction words. BuildEGNNarrative empties the string and picks one of four narratives by the
 * recording's function number; each narrative appends to that string, so the order of calls is the
 * order of sentences. Small helpers read a position, choose its direction words and format a
 * sentence, and they leave a trailing space so that the next one can follow directly. The view at
 * the end builds no text itself: it shows the narrative already stored in its summary document.
 */
#include "views/egn/EGNNarrative.h"

#include "data/RawDataFile.h"
#include "docview/DocViewModule.h"
#include "docview/SummaryDocument.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace clyegnvw {
namespace {

constexpr unsigned kEGNNarrativeName = 1187; // "EGN Narrative"
// A lateral or deflection value beyond this (mm) is worth a sentence.
constexpr float kSideThreshold = 0.25f;

// One jaw position (vertical, A/P, lateral in mm) with its direction words.
struct Position {
    float Vertical = 0;
    float AP = 0;
    float Lateral = 0;

    explicit Position(const float* p) : Vertical(p[0]), AP(p[1]), Lateral(p[2]) {}
    // The sign carries the direction: positive lateral is left and positive A/P is posterior. Zero
    // falls to "right" and "anterior", so callers that print small values still get a word.
    const char* LateralWord() const { return Lateral > 0 ? "left" : "right"; }
    const char* APWord() const { return AP > 0 ? "posterior" : "anterior"; }
    // Exactly zero on all three axes counts as not set; one nonzero axis is enough to make the
    // position count.
    bool IsSet() const { return Vertical != 0 || AP != 0 || Lateral != 0; }
};

// Formats one sentence and appends it.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...) {
    // One call adds at most 511 characters; vsnprintf cuts off anything longer instead of
    // overrunning the buffer.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out += buffer;
}

using PositionGetter = void (RawDataFile::*)(float*) const;

Position Read(const RawDataFile& recording, PositionGetter getter) {
    // Starting from zeros means that a getter which writes nothing yields a position that counts
    // as not set.
    float p[3] = {0, 0, 0};
    (recording.*getter)(p);
    return Position(p);
}

void VelocitySentence(std::string& out, const RawDataFile& recording) {
    Append(out,
           "The patient's maximum mandibular velocity was %3.0f mm per second during opening and "
           "%3.0f mm per second during closing. ",
           static_cast<double>(recording.MaxOpeningVelocity()),
           static_cast<double>(recording.MaxClosingVelocity()));
}

// The opening sentence, with the deflection when the maximum opening lies
// to one side, and its full stop.
void OpeningSentence(std::string& out, const RawDataFile& recording, const Position& open) {
    Append(out, "The patient's maximum opening was %3.1f mm",
           static_cast<double>(recording.MaximumSlant()));
    // The comparison is strict, so exactly 0.25 mm adds nothing. With a slant of 42.31 and a
    // lateral value of -1.2 the sentence reads "maximum opening was 42.3 mm with a 1.2 mm
    // deflection to the right side."
    if (std::fabs(open.Lateral) > kSideThreshold) {
        Append(out, " with a %3.1f mm deflection to the %s side",
               static_cast<double>(std::fabs(open.Lateral)), open.LateralWord());
    }
    out += ". ";
}

void ProtrusionSentence(std::string& out, const RawDataFile& recording) {
    Append(out, "The patient protruded the mandible %3.1f mm from centric occlusion. ",
           static_cast<double>(recording.ProtrusionLength()));
}

// "... set %3.1f mm inferior, %3.1f mm to the %s, and %3.1f mm %s to ..."
void PlacedSentence(std::string& out, const char* opening, const Position& p) {
    // Lateral and A/P are printed as magnitudes because their words already give the direction;
    // the vertical value keeps its sign. For example, (3, 1.5, -0.4) becomes 3.0 mm inferior, 0.4
    // mm to the right and 1.5 mm posterior.
    Append(out, "%s %3.1f mm inferior, %3.1f mm to the %s, and %3.1f mm %s to maximum intercuspation. ",
           opening, static_cast<double>(p.Vertical), static_cast<double>(std::fabs(p.Lateral)),
           p.LateralWord(), static_cast<double>(std::fabs(p.AP)), p.APWord());
}

void MuscleValues(std::string& out, const RawDataFile& recording, MarkedPositionType type) {
    const EMGLevelRow levels = recording.GetEMGLevels(type);
    // The values are gathered separately so that the introduction is written only if at least one
    // channel has a level above zero.
    std::string list;
    for (int i = 0; i < 8; ++i) {
        const float level = levels[static_cast<std::size_t>(i)];
        if (level <= 0) {
            continue;
        }
        const char* label = recording.GetBiteRegEMGLabel(i);
        // A channel with a missing or empty label is still reported, by its value alone; a
        // labelled one looks like "A:12.3".
        if (label && *label) {
            Append(list, "%s:%4.1f ", label, static_cast<double>(level));
        } else {
            Append(list, "%4.1f ", static_cast<double>(level));
        }
    }
    if (!list.empty()) {
        out += "Muscle values at this position are: ";
        out += list;
        out += ". ";
    }
}

} // namespace

void RangeOfMotionNarrative(std::string& narrative, const RawDataFile& recording,
                            const NarrativeSwitches& switches) {
    if (switches.VelocitySentence) {
        VelocitySentence(narrative, recording);
    }
    OpeningSentence(narrative, recording, Read(recording, &RawDataFile::GetMaxOpenPosition));
    if (switches.LateralSentence) {
        Append(narrative,
               "The patient performed lateral excursions of  %3.1f mm to the left and %3.1f mm to the "
               "right. ",
               static_cast<double>(recording.LateralToLeft()),
               static_cast<double>(recording.LateralToRight()));
    }
    if (recording.ProtrusionPresent()) {
        ProtrusionSentence(narrative, recording);
    }
}

void TENSNarrative(std::string& narrative, const RawDataFile& recording) {
    // Without a TENS pulse the narrative gets nothing at all, not even the protrusion or the
    // marked positions below.
    if (!recording.TENSPulsePresent()) {
        return;
    }
    const Position rest = Read(recording, &RawDataFile::GetRestPosition);
    Append(narrative, "The patient's TENS induced rest position was %3.1f mm inferior",
           static_cast<double>(rest.Vertical));
    // The rest position mentions its lateral offset only beyond the threshold, whereas the pulse
    // sentence further down gives it in every case.
    if (std::fabs(rest.Lateral) > kSideThreshold) {
        Append(narrative, ", %3.1f mm to the %s", static_cast<double>(std::fabs(rest.Lateral)),
               rest.LateralWord());
    }
    Append(narrative, " and %3.1f mm %s to maximum intercuspation. ",
           static_cast<double>(std::fabs(rest.AP)), rest.APWord());

    const Position pulse = Read(recording, &RawDataFile::GetPulsePosition);
    Append(narrative,
           "The peak of the TENS pulse was %3.1fmm inferior, %3.1f mm to the %s and %3.1f mm %s to "
           "maximum intercuspation. ",
           static_cast<double>(pulse.Vertical), static_cast<double>(std::fabs(pulse.Lateral)),
           pulse.LateralWord(), static_cast<double>(std::fabs(pulse.AP)), pulse.APWord());

    // \xB0 is the degree sign as a single byte in the Windows Western code page, not UTF-8. A hex
    // escape takes in every hex digit that follows, so the space after it has to stay.
    Append(narrative,
           "The pulse trajectory was %2.0f\xB0 from the habitual tapping trajectory in the %s plane. ",
           static_cast<double>(recording.PulseTapFrontalAngle()), "frontal");
    Append(narrative,
           "The pulse trajectory was %2.0f\xB0 from the habitual tapping trajectory in the %s plane. ",
           static_cast<double>(recording.PulseTapSagittalAngle()), "sagittal");

    if (recording.ProtrusionPresent()) {
        ProtrusionSentence(narrative, recording);
    }

    struct Marked {
        MarkedPositionType Type;
        PositionGetter Getter;
        const char* Opening;
    };
    // Each row ties a mark's type to its getter and its wording. Type and getter must name the
    // same mark, because the muscle values are looked up by type while the coordinates come from
    // the getter.
    static const Marked kMarked[] = {
        {MarkedOpen, &RawDataFile::GetMarkedOpenPosition, "The open position was set"},
        {MarkedClose, &RawDataFile::GetMarkedClosePosition, "The close position was set"},
        {MarkedForward, &RawDataFile::GetMarkedForwardPosition, "The forward position was set"},
        {MarkedUserPoint, &RawDataFile::GetMarkedTargetPosition, "The marked position was set"},
    };
    for (const Marked& marked : kMarked) {
        const Position p = Read(recording, marked.Getter);
        // An unset mark is skipped together with its muscle values.
        if (!p.IsSet()) {
            continue;
        }
        PlacedSentence(narrative, marked.Opening, p);
        MuscleValues(narrative, recording, marked.Type);
    }
}

void FreewaySpaceNarrative(std::string& narrative, const RawDataFile& recording) {
    Position p = Read(recording, &RawDataFile::GetRestPosition);
    // Compares squared lengths, so 0.25 stands for a distance of 0.5 mm from the origin. A rest
    // position of (0.3, 0.2, 0.1) gives 0.14 and is replaced by the maximum opening; (0.5, 0, 0)
    // gives exactly 0.25 and is kept.
    if (p.Vertical * p.Vertical + p.AP * p.AP + p.Lateral * p.Lateral < 0.25f) {
        p = Read(recording, &RawDataFile::GetMaxOpenPosition);
    }
    PlacedSentence(narrative, "The patient's mandible rested", p);
}

void GeneralNarrative(std::string& narrative, const RawDataFile& recording,
                      const NarrativeSwitches& switches) {
    if (switches.VelocitySentence) {
        VelocitySentence(narrative, recording);
    }
    // Read once and used twice: its lateral part for the deflection, its A/P part for the sentence
    // after it.
    const Position open = Read(recording, &RawDataFile::GetMaxOpenPosition);
    OpeningSentence(narrative, recording, open);
    Append(narrative, "The patient's mandible moved a maximum of %3.1f mm posteriorly. ",
           static_cast<double>(open.AP));
    if (switches.LateralSentence) {
        Append(narrative,
               "The patient's maximum lateral movements were %3.1f mm to the left and %3.1f mm to the "
               "right. ",
               static_cast<double>(recording.LateralToLeft()),
               static_cast<double>(recording.LateralToRight()));
    }
}

void BuildEGNNarrative(std::string& narrative, const RawDataFile& recording,
                       const NarrativeSwitches& switches) {
    // The narratives only append, so old text has to go first. The switches affect just the
    // range-of-motion and general narratives; the latter also serves every function number other
    // than 1, 2 and 3.
    narrative.clear();
    switch (recording.EGNFunction()) {
    case 1: RangeOfMotionNarrative(narrative, recording, switches); break;
    case 2: TENSNarrative(narrative, recording); break;
    case 3: FreewaySpaceNarrative(narrative, recording); break;
    default: GeneralNarrative(narrative, recording, switches); break;
    }
}

} // namespace clyegnvw

namespace {

// The cast is to a reference, so a document of another type raises std::bad_cast instead of giving
// a null pointer.
TSummaryDocument& SummaryOf(OWL::TDocument& doc) { return dynamic_cast<TSummaryDocument&>(doc); }

} // namespace

TEGNNarrativeView::TEGNNarrativeView(OWL::TDocument& doc, OWL::TWindow* parent)
    : TNarrativeView(doc, parent) {
    // The text is taken once, at construction; nothing here fetches it again if the document's
    // narrative changes later.
    SetText(SummaryOf(doc).GetNarrative());
}

const char* TEGNNarrativeView::StaticName() {
    static char name[40];
    // The loaded string lives until the end of this statement, long enough to be copied. The
    // static buffer keeps up to 39 characters and is refilled at each call.
    std::snprintf(name, sizeof name, "%s", clydocvw::LoadAppString(clyegnvw::kEGNNarrativeName).c_str());
    return name;
}

const char* TEGNNarrativeView::GetViewName() { return StaticName(); }

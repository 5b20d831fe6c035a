/*
 * Looks up where the vertical, AP and lateral channels lie in a recording's frame, then scales
 * their gains to millimetres; the places must be found first, because each gain is asked for by
 * place, not by channel number.
 */
#include "views/mastication/JawChannels.h"

#include "data/RawDataFile.h"
#include "views/mastication/FiniteValues.h"

namespace {

// Millimetres per unit of a jaw-tracking sample difference times its gain.
constexpr double kMillimetresPerGain = 80.0;

} // namespace

void TJawChannels::TakeJawChannels(RawDataFile& file) {
    using chewvalues::Finite;
    VerticalIndex = file.GetChannelOrder(kVerticalChannel);
    APIndex = file.GetChannelOrder(kAPChannel);
    LateralIndex = file.GetChannelOrder(kLateralChannel);
    VerticalFactor = Finite(file.gain_as_float(VerticalIndex) * kMillimetresPerGain);
    APFactor = Finite(file.gain_as_float(APIndex) * kMillimetresPerGain);
    LateralFactor = Finite(file.gain_as_float(LateralIndex) * kMillimetresPerGain);
}

/*
 * Supplies the built-in channel numbers, gains and labels as one shared read-only table.
 */
#include "app/settings/PresetChannels.h"

namespace calyra {

const TDefaultChannelTable& DefaultChannelTable() {
    // Built on the first call and then reused, so the returned reference stays valid. Channels 8
    // and 11 appear twice: as muscles at 1X and as joint vibrations at 5X.
    static const TDefaultChannelTable table{
        {ChannelRecord(4, kGain1X, 1, "TA-R"), ChannelRecord(7, kGain1X, 1, "TA-L"),
         ChannelRecord(5, kGain1X, 1, "MM-R"), ChannelRecord(6, kGain1X, 1, "MM-L"),
         ChannelRecord(8, kGain1X, 1, "SCM-R"), ChannelRecord(11, kGain1X, 1, "SCM-L"),
         ChannelRecord(9, kGain1X, 1, "DA-R"), ChannelRecord(10, kGain1X, 1, "DA-L")},
        {ChannelRecord(8, kGain5X, 1, "TMJ-R"), ChannelRecord(1, kGain1X, 1, "Vert"),
         ChannelRecord(11, kGain5X, 1, "TMJ-L")},
        {ChannelRecord(1, kGain1X, 1, "Vert"), ChannelRecord(0, kGain1X, 1, "A/P"),
         ChannelRecord(3, kGain1X, 1, "Lat")},
        {ChannelRecord(2, kGain5X, 1, "Hor"), ChannelRecord(12, kGain5X, 1, "Fron"),
         ChannelRecord(13, kGain5X, 1, "Sag")},
    };
    return table;
}

} // namespace calyra

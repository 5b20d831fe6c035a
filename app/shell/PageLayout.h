#pragma once

// The page-layout record that the print settings exchange with the page
// layout dialog (dialog 1650, "Page Layout Options"): the five margins
// and the views per page as the dialog's edit texts, and the check boxes
// and orientation buttons as check states. Its layout is the dialog's
// transfer buffer, field by field in control order.

#include "platform/win/WinMessages.h"

#include <array>
#include <cstdint>

#pragma pack(push, 1)
struct TPageLayoutRecord {
    char LeftMargin[5];         // edit 1655, "%3.2f"
    char RightMargin[5];        // edit 1654
    char TopMargin[5];          // edit 1653
    char BottomMargin[5];       // edit 1651
    char Separation[5];         // edit 1652
    char ViewsPerPage[3];       // edit 1656, "%d"
    std::uint16_t Sequence;     // check box 1657
    std::uint16_t SinglePage;   // check box 1658
    std::uint16_t UseTemplates; // check box 1659
    std::uint16_t Portrait;     // radio button 1662
    std::uint16_t Landscape;    // radio button 1661
};
#pragma pack(pop)
static_assert(sizeof(TPageLayoutRecord) == 38, "the dialog's transfer buffer is 38 bytes");

namespace calyra {

// The print settings the record carries (the application's section
// "MARGINS"): left, right, top, bottom and separation; views per page;
// sequence numbers, single-page reports, print templates; orientation
// 1 portrait, 2 landscape.
struct TPrintSettings {
    std::array<float, 5> Margins{};
    int Tile = 4;
    bool Sequence = false;
    bool SinglePage = true;
    bool UseTemplates = true;
    short Orientation = 2;
};

// The record for the dialog. A margin is shown between 0 and 9.99, and
// the views per page between 1 and 99, so that each fits its field.
TPageLayoutRecord MakePageLayoutRecord(const TPrintSettings& settings);

// The settings as the accepted dialog leaves them: the texts read as
// numbers, the check states as switches, portrait when its button is
// selected and landscape otherwise. Views per page are at least 1.
TPrintSettings ReadPageLayoutRecord(const TPageLayoutRecord& record);

} // namespace calyra

/*
 * Checks that the library's module reports its own name and supplies its message texts, both as
 * returned strings and copied into a caller's buffer.
 */
#include "views/wavelet/WaveletModule.h"

#include <gtest/gtest.h>

namespace {

TEST(WaveletModuleTest, TheLibraryModuleIsNamedAfterTheLibrary) {
    EXPECT_EQ(clywave::Module().GetName(), std::string("CLYWAVE"));
}

TEST(WaveletModuleTest, TheLibraryHoldsItsOwnMessages) {
    const OWL::TModule& module = clywave::Module();
    EXPECT_EQ(module.LoadString(clywave::IDS_WAVELET_TYPE), "Wavelet Type: ");
    EXPECT_EQ(module.LoadString(clywave::IDS_WAVELET_TRANSFORM_FAILED), "Wavelet Transform Failed");
    EXPECT_EQ(module.LoadString(clywave::IDS_VALUE_NOT_IN_RANGE), "Value not in the range %g to %g");
    // The failure caption is read into a 25-character buffer: it fits.
    char caption[25];
    // The result counts the characters without the terminating null, which takes the 25th place.
    EXPECT_EQ(module.LoadString(clywave::IDS_WAVELET_TRANSFORM_FAILED, caption, sizeof caption), 24);
}

} // namespace

#pragma once

// Checks the stored chewing analyses (the jaw's and the muscles') share:
// a document that opened nothing holds nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chewtest {

// No title, no analysis number, not saved, no cycles.
template <class Document>
void ExpectNothingLoaded(const Document& doc, const std::string& why = "") {
    EXPECT_EQ(doc.GetTitle(), "") << why;
    EXPECT_EQ(doc.GetAnalysisNumber(), 0) << why;
    EXPECT_FALSE(doc.IsSaved()) << why;
    EXPECT_EQ(doc.NumberOfCycles(), 0) << why;
}

// A fresh document (from `empty`) opens none of these analysis numbers and
// keeps nothing of them.
template <class MakeEmpty>
void ExpectRefused(const std::vector<const char*>& numbers, MakeEmpty empty) {
    for (const char* number : numbers) {
        auto* other = empty();
        EXPECT_FALSE(other->Open(0, number)) << number;
        ExpectNothingLoaded(*other, number);
    }
}

} // namespace chewtest

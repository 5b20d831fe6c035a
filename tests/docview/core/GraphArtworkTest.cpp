// The faces of the jaw-motion graphs as a view library registers them: made
// when first looked up, each id the face its place names.

#include "docview/GraphArtwork.h"

#include "platform/win/Resources.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

TEST(GraphArtworkTest, TheSixFacesAreRegisteredInOrderAndMadeWhenLookedUp) {
    docviewtest::EnsureQtApp();
    win::ResourceModule lazy("faces");
    clydocvw::AddFaceBitmaps(lazy, 500);
    const std::function<std::vector<BYTE>(bool)> files[] = {clydocvw::ProfileFaceFile, clydocvw::FrontFaceFile,
                                                            clydocvw::TopFaceFile};
    UINT id = 500;
    for (const bool female : {false, true}) {
        for (const auto& file : files) {
            SCOPED_TRACE(id);
            win::ResourceModule eager("expected");
            const std::vector<BYTE> bytes = file(female);
            ASSERT_TRUE(eager.AddBitmapFile(1, bytes.data(), bytes.size()));
            const std::vector<BYTE>* made = lazy.FindBitmap(id);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(*made, *eager.FindBitmap(1));
            ++id;
        }
    }
    EXPECT_EQ(lazy.FindBitmap(id), nullptr);
}

} // namespace

/*
 * Checks that the library's module reports the expected name.
 */
#include "views/jva/JVAViewModule.h"

#include <gtest/gtest.h>

namespace {

TEST(JVAViewModuleTest, TheLibraryModuleIsNamedAfterTheLibrary) {
    EXPECT_EQ(clyjvavw::Module().GetName(), std::string("CLYJVAVW"));
}

} // namespace

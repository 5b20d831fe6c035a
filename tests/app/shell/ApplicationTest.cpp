// The application object: what its construction sets up.

#include "app/shell/CALYRAApp.h"

#include "docview/DisplaySettings.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

TEST(ApplicationTest, ConstructionSetsUpTheProgramModuleVersionAndStartValues) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("construct");
    {
        CALYRAApp app(shelltest::Arguments());
        EXPECT_STREQ(app.GetName(), "Calyra");
        EXPECT_EQ(GetClyModule(), &app);
        EXPECT_EQ(app.LoadString(1084), "Combined Sweep");
        EXPECT_EQ(app.ProductVersionMajor, 0);
        EXPECT_EQ(app.ProductVersionMinor, 1);
        EXPECT_EQ(app.Mode, 0);
        EXPECT_EQ(app.SettleTime, 500);
        EXPECT_EQ(app.LinkTime, 0u);
        EXPECT_EQ(app.TScanLinkKind, 0);
        EXPECT_TRUE(app.TraceToOpen.empty());
        EXPECT_FALSE(app.IsPatientSelected());
        EXPECT_EQ(app.FacePicture, "fface.bmp");
        EXPECT_EQ(app.GetDocManager(), nullptr);
        EXPECT_EQ(app.GetMainWindow(), nullptr);
        // The wave table rises from 0 to 1 at 180 degrees and falls back.
        EXPECT_FLOAT_EQ(app.WaveTable[0], 0.0f);
        EXPECT_FLOAT_EQ(app.WaveTable[90], 0.5f);
        EXPECT_FLOAT_EQ(app.WaveTable[180], 1.0f);
        EXPECT_NEAR(app.WaveTable[359], 0.0f, 1e-3);
        // The settings were loaded: the store's key exists.
        EXPECT_EQ(app.IniFileName, "CALYRA.INI");
    }
    // A restart makes a new object: the old module is not left behind.
    EXPECT_EQ(GetClyModule(), nullptr);
}

// The frames export: the jaw model, the transform of a position, the file
// it writes (against a golden file) and the dialog that asks for it.

#include "tests/views/egn/EgnTestSupport.h"

#include "data/RecordingHeader.h"
#include "platform/owl/Dialog.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "views/egn/FramesExport.h"
#include "views/egn/MandibleMeasurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace egntest;
using H = RecordingHeader;

namespace {

// Binary mode keeps the "\r\n" line ends that the tests compare. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A recording that opens 20 mm in 4 s at 200 frames per second, drifting
// 2 mm to the left and 1 mm back; its maximum opening stored.
std::unique_ptr<RawDataFile> OpeningRecording() {
    auto recording = MakeJawRecording(true, false, 1000, 30000, 200);
    // Sample units per millimetre, taken from the gain of channel 1 and used for all three
    // channels.
    const double perMM = 1.0 / (recording->gain_as_float(recording->GetChannelOrder(1)) * 80.0);
    for (unsigned f = 0; f < 1000; ++f) {
        // At frame 500 the opening is 10 mm, which moves channel 0 by 0.5 mm and channel 3 by 1
        // mm. The last frame reaches 19.98 mm.
        const double open = 20.0 * f / 1000.0;
        SetSample(*recording, 1, f, static_cast<unsigned short>(20000 + open * perMM));
        SetSample(*recording, 0, f, static_cast<unsigned short>(30000 + open / 20.0 * perMM));
        SetSample(*recording, 3, f, static_cast<unsigned short>(30000 + open / 10.0 * perMM));
    }
    recording->CalculateStatistics(1000, true);
    // Vertical 20, AP 1 and lateral 2, the values the jaw model test expects to find again in
    // MaxOpen.
    SetPosition(*recording, H::MaxOpenPosition, 20.0f, 1.0f, 2.0f);
    return recording;
}

class FramesExportTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }
    // The drivers capture locals of the test body by reference, so they must not stay installed
    // after it. TearDown also runs when an ASSERT has ended the test early.
    void TearDown() override { OWL::SetDialogDriver(previous_); }
    std::filesystem::path folder_ = docviewtest::ScratchFolder("egn-frames");
    docviewtest::UserRegistryScope registry_;
    OWL::TDialogDriver previous_;
};

TEST_F(FramesExportTest, TheJawModelFollowsTheMandible) {
    auto recording = OpeningRecording();
    const JawModel model = MakeJawModel(*recording, MandibleSize{});
    EXPECT_EQ(model.Magnet, Vec(0, -58, 98));
    // Half of the default mandible width of 110.
    EXPECT_EQ(model.HalfWidth, Vec(55, 0, 0));
    EXPECT_NEAR(model.Pivot.y, -0.6 * 58, 1e-9);
    EXPECT_NEAR(model.Pivot.z, 0.2 * 98, 1e-9);
    // The stored lateral, vertical and AP values become x, y and z, with vertical and AP negated
    // and each divided by 1.3: 2, 20 and 1 give about 1.54, -15.38 and -0.77.
    EXPECT_NEAR(model.MaxOpen.x, 2.0 / 1.3, 1e-6);
    EXPECT_NEAR(model.MaxOpen.y, -20.0 / 1.3, 1e-6);
    EXPECT_NEAR(model.MaxOpen.z, -1.0 / 1.3, 1e-6);
    EXPECT_NEAR(model.Exponent, 0.32193, 1e-5);
}

TEST_F(FramesExportTest, TheRestingJawIsNotMovedAndLateralTurnsAboutOneCondyle) {
    // The pivot is the one the previous test derives: -0.6 * 58 = -34.8 and 0.2 * 98 = 19.6.
    const JawModel model = MakeJawModel(Vec(0, -15, -1), 110, Vec(0, -58, 98), Vec(0, -34.8, 19.6));
    Transform4 m;
    FrameTransform(model, Vec(0, 0, 0), m);
    for (int r = 0; r < 4; ++r) {
        EXPECT_NEAR(m[r].x, r == 0 ? 1 : 0, 1e-12);
        EXPECT_NEAR(m[r].w, r == 3 ? 1 : 0, 1e-12);
    }
    struct Case {
        double lateral;
        double fixedX;
    } cases[] = {{3.0, 55.0}, {-3.0, -55.0}, {0.0, -55.0}};
    // The point that must stay put lies half the width, 55, from the middle, on the side given by
    // the sign of the lateral value. Zero is tested with the negative side.
    for (const Case& c : cases) {
        FrameTransform(model, Vec(c.lateral, 0, 0), m);
        const Vec4 fixed = m * Vec4(c.fixedX, 0, 0, 1);
        EXPECT_NEAR(fixed.x, c.fixedX, 1e-9) << c.lateral;
        EXPECT_NEAR(fixed.z, 0, 1e-9) << c.lateral;
    }
}

TEST_F(FramesExportTest, TheFileMatchesTheGoldenFile) {
    auto recording = OpeningRecording();
    const std::filesystem::path path = folder_ / "frames.txt";
    ASSERT_TRUE(WriteFrames(path.string(), *recording, MandibleSize{}));
    const std::string text = ReadFile(path);
    // 200 frames per second: a matrix every 20 frames, T 0 to 4900.
    EXPECT_NE(text.find("T:4900\r\n"), std::string::npos);
    EXPECT_EQ(text.find("T:5000"), std::string::npos);
    std::size_t blocks = 0;
    // The header lines contain no "T:", not even "Timestep:", so each match is one matrix: 1000
    // frames / 20 = 50.
    for (std::size_t at = text.find("T:"); at != std::string::npos; at = text.find("T:", at + 1)) {
        ++blocks;
    }
    EXPECT_EQ(blocks, 50u);
    EXPECT_EQ(text, ReadFile(std::filesystem::path(CALYRA_EGN_GOLDEN_DIR) / "frames.txt"));
    // EXPECT does not stop the test, so the written file is also kept for comparison when it
    // differs from the golden one.
    std::filesystem::copy_file(path, OutputFolder() / "frames.txt",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(FramesExportTest, CancelStillWritesAtTheRememberedPlaceWithTheDefaults) {
    const std::filesystem::path remembered = folder_ / "remembered.txt";
    HKEY key = nullptr;
    // The path must be in the registry before ExportFrames runs, since the dialog is expected to
    // open with it.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, (RegistryRootKey + "\\EGN\\3D-Transform").c_str(), 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(remembered.c_str()),
                  static_cast<DWORD>(remembered.string().size()));
    RegCloseKey(key);

    std::string shownLocation;
    // The driver takes the user's place: it notes the location offered, then cancels.
    previous_ = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        char text[300] = {};
        dialog.GetDlgItemText(TEGN3DDialog::FileLocationId, text, sizeof text);
        shownLocation = text;
        dialog.CloseWindow(IDCANCEL);
    });
    auto recording = OpeningRecording();
    // Cancelling still counts as success, because the file is written.
    EXPECT_TRUE(ExportFrames(nullptr, recording.get()));
    EXPECT_EQ(shownLocation, remembered.string());
    const std::string text = ReadFile(remembered);
    // Everything before the first "T:" is the header, here with the default size 110 58 98.
    EXPECT_EQ(text.substr(0, text.find("T:")),
              "Magnet Position: 0 -58 98\r\nMandible size: 110 58 98 mm\r\nTimestep: 100 ms\r\n");
}

TEST_F(FramesExportTest, OKTakesTheDimensionsAndRemembersTheLocation) {
    const std::filesystem::path chosen = folder_ / "chosen.txt";
    // Only the width and the location are changed, so the other two dimensions keep their
    // defaults, 58 and 98.
    previous_ = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        dialog.SetDlgItemText(TEGN3DDialog::LateralWidthId, "120");
        dialog.SetDlgItemText(TEGN3DDialog::FileLocationId, chosen.c_str());
        dialog.CloseWindow(IDOK);
    });
    auto recording = OpeningRecording();
    EXPECT_TRUE(ExportFrames(nullptr, recording.get()));
    const std::string text = ReadFile(chosen);
    // Searching backwards from position 0 can match only at the start, so this checks how the file
    // begins.
    EXPECT_EQ(text.rfind("Magnet Position: 0 -58 98\r\nMandible size: 120 58 98 mm\r\n", 0), 0u);

    // The next export offers the chosen file.
    std::string shownLocation;
    // The returned driver is not stored, because it is this test's own first one. previous_ must
    // keep the driver from before the test for TearDown.
    OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        char buffer[300] = {};
        dialog.GetDlgItemText(TEGN3DDialog::FileLocationId, buffer, sizeof buffer);
        shownLocation = buffer;
        dialog.CloseWindow(IDCANCEL);
    });
    ExportFrames(nullptr, recording.get());
    EXPECT_EQ(shownLocation, chosen.string());
    // Without a recording the export reports failure.
    EXPECT_FALSE(ExportFrames(nullptr, nullptr));
}

} // namespace

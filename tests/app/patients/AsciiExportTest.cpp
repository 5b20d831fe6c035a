// The ASCII export of a trace: the text against a golden file, the step
// between written frames, the derivative and the smoothing, the stored
// options, the convert form's checks, and a folder that cannot be written.

#include "app/patients/AsciiExport.h"
#include "app/patients/ConvertForm.h"

#include "data/RawDataFile.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "tests/app/patients/PatientsTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/FileText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace calyra;
namespace fs = std::filesystem;

namespace {

using calytest::ReadWholeFile;

// Cuts the text at each CR LF. A row that is only CR LF gives one empty line, and a CR LF at the
// very end adds no further one, because the loop stops once start reaches the size. The tests can
// therefore compare line counts exactly.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        // A last line without CR LF ends the loop here. Going on would compute npos + 2, which
        // wraps to 1, and the text would be cut again from its second character without end.
        if (end == std::string::npos) {
            break;
        }
        start = end + 2;
    }
    return lines;
}

// A short 12-bit recording with the jaw tracker and eight amplifier channels.
docviewtest::RecordingOptions SmallTrace() {
    docviewtest::RecordingOptions options;
    options.width = 12;
    // At 100 Hz these 40 frames last 0.4 seconds, the duration expected in the heading lines
    // below.
    options.frames = 40;
    options.rate = 100;
    options.name = "Open-close";
    return options;
}

// The jaw flags come from the recording itself (channels 1, 0 and 3), while all eight amplifier
// channels are declared present without asking it.
ConvertOptions GoldenOptions(RawDataFile& recording) {
    ConvertOptions o;
    o.VerticalPresent = recording.ChannelPresent(1);
    o.APPresent = recording.ChannelPresent(0);
    o.LateralPresent = recording.ChannelPresent(3);
    o.Vertical = o.AP = o.Lateral = true;
    o.Slant = o.Velocity = o.Acceleration = o.Jerk = true;
    o.Amp[0] = o.Amp[4] = true;
    o.AmpPresent.fill(true);
    o.SlantFilter = 3;
    o.Bipolar = false;
    o.Scale = "2.5";
    return o;
}

// GoogleTest builds a new fixture for each test, so every test begins with its own scratch folder
// and can count the files in it.
class AsciiExportTest : public ::testing::Test {
protected:
    patientstest::ScratchFolder scratch;
};

TEST_F(AsciiExportTest, TextMatchesTheGoldenFile) {
    auto recording = docviewtest::MakeRecording(SmallTrace());
    const fs::path path = scratch.Path() / "export.txt";
    ASSERT_TRUE(WriteAsciiFile(*recording, path.string(), GoldenOptions(*recording), {}));
    const std::string written = ReadWholeFile(path);
    const fs::path golden = fs::path(CALYRA_SOURCE_ROOT) / "tests/app/patients/golden/ascii-export.txt";
    const fs::path actual = fs::path(CALYRA_TEST_OUTPUT_DIR) / "patients" / "ascii-export.txt";
    fs::create_directories(actual.parent_path());
    // Written in binary so the CR LF pairs stay as they are, and before the comparison so a
    // mismatch leaves a file to compare with the golden one.
    std::ofstream(actual, std::ios::binary) << written;
    EXPECT_EQ(written, ReadWholeFile(golden)) << "the text written is in " << actual;

    // Spot checks of what the golden file holds, worked out by hand.
    const std::vector<std::string> lines = Lines(written);
    // Four heading lines (preset, rate, description, column titles) come before one row for each
    // of the 40 frames.
    ASSERT_EQ(lines.size(), 4u + 40u);
    EXPECT_EQ(lines[0], "Preset: Open-close");
    EXPECT_EQ(lines[1], "Sampled at 100 Hertz for  0.4 seconds");
    EXPECT_EQ(lines[2], "Description: Clench and open-close test");
    const int vertical = recording->GetChannelOrder(1);
    // Searching backwards from position 0 can match only at the start of the line, so this tests a
    // prefix. The remaining titles are left to the golden file.
    EXPECT_EQ(lines[3].rfind("Slant(mm)\tVel.(cm/s)\tAccel.(dm/s/s)\tJerk.(m/s/s/s)\t", 0), 0u);
    // The vertical column of frame 5: (sample - minimum) x gain x 80.
    const unsigned slots = recording->NumberOfChannels();
    // Samples are interleaved by frame, so frame f of slot s lies at f x slots + s. The minimum is
    // asked by channel number (1), but the gain by the slot that GetChannelOrder returns; the two
    // must not be mixed up.
    const double value = ((*recording)[5 * slots + static_cast<unsigned>(vertical)] -
                          recording->GetMinimum(1)) *
                         recording->gain_as_float(vertical) * 80.0;
    char expected[32];
    std::snprintf(expected, sizeof expected, "% 8.2f", value);
    // The four derived columns come before the vertical one, so the value is looked for anywhere
    // in the row.
    EXPECT_NE(lines[4 + 5].find(expected), std::string::npos) << lines[4 + 5] << " / " << expected;
}

TEST_F(AsciiExportTest, IntervalWritesEveryEthFrameAndDividesTheRate) {
    docviewtest::RecordingOptions trace = SmallTrace();
    trace.rate = 1000;
    trace.frames = 100;
    auto recording = docviewtest::MakeRecording(trace);
    ConvertOptions o;
    o.Vertical = true;
    o.VerticalPresent = true;
    o.Interval = 10;
    o.SlantFilter = 4;
    const fs::path path = scratch.Path() / "every10.txt";
    ASSERT_TRUE(WriteAsciiFile(*recording, path.string(), o, {}));
    const std::vector<std::string> lines = Lines(ReadWholeFile(path));
    // Every tenth of 100 frames gives 10 rows. The heading follows the rows: 1000 / 10 = 100 Hz,
    // and 10 rows at that rate last 0.1 seconds. The last row, k = 9, is frame 99, so no frames
    // are left over.
    ASSERT_EQ(lines.size(), 4u + 10u);
    EXPECT_EQ(lines[1], "Sampled at 100 Hertz for  0.1 seconds");
    // Row k is frame 10k + 9.
    const unsigned slots = recording->NumberOfChannels();
    const int slot = recording->GetChannelOrder(1);
    const double frame9 = ((*recording)[9 * slots + static_cast<unsigned>(slot)] -
                           recording->GetMinimum(1)) *
                          recording->gain_as_float(slot) * 80.0;
    char expected[32];
    std::snprintf(expected, sizeof expected, "% 8.2f\t", frame9);
    // The vertical is the only column chosen, so the whole row is this number and its tab.
    EXPECT_EQ(lines[4], expected);
}

TEST_F(AsciiExportTest, NothingSelectedGivesEmptyRowsForEveryFrame) {
    docviewtest::RecordingOptions trace = SmallTrace();
    trace.jaw = false;
    trace.name = "";
    auto recording = docviewtest::MakeRecording(trace);
    ConvertOptions o;
    o.Interval = 50; // no column: every frame all the same
    const fs::path path = scratch.Path() / "empty.txt";
    ASSERT_TRUE(WriteAsciiFile(*recording, path.string(), o, {}));
    const std::vector<std::string> lines = Lines(ReadWholeFile(path));
    // One heading line fewer than elsewhere: without a preset name its line is left out. The
    // interval still divides the rate in the heading, 100 / 50 = 2 Hz, although all 40 frames get
    // a row and the duration stays 0.4 seconds.
    ASSERT_EQ(lines.size(), 3u + 40u);
    EXPECT_EQ(lines[0], "Sampled at 2 Hertz for  0.4 seconds");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "");
}

TEST_F(AsciiExportTest, SensorChannelsInPascalWithTheScaleAndTheUsersUnit) {
    docviewtest::RecordingOptions trace = SmallTrace();
    trace.vibration = true;
    auto recording = docviewtest::MakeRecording(trace);
    ConvertOptions o;
    // Amp counts from channel 4, so index 4 is channel 8 and index 7 is channel 11, the two whose
    // labels are expected in the title line.
    o.Amp[4] = o.Amp[7] = true;
    o.Bipolar = true;
    // A decimal comma is accepted: the expected value below is multiplied by 0.5.
    o.Scale = "0,5";
    o.Units = "g";
    const fs::path path = scratch.Path() / "sensor.txt";
    ASSERT_TRUE(WriteAsciiFile(*recording, path.string(), o, {}));
    const std::vector<std::string> lines = Lines(ReadWholeFile(path));
    const int slot = recording->GetChannelOrder(8);
    EXPECT_EQ(lines[3], std::string(recording->ChannelLabel(slot)) + "(g)\t" +
                            recording->ChannelLabel(recording->GetChannelOrder(11)) + "(g)\t");
    const unsigned slots = recording->NumberOfChannels();
    // This is frame 0, so the slot alone is the index. With Bipolar set, zero is the channel's
    // average, not its minimum.
    const double value = ((*recording)[static_cast<unsigned>(slot)] - recording->GetAverage(8)) *
                         recording->gain_as_float(slot) * 1090.9 * 0.5;
    char expected[32];
    std::snprintf(expected, sizeof expected, "% 8.2f\t", value);
    // Eight characters of number and the tab make nine; the second column is not compared.
    EXPECT_EQ(lines[4].substr(0, 9), expected);
    (void)slots;
}

TEST_F(AsciiExportTest, UnwritableTargetLeavesNothingAndKeepsTheOldFile) {
    auto recording = docviewtest::MakeRecording(SmallTrace());
    const ConvertOptions o = GoldenOptions(*recording);
    // A folder that does not exist.
    const fs::path missing = scratch.Path() / "no-such-folder" / "out.txt";
    EXPECT_FALSE(WriteAsciiFile(*recording, missing.string(), o, {}));
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    // A name taken by a folder: the write fails and no stray file is left.
    fs::create_directory(scratch.Path() / "taken.txt");
    // With something inside, the folder cannot be deleted the way an empty one could, so it must
    // still be there afterwards.
    fs::create_directory(scratch.Path() / "taken.txt" / "inside");
    EXPECT_FALSE(WriteAsciiFile(*recording, (scratch.Path() / "taken.txt").string(), o, {}));
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(scratch.Path())) {
        (void)entry;
        ++entries;
    }
    // The iterator does not descend, so only "taken.txt" counts. A temporary file left by either
    // failed export would make it two.
    EXPECT_EQ(entries, 1u);
    // The full device: the write fails.
    if (fs::exists("/dev/full")) {
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        // Without a buffer each write reaches the device at once and fails there. With one, a
        // short text could seem written until the file is closed.
        std::setvbuf(full, nullptr, _IONBF, 0);
        EXPECT_FALSE(WriteAsciiText(*recording, o, {}, full));
        std::fclose(full);
    }
}

TEST(SevenPointDerivativeTest, ExactForAQuarticAndSmoothingShiftsWithWidthOne) {
    // A central seven-point formula reproduces a polynomial of this degree exactly, so the
    // tolerance has to cover rounding only. Dividing by h = 0.01 enlarges that about a
    // hundredfold, still far below 1e-9.
    const auto f = [](double x) { return 2 * x * x * x * x - 3 * x * x * x + x - 7; };
    const auto df = [](double x) { return 8 * x * x * x - 9 * x * x + 1; };
    const double h = 0.01;
    const double x = 0.3;
    const double d = SevenPointDerivative(f(x - 3 * h), f(x - 2 * h), f(x - h), f(x), f(x + h),
                                          f(x + 2 * h), f(x + 3 * h), h);
    EXPECT_NEAR(d, df(x), 1e-9);

    std::vector<double> series{1, 2, 3, 4, 5};
    SmoothSeries(series, 1);
    // With width 1 each entry takes the value after it, and the last, having none, keeps its 5.
    EXPECT_EQ(series, (std::vector<double>{2, 3, 4, 5, 5}));
    std::vector<double> wide{3, 6, 9, 12};
    // Width 3: X[0] the mean of the first three, X[f] the mean of
    // X[f..f+2] while they exist, then of the last three.
    SmoothSeries(wide, 3);
    // (3 + 6 + 9) / 3 = 6, then (6 + 9 + 12) / 3 = 9 for the rest. The last entry shows that the
    // unsmoothed values are averaged: from 9, 9 and 12 it would be 10.
    EXPECT_EQ(wide, (std::vector<double>{6, 9, 9, 9}));
    std::vector<double> wider{4, 8};
    SmoothSeries(wider, 6); // wider than the series: the mean of all
    EXPECT_EQ(wider, (std::vector<double>{6, 6}));
}

TEST(ConvertOptionsTest, StoredOptionsComeBackAndEmptyOnesHaveTheirDefaults) {
    patientstest::RegistryScope registry;
    auto recording = docviewtest::MakeRecording(SmallTrace());
    ConvertOptions defaults;
    ReadConvertOptions(*recording, defaults);
    EXPECT_EQ(defaults.SlantFilter, 4);
    EXPECT_TRUE(defaults.Bipolar);
    EXPECT_EQ(defaults.Scale, "1.0");
    EXPECT_EQ(defaults.Interval, 0);
    EXPECT_TRUE(defaults.VerticalPresent);
    EXPECT_FALSE(defaults.FrontalPresent);
    EXPECT_TRUE(defaults.AmpPresent[3]);
    EXPECT_EQ(defaults.AmpLabels[0], recording->ChannelLabel(recording->GetChannelOrder(4)));

    // Each value changed below differs from its default, so a read that merely returned defaults
    // would fail.
    ConvertOptions chosen = defaults;
    chosen.Jerk = true;
    chosen.Amp[6] = true;
    chosen.Interval = 25;
    chosen.SlantFilter = 9;
    chosen.Bipolar = false;
    chosen.Scale = "0.25";
    chosen.Units = "N";
    WriteConvertOptions(chosen);
    // The width is stored as text, not as a number.
    EXPECT_EQ(patientstest::GetString(HKEY_CURRENT_USER, RegistryRootKey + "\\Convert\\Slant filter", ""),
              "9");
    ConvertOptions back;
    ReadConvertOptions(*recording, back);
    EXPECT_TRUE(back.Jerk);
    EXPECT_TRUE(back.Amp[6]);
    EXPECT_EQ(back.Interval, 25);
    EXPECT_EQ(back.SlantFilter, 9);
    EXPECT_FALSE(back.Bipolar);
    EXPECT_EQ(back.Scale, "0.25");
    EXPECT_EQ(back.Units, "N");
}

// The three texts typed into the form and the message expected for them; an empty message marks
// entries that must be accepted.
struct FormCase {
    const char* scale;
    const char* width;
    const char* interval;
    const char* prompt;
};

class ConvertFormCheckTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(ConvertFormCheckTest, BadEntriesKeepTheFormOpenWithTheirMessage) {
    auto recording = docviewtest::MakeRecording(SmallTrace());
    ConvertOptions o = GoldenOptions(*recording);
    TConvertForm form(o);
    // FormShow comes first because it fills the fields from the options; the texts typed below
    // have to replace those.
    form.FormShow();
    form.scale.Text = GetParam().scale;
    form.sfilter.Text = GetParam().width;
    form.interval.Text = GetParam().interval;
    const bool good = std::string(GetParam().prompt).empty();
    EXPECT_EQ(form.OKButtonClick(), good ? IDOK : IDCANCEL);
    EXPECT_EQ(form.Prompt, GetParam().prompt);
}

// The scale must be above 0 and below 1001, and the last row shows that a very small scale and a
// width of 1 still pass.
INSTANTIATE_TEST_SUITE_P(
    Entries, ConvertFormCheckTest,
    ::testing::Values(FormCase{"abc", "4", "0", "Invalid Scale value."},
                      FormCase{"0", "4", "0", "Scale value out of range."},
                      FormCase{"1001", "4", "0", "Scale value out of range."},
                      FormCase{"1.5", "0", "0", "Invalid Slant filter width."},
                      FormCase{"1.5", "4", "ten", "'ten' is not a valid integer value"},
                      FormCase{"0.000001", "1", "20", ""}));

TEST(ConvertFormTest, ShowsThePresentChannelsAndTakesOnlyThemBack) {
    docviewtest::RecordingOptions trace = SmallTrace();
    trace.jaw = false;
    auto recording = docviewtest::MakeRecording(trace);
    ConvertOptions o;
    o.AmpPresent = {true, true, true, true, false, false, false, false};
    o.AmpLabels[0] = "TA-R";
    o.Slant = true; // stored, but without a jaw tracker it cannot be taken
    TConvertForm form(o);
    form.FormShow();
    EXPECT_FALSE(form.vert.Enabled);
    EXPECT_FALSE(form.slant.Enabled);
    EXPECT_FALSE(form.sfilter.Enabled);
    EXPECT_FALSE(form.sfilterLabel.Enabled);
    EXPECT_EQ(form.interval.Text, "");
    EXPECT_EQ(form.Ch[0].Caption, "TA-R");
    EXPECT_FALSE(form.Ch[7].Enabled);
    // Only the first four amplifier channels are present here, so the scale and bipolar fields
    // have nothing to act on.
    EXPECT_FALSE(form.scale.Enabled);
    EXPECT_FALSE(form.bipolar.Enabled);
    // OK needs a typed interval.
    EXPECT_EQ(form.OKButtonClick(), IDCANCEL);
    form.interval.Text = "5";
    form.Ch[1].Checked = true;
    // Ticked although the box is disabled: the form must look at whether the channel is present
    // and not at the tick, and it clears the stored true as well.
    form.slant.Checked = true;
    EXPECT_EQ(form.OKButtonClick(), IDOK);
    EXPECT_EQ(o.Interval, 5);
    EXPECT_FALSE(o.Slant);
    EXPECT_TRUE(o.Amp[1]);
}

} // namespace

#pragma once

// The ASCII export of a trace: the user's choice of columns (ConvertOptions,
// remembered per user under the program key's "\Convert"), and the writer
// of the tab-separated text file, every value in a physical unit. The
// derived jaw-tracker columns (slant, velocity, acceleration, jerk) come
// from the smoothed distance of the jaw tracker from its rest position.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

class RawDataFile;

namespace calyra {

struct ConvertOptions {
    // Ticks of the jaw-tracker columns.
    bool Vertical = false;
    bool AP = false;
    bool Lateral = false;
    bool Slant = false;
    bool Velocity = false;
    bool Acceleration = false;
    bool Jerk = false;
    bool Frontal = false;
    bool Horizontal = false;
    bool Sagittal = false;
    // Which jaw-tracker channels the recording holds (vertical governs
    // Vertical, Slant, Velocity, Acceleration and Jerk).
    bool VerticalPresent = false;
    bool APPresent = false;
    bool LateralPresent = false;
    bool FrontalPresent = false;
    bool HorizontalPresent = false;
    bool SagittalPresent = false;
    // Amplifier channels Ch-1 to Ch-8 (channel numbers 4 to 11).
    std::array<bool, 8> Amp{};
    std::array<bool, 8> AmpPresent{};
    // Milliseconds between written samples (0: every sample) and the width
    // of the smoothing filter of the derived columns.
    int Interval = 0;
    int SlantFilter = 0;
    std::array<std::string, 8> AmpLabels;
    // Ch-5 and Ch-8: measured from their average (bipolar) or their
    // minimum, their scale (a decimal number) and a unit of the user's.
    bool Bipolar = false;
    std::string Scale;
    std::string Units;
};

// The texts of the file's header lines and units (from the program's strings).
struct TAsciiTexts {
    std::string PresetLine = "Preset: %s";
    std::string RateLine = "Sampled at %d Hertz for %4.1f seconds";
    std::string Description = "Description: ";
    std::string Millimetres = "mm";
    std::string Pascal = "Pa";
    std::string MicroVolts = "\xB5V";
};

// The options as stored, for a recording: every tick is read, but a
// channel's tick and presence count only when the recording holds it.
void ReadConvertOptions(RawDataFile& recording, ConvertOptions& options);
// Writes every option back (the eight amplifier ticks included).
void WriteConvertOptions(const ConvertOptions& options);

// A Scale text as a number: a decimal number with '.' or ',' as its
// separator and nothing after it but blanks. False when it is none.
bool ParseScale(const std::string& text, double& value);
// The leading integer of a text, as the C conversion reads it (0 without one).
int LeadingInteger(const std::string& text);

// The derivative at the middle of seven values spaced h seconds apart
// (exact for polynomials up to the fourth degree).
double SevenPointDerivative(double y0, double y1, double y2, double y3, double y4, double y5,
                            double y6, double h);
// Smooths `series` in place with a moving average of `width` values, each
// value the mean of the width values around it (of the last ones at the end).
void SmoothSeries(std::vector<double>& series, int width);

// Writes the whole text of the export to `out`; false when a write failed
// (nothing more is written then).
bool WriteAsciiText(RawDataFile& recording, const ConvertOptions& options,
                    const TAsciiTexts& texts, std::FILE* out);
// Writes the export to the file `path`: the text goes to a new file beside
// it, which replaces `path` only when it was written whole. False when the
// file cannot be written; then nothing is left behind and an old file of
// that name is unchanged.
bool WriteAsciiFile(RawDataFile& recording, const std::string& path,
                    const ConvertOptions& options, const TAsciiTexts& texts);

} // namespace calyra

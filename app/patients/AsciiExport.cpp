/*
 * Writes a recording as tab-separated text and keeps the user's choices for it in the registry.
 * ReadConvertOptions loads those choices for the channels present, and WriteConvertOptions stores
 * them. WriteAsciiFile has WriteAsciiText fill a temporary file, then renames it over the target.
 * WriteAsciiText writes the header, has SelectedColumns work out unit, factor and baseline of each
 * chosen channel, has DeriveSeries compute slant, velocity, acceleration and jerk, and writes one
 * row per interval. Header and rows must list their columns in the same order: derived series
 * first, then channels by slot.
 */
#include "app/patients/AsciiExport.h"

#include "app/patients/RegistryKey.h"
#include "data/Filter.h"
#include "data/RawDataFile.h"
#include "platform/win/TempFile.h"
#include "shared/RegistryPaths.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace calyra {

namespace {

// ---- options in the registry ---------------------------------------------------

std::string ConvertKey(const std::string& sub) {
    return RegistryRootKey + "\\Convert\\" + sub;
}

// The default value of a sub-key of "\Convert" (the key is made when missing).
std::string ReadOption(const std::string& sub) {
    const RegistryKey key = RegistryKey::Create(HKEY_CURRENT_USER, ConvertKey(sub));
    std::string text = key.ReadString("").value_or("");
    // Values were read into a buffer of 300 bytes.
    if (text.size() > 299) {
        text.resize(299);
    }
    return text;
}

void WriteOption(const std::string& sub, const std::string& text) {
    const RegistryKey key = RegistryKey::Create(HKEY_CURRENT_USER, ConvertKey(sub));
    key.WriteString("", text);
}

int ReadNumber(const std::string& sub, int whenEmpty) {
    // An empty option takes the default, but a text without a leading number counts as 0, not as
    // the default.
    const std::string text = ReadOption(sub);
    return text.empty() ? whenEmpty : LeadingInteger(text);
}

bool ReadTick(const std::string& sub) {
    return ReadNumber(sub, 0) != 0;
}

void WriteNumber(const std::string& sub, int value) {
    WriteOption(sub, std::to_string(value));
}

// ---- columns ---------------------------------------------------------------------------

constexpr double kTranslationFactor = 80.0;
// Each factor, multiplied by a channel's gain, turns raw samples into the unit of its column; this
// one gives degrees.
constexpr double kRotationFactor = 160.0;
// Gives microvolts, and is the starting choice for a channel that no other case claims.
constexpr double kAmplifierFactor = 1600.0;
// Gives pascals, for the sensor channels of a recording with vibration data.
constexpr double kVibrationFactor = 1090.9;

// These two channels alone take the user's scale and unit and follow the bipolar option.
bool IsSensorChannel(int number) {
    return number == 8 || number == 11;
}

// Whether the channel of a slot is written, and with what unit and factor.
struct TColumn {
    // Slot is the channel's place within a frame of samples, Number its fixed identity. They
    // differ when a recording lacks channels, so one must not stand in for the other.
    int Slot = 0;
    int Number = 0;
    std::string Unit;
    double Multiplier = 0;
    double Baseline = 0;
};

bool ChannelSelected(int number, const ConvertOptions& o) {
    switch (number) {
    case 0:
        return o.AP;
    case 1:
        return o.Vertical;
    case 2:
        return o.Horizontal;
    case 3:
        return o.Lateral;
    case 12:
        return o.Frontal;
    case 13:
        return o.Sagittal;
    default:
        // Channels 4 to 11 map to Amp 0 to 7, so sensor channel 8 is Amp[4]. Other numbers,
        // negative ones included, are not selected.
        return number >= 4 && number <= 11 && o.Amp[static_cast<std::size_t>(number - 4)];
    }
}

double ScaleOf(const ConvertOptions& o) {
    double scale = 1.0;
    // A scale text that cannot be read counts as 1.
    return ParseScale(o.Scale, scale) ? scale : 1.0;
}

std::vector<TColumn> SelectedColumns(RawDataFile& recording, const ConvertOptions& o,
                                     const TAsciiTexts& texts) {
    std::vector<TColumn> columns;
    const int slots = recording.NumberOfChannels();
    for (int slot = 0; slot < slots; ++slot) {
        const int number = recording.GetChannelNumber(slot);
        if (number > 13 || !ChannelSelected(number, o)) {
            continue;
        }
        TColumn column;
        column.Slot = slot;
        column.Number = number;
        double factor = kAmplifierFactor;
        column.Unit = texts.MicroVolts;
        if (number == 0 || number == 1 || number == 3) {
            factor = kTranslationFactor;
            column.Unit = texts.Millimetres;
        } else if (number == 2 || number == 12 || number == 13) {
            factor = kRotationFactor;
            // The degree sign as a single Latin-1 byte; the output is not UTF-8.
            column.Unit = "\xB0";
        } else if (IsSensorChannel(number)) {
            if (recording.VibrationData()) {
                factor = kVibrationFactor;
                column.Unit = texts.Pascal;
            }
            // The scale applies to microvolts and pascals alike, and a unit typed by the user
            // replaces either name.
            factor *= ScaleOf(o);
            if (!o.Units.empty()) {
                column.Unit = o.Units;
            }
        }
        // The gain is looked up by slot, the average and minimum by channel number.
        column.Multiplier = recording.gain_as_float(slot) * factor;
        column.Baseline = recording.GetAverage(number);
        // Measured from the lowest value, so these columns do not go below zero as long as the
        // gain and scale are positive. The others swing around their average.
        if (number == 1 || (IsSensorChannel(number) && !o.Bipolar)) {
            column.Baseline = recording.GetMinimum(number);
        }
        columns.push_back(column);
    }
    return columns;
}

// ---- derived series ---------------------------------------------------------------------

// The derivative series of `from` (spacing E frames, h seconds) with
// `length` values: value n for 3E <= n < end, every other value the last
// one computed before it (0 before the first).
std::vector<double> Derivative(const std::vector<double>& from, std::size_t length,
                               std::size_t end, std::size_t e, double h) {
    std::vector<double> result(length, 0.0);
    double last = 0.0;
    for (std::size_t n = 0; n < length; ++n) {
        // The formula reaches 3E frames to either side. The last test keeps a short series from
        // being read past its end.
        if (n >= 3 * e && n < end && n + 3 * e < from.size()) {
            last = SevenPointDerivative(from[n - 3 * e], from[n - 2 * e], from[n - e], from[n],
                                        from[n + e], from[n + 2 * e], from[n + 3 * e], h);
        }
        result[n] = last;
    }
    return result;
}

// Value J of a series; a series shorter than the trace repeats its last
// value for the last frames.
double At(const std::vector<double>& series, std::size_t j) {
    // A recording of a single frame has no velocity values at all, so the column shows 0.
    if (series.empty()) {
        return 0.0;
    }
    // With 100 frames the jerk series has 97 values, and frames 97 to 99 repeat value 96.
    return series[std::min(j, series.size() - 1)];
}

struct TDerived {
    std::vector<double> Slant, Velocity, Acceleration, Jerk;
};

// Computes the whole chain even if only one series is wanted, since each is the derivative of the
// smoothed one before it. The order of derivative and smoothing therefore matters.
TDerived DeriveSeries(RawDataFile& recording, unsigned frames, std::size_t e, double h,
                      int width) {
    const int slots = recording.NumberOfChannels();
    struct Axis {
        int Slot = 0;
        double Multiplier = 0;
        double Baseline = 0;
    };
    auto axis = [&](int number, bool minimum) {
        Axis a;
        const int slot = recording.GetChannelOrder(number);
        if (slot < 0 || slot >= slots || !recording.ChannelPresent(number)) {
            // A missing channel keeps multiplier 0 and slot 0: its reads stay inside the frame and
            // add nothing to the slant.
            return a;
        }
        a.Slot = slot;
        a.Multiplier = recording.gain_as_float(slot) * kTranslationFactor;
        a.Baseline = minimum ? recording.GetMinimum(number) : recording.GetAverage(number);
        return a;
    };
    const Axis vertical = axis(1, true);
    const Axis ap = axis(0, false);
    const Axis lateral = axis(3, false);
    const auto value = [&](const Axis& a, unsigned frame) {
        // Samples lie frame by frame, one per slot: with 8 slots, slot 3 of frame 10 is at 10 * 8
        // + 3 = 83.
        const unsigned index = frame * static_cast<unsigned>(slots) + static_cast<unsigned>(a.Slot);
        return (recording[index] - a.Baseline) * a.Multiplier;
    };

    TDerived d;
    const std::size_t n = frames;
    d.Slant.resize(n);
    for (unsigned j = 0; j < frames; ++j) {
        const double v = value(vertical, j);
        const double a = value(ap, j);
        const double l = value(lateral, j);
        // The slant is the straight-line distance in mm from the point given by the three
        // baselines.
        const double sum = v * v + a * a + l * l;
        d.Slant[j] = sum > 0 ? std::sqrt(sum) : 0.0;
    }
    SmoothSeries(d.Slant, width);
    // Both helpers stop at 0, since an unsigned length would wrap round to a huge value in a very
    // short recording.
    const auto shorter = [n](std::size_t by) { return n > by ? n - by : 0; };
    const auto rangeEnd = [e](std::size_t length) { return length > 3 * e ? length - 3 * e : 0; };
    // With 100 frames and a spacing of 10 this gives 99 values: 0 to 29 are zero, 30 to 69 are
    // computed, and 70 to 98 repeat the last. Smoothing then softens the edges.
    d.Velocity = Derivative(d.Slant, shorter(1), rangeEnd(n), e, h);
    SmoothSeries(d.Velocity, width);
    d.Acceleration = Derivative(d.Velocity, shorter(2), rangeEnd(shorter(1)), e, h);
    SmoothSeries(d.Acceleration, width);
    d.Jerk = Derivative(d.Acceleration, shorter(3), rangeEnd(shorter(2)), e, h);
    SmoothSeries(d.Jerk, width);
    return d;
}

// A printf-formatted piece appended to `line`.
template <typename... Args>
void Append(std::string& line, const char* format, Args... args) {
    char buffer[128];
    const int length = std::snprintf(buffer, sizeof buffer, format, args...);
    if (length > 0) {
        // snprintf returns the length the full text would have, so it is limited to what the
        // buffer really holds.
        line.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(length),
                                                   sizeof buffer - 1));
    }
}

bool Put(std::FILE* out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// `format` with its first "%s" replaced by `argument`.
std::string Substitute(const std::string& format, const std::string& argument) {
    // Replaced by hand, not by printf, so other percent signs in the format or the argument stay
    // as they are.
    const std::size_t at = format.find("%s");
    return at == std::string::npos ? format
                                   : format.substr(0, at) + argument + format.substr(at + 2);
}

// The rate line: its "%d" and "%4.1f" filled in, whatever else it holds.
std::string RateLine(const std::string& format, int rate, double seconds) {
    std::string text = format;
    char number[32];
    if (const std::size_t at = text.find("%d"); at != std::string::npos) {
        std::snprintf(number, sizeof number, "%d", rate);
        text.replace(at, 2, number);
    }
    if (const std::size_t at = text.find("%4.1f"); at != std::string::npos) {
        std::snprintf(number, sizeof number, "%4.1f", seconds);
        text.replace(at, 5, number);
    }
    return text;
}

constexpr const char* kLineEnd = "\r\n";

} // namespace

int LeadingInteger(const std::string& text) {
    // "12 ms" gives 12 and a text without digits gives 0. Numbers beyond the range of int end at
    // its limits.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// "1,5" and " +1.5 " both give 1.5, while "1.5 x" is refused because something follows the number.
// `value` is written only on success.
bool ParseScale(const std::string& text, double& value) {
    std::string number = text;
    for (char& c : number) {
        if (c == ',') {
            c = '.';
        }
    }
    // The decimal point is '.' (or ','), whatever the user's locale.
    const char* begin = number.c_str();
    const char* const last = begin + number.size();
    // from_chars takes neither leading blanks nor a plus sign, so both are stepped over first.
    while (begin < last && (*begin == ' ' || *begin == '\t')) {
        ++begin;
    }
    if (begin < last && *begin == '+') {
        ++begin;
    }
    double parsed = 0;
    const auto [end, error] = std::from_chars(begin, last, parsed);
    // from_chars also accepts "inf" and "nan", hence the test for a finite number.
    if (error != std::errc() || !std::isfinite(parsed)) {
        return false;
    }
    for (const char* rest = end; rest < last; ++rest) {
        if (*rest != ' ' && *rest != '\t') {
            return false;
        }
    }
    value = parsed;
    return true;
}

void ReadConvertOptions(RawDataFile& recording, ConvertOptions& o) {
    // Starts from the defaults, so ticks of channels this recording lacks stay off whatever the
    // registry holds.
    o = ConvertOptions{};
    if (recording.ChannelPresent(1)) {
        // The four derived series are offered only with the vertical channel, though the slant
        // also uses A/P and lateral where present.
        o.VerticalPresent = true;
        o.Vertical = ReadTick("Vertical");
        o.Slant = ReadTick("Slant");
        o.Velocity = ReadTick("Velocity");
        o.Acceleration = ReadTick("Acceleration");
        o.Jerk = ReadTick("Jerk");
    }
    if (recording.ChannelPresent(0)) {
        o.APPresent = true;
        o.AP = ReadTick("AP");
    }
    if (recording.ChannelPresent(3)) {
        o.LateralPresent = true;
        o.Lateral = ReadTick("Lateral");
    }
    if (recording.ChannelPresent(12)) {
        o.FrontalPresent = true;
        o.Frontal = ReadTick("Frontal");
    }
    if (recording.ChannelPresent(2)) {
        o.HorizontalPresent = true;
        o.Horizontal = ReadTick("Horizontal");
    }
    if (recording.ChannelPresent(13)) {
        o.SagittalPresent = true;
        o.Sagittal = ReadTick("Sagittal");
    }
    for (std::size_t k = 0; k < 8; ++k) {
        const bool tick = ReadTick("Amp" + std::to_string(k));
        const int number = static_cast<int>(k) + 4;
        if (recording.ChannelPresent(number)) {
            o.AmpPresent[k] = true;
            o.Amp[k] = tick;
            const char* label = recording.ChannelLabel(recording.GetChannelOrder(number));
            o.AmpLabels[k] = label ? label : "";
        }
    }
    o.SlantFilter = ReadNumber("Slant filter", 4);
    // Catches a stored 0 and a text without a number, which also reads as 0.
    if (o.SlantFilter == 0) {
        o.SlantFilter = 4;
    }
    o.Units = ReadOption("Units");
    o.Interval = ReadNumber("Interval", 0);
    // Bipolar unless a number equal to 0, or a text without a number, is stored.
    o.Bipolar = ReadNumber("Bipolar", 1) != 0;
    o.Scale = ReadOption("Scale");
    if (o.Scale.empty()) {
        o.Scale = "1.0";
    }
}

void WriteConvertOptions(const ConvertOptions& o) {
    WriteNumber("Vertical", o.Vertical);
    WriteNumber("Slant", o.Slant);
    WriteNumber("Velocity", o.Velocity);
    WriteNumber("Acceleration", o.Acceleration);
    WriteNumber("Jerk", o.Jerk);
    WriteNumber("AP", o.AP);
    WriteNumber("Lateral", o.Lateral);
    WriteNumber("Frontal", o.Frontal);
    WriteNumber("Horizontal", o.Horizontal);
    WriteNumber("Sagittal", o.Sagittal);
    for (std::size_t k = 0; k < 8; ++k) {
        WriteNumber("Amp" + std::to_string(k), o.Amp[k]);
    }
    WriteNumber("Interval", o.Interval);
    WriteNumber("Slant filter", o.SlantFilter);
    WriteNumber("Bipolar", o.Bipolar);
    WriteOption("Scale", o.Scale);
    WriteOption("Units", o.Units);
}

double SevenPointDerivative(double y0, double y1, double y2, double /*y3*/, double y4, double y5,
                            double y6, double h) {
    // The middle value carries no weight. The divisor fits the weights: on a straight line rising
    // by 1 per step the sum is 39 * 2 + 12 * 4 - 5 * 6 = 96, so the result is 1 / h.
    return (39.0 * (y4 - y2) + 12.0 * (y5 - y1) - 5.0 * (y6 - y0)) / (96.0 * h);
}

// Works in place. The reading position g stays ahead of the writing position f, so the filter is
// fed only values that have not been smoothed yet. A width below 1 counts as 1.
void SmoothSeries(std::vector<double>& x, int width) {
    const std::size_t n = static_cast<std::size_t>(width < 1 ? 1 : width);
    const std::size_t length = x.size();
    if (length == 0) {
        return;
    }
    Filter<double> filter(static_cast<int>(n));
    filter.Reset();
    std::size_t g = 0;
    for (; g < n && g < length; ++g) {
        filter.Add(x[g]);
    }
    const std::size_t half = n / 2;
    // The first half width has too few values before it, so these frames share the output of the
    // first full load.
    for (std::size_t f = 0; f < half && f < length; ++f) {
        x[f] = filter.Output();
    }
    for (std::size_t f = half; f < length; ++f) {
        // Once the input is used up nothing more is added, and the last frames take the output as
        // it stands.
        if (g < length) {
            filter.Add(x[g]);
            ++g;
        }
        x[f] = filter.Output();
    }
}

bool WriteAsciiText(RawDataFile& recording, const ConvertOptions& o, const TAsciiTexts& texts,
                    std::FILE* out) {
    std::string header;
    if (!recording.GetName().empty()) {
        header += Substitute(texts.PresetLine, recording.GetName()) + kLineEnd;
    }
    const int rate = recording.SampleRate();
    header += RateLine(texts.RateLine, o.Interval > 0 ? rate / o.Interval : rate,
                       recording.SamplePeriod() * 0.001) +
              kLineEnd;
    if (const char* description = recording.Description(); description && *description) {
        header += texts.Description + description + kLineEnd;
    }

    const bool derived = o.Slant || o.Velocity || o.Acceleration || o.Jerk;
    const std::vector<TColumn> columns = SelectedColumns(recording, o, texts);
    if (o.Slant) {
        header += Substitute("Slant(%s)\t", texts.Millimetres);
    }
    if (o.Velocity) {
        header += "Vel.(cm/s)\t";
    }
    if (o.Acceleration) {
        header += "Accel.(dm/s/s)\t";
    }
    if (o.Jerk) {
        header += "Jerk.(m/s/s/s)\t";
    }
    for (const TColumn& column : columns) {
        // The label may be null, which a std::string must not be built from.
        const char* label = recording.ChannelLabel(column.Slot);
        header += std::string(label ? label : "") + "(" + column.Unit + ")\t";
    }
    header += kLineEnd;
    if (!Put(out, header)) {
        return false;
    }

    // The step between written frames; an interval below 0 writes every frame.
    long step = 1;
    if ((derived || !columns.empty()) && o.Interval > 0) {
        // The interval is in milliseconds and the step is rounded to whole frames: at 250 samples
        // a second, 10 ms is 2.5 frames and becomes 3.
        step = static_cast<long>(rate * static_cast<double>(o.Interval) * 0.001 + 0.5);
    }
    // An interval shorter than half a frame rounds to 0 and is raised to 1 here.
    const std::size_t e = static_cast<std::size_t>(step < 1 ? 1 : step);
    // Seconds between the points of the derivative, 3 / 250 = 0.012 in that example. A rate of 0
    // takes 1.0 to avoid dividing by it.
    const double h = rate > 0 ? static_cast<double>(e) / rate : 1.0;
    const unsigned frames = recording.SampleCount();
    const unsigned slots = recording.NumberOfChannels();
    TDerived series;
    if (derived) {
        series = DeriveSeries(recording, frames, e, h, o.SlantFilter);
    }

    std::size_t counter = 0;
    std::string row;
    for (unsigned j = 0; j < frames; ++j) {
        // Writes the last frame of each group of `e`: with 5 that is frames 4, 9, 14 and so on.
        // Frames left over at the end give no row.
        if (++counter < e) {
            continue;
        }
        counter = 0;
        row.clear();
        if (o.Slant) {
            Append(row, "% 8.2f\t", At(series.Slant, j));
        }
        if (o.Velocity) {
            // The series is in mm per second; 0.1 makes it the cm/s of the heading. The factors
            // 0.01 and 0.001 below do the same for dm and m.
            Append(row, "% 8.3f\t", At(series.Velocity, j) * 0.1);
        }
        if (o.Acceleration) {
            Append(row, "% 8.4f\t", At(series.Acceleration, j) * 0.01);
        }
        if (o.Jerk) {
            Append(row, "% 8.4f\t", At(series.Jerk, j) * 0.001);
        }
        for (const TColumn& column : columns) {
            const double sample = recording[j * slots + static_cast<unsigned>(column.Slot)];
            Append(row, "% 8.2f\t", (sample - column.Baseline) * column.Multiplier);
        }
        row += kLineEnd;
        // Stops at the first short write, for instance on a full disk.
        if (!Put(out, row)) {
            return false;
        }
    }
    return true;
}

bool WriteAsciiFile(RawDataFile& recording, const std::string& path, const ConvertOptions& options,
                    const TAsciiTexts& texts) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    // Created in the target's own folder, so that the rename stays on one file system and replaces
    // the file in one step.
    const std::string temp = win::CreateTempFile(folder.empty() ? "/" : folder, "asc");
    if (temp.empty()) {
        return false;
    }
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    bool written = out != nullptr && WriteAsciiText(recording, options, texts, out);
    if (out) {
        // fflush comes first, as fsync only covers what has left the stdio buffer. `written`
        // stands last in both lines so that the calls are made even after a failure.
        written = std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0 && written;
        written = std::fclose(out) == 0 && written;
    }
    // An earlier file at `path` is still intact here; on failure only the temporary one is
    // removed.
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace calyra

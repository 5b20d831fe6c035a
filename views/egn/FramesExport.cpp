/*
 * Turns a jaw recording into text matrices in one pass, with a registry value as the only state
 * kept between exports. ExportFrames puts the default dimensions and the remembered path into a
 * dialog buffer, reads them back after OK and hands them to WriteFrames. That builds a single
 * JawModel from the dimensions and the maximum opening, then runs FrameTransform on each sampled
 * frame. The text is gathered in memory and written in one go at the end.
 */
#include "views/egn/FramesExport.h"

#include "data/RawDataFile.h"
#include "platform/owl/Window.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "platform/win/ShellFolders.h"
#include "shared/RegistryPaths.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/MandibleMeasurements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Appended directly to RegistryRootKey, so the leading backslash is needed.
constexpr const char* kTransformSubKey = "\\EGN\\3D-Transform";
constexpr const char* kPathValue = "Path";
constexpr int kTimestepMs = 100;

// The remembered export location; empty when none is stored.
std::string StoredLocation() {
    // RegCreateKeyEx also creates a key that does not exist yet, so on first use the open
    // succeeds, the query finds no value and the result is empty.
    HKEY key = nullptr;
    std::string location;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, (RegistryRootKey + kTransformSubKey).c_str(), 0, nullptr,
                       REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return location;
    }
    char buffer[400] = {};
    // One byte is held back from the query. Registry strings need not be stored with a terminator,
    // and the last zero byte then still ends the text. A value longer than 399 bytes makes the
    // query fail and counts as none.
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    if (RegQueryValueEx(key, kPathValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
        location.assign(buffer, strnlen(buffer, sizeof buffer));
    }
    RegCloseKey(key);
    return location;
}

void StoreLocation(const std::string& location) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, (RegistryRootKey + kTransformSubKey).c_str(), 0, nullptr,
                       REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueEx(key, kPathValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                  static_cast<DWORD>(location.size()));
    RegCloseKey(key);
}

std::string DefaultLocation() {
    const std::string documents = win::PersonalFolder();
    // Without a documents folder the bare name is relative to the current directory.
    return documents.empty() ? std::string("frames.txt") : documents + "/frames.txt";
}

// A "%g" printf into a string, lines ending with CR LF.
template <class... Args>
std::string Text(const char* format, Args... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Copies text into a fixed field, cut to fit, always terminated.
void CopyField(char* field, std::size_t size, const std::string& text) {
    // The size must be at least 1, because size - 1 is unsigned and would wrap at 0.
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

} // namespace

JawModel MakeJawModel(Vec maxOpen, double lateralWidth, Vec magnet, Vec pivot) {
    JawModel model;
    model.Magnet = magnet;
    model.HalfWidth = Vec(lateralWidth / 2, 0, 0);
    model.Pivot = pivot;
    model.MaxOpen = maxOpen;
    // Chosen so that 0.5 to this power is 0.8 (the exponent is about 0.32): at half the reference
    // opening the condyles have already made 80% of their glide.
    model.Exponent = std::log(0.8) / std::log(0.5);
    return model;
}

JawModel MakeJawModel(const RawDataFile& recording, const MandibleSize& size) {
    float open[3] = {0, 0, 0};
    recording.GetMaxOpenPosition(open);
    // Reorders the position into x lateral, y upward, z forward, the axes WriteFrames uses for
    // each frame. The division shrinks the reference opening: a recorded 39 becomes 30.
    const Vec maxOpen = Vec(open[2], -open[0], -open[1]) / 1.3;
    const Vec magnet(0, -size.CondyleToMagnet, size.APDepth);
    // With the default size the magnet is at (0, -58, 98) and the pivot at (0, -34.8, 19.6), that
    // is 0.8 of the depth behind the magnet and 0.4 of the height above it.
    const Vec pivot = magnet + Vec(0, 0.4 * size.CondyleToMagnet, -0.8 * size.APDepth);
    return MakeJawModel(maxOpen, size.LateralWidth, magnet, pivot);
}

void FrameTransform(const JawModel& model, const Vec& p, Transform4& out) {
    const Vec& o = model.MaxOpen;
    // The share of MaxOpen the condyles glide: 0.15 when p.y equals o.y, 0.12 at half of it. A
    // zero reference opening gives no glide instead of a division by zero.
    const double c = std::fabs(o.y) > 0 ? 0.15 * std::pow(std::fabs(p.y / o.y), model.Exponent) : 0.0;
    const Vec t(0, c * o.y, c * o.z);

    const double lever = std::fabs(model.Magnet.z - model.Pivot.z);
    // Only the opening that the glide does not explain becomes rotation. With a lever of 78.4 and
    // p.y = o.y = -40, the glide takes 6 and the remaining 34 gives atan(34 / 78.4), about 23
    // degrees. The pivot moves by t too, so the hinge follows the glide.
    const double a1 = std::atan(-(p.y - t.y) / lever);
    const Transform4 opening(Vec(1, 0, 0), -a1, model.Pivot + t);

    // The sign of the lateral shift picks the condyle to turn about. The lever is the full width
    // between the condyles: 5.5 across 110 gives atan(0.05), about 2.9 degrees. At p.x = 0 the
    // angle is zero, so the side does not matter.
    const Vec centre = p.x > 0 ? model.HalfWidth : -model.HalfWidth;
    const double a2 = std::atan(p.x / (2 * model.HalfWidth.Length()));
    const Transform4 lateral(Vec(0, 1, 0), -a2, centre);

    out = (opening * lateral) * Transform4(t);
}

bool WriteFrames(const std::string& path, RawDataFile& recording, const MandibleSize& size) {
    const JawModel model = MakeJawModel(recording, size);
    std::string text = Text("Magnet Position: %g %g %g\r\nMandible size: %g %g %g mm\r\nTimestep: %d ms\r\n",
                            model.Magnet.x, model.Magnet.y, model.Magnet.z, size.LateralWidth,
                            size.CondyleToMagnet, size.APDepth, kTimestepMs);

    const unsigned rate = recording.SampleRate();
    // Frames per time step, fraction dropped: 200 samples per second give 20.
    unsigned step = static_cast<unsigned>(rate * 0.001 * kTimestepMs);
    double stepMs = kTimestepMs;
    if (step == 0) {
        // Below 10 samples per second every frame is a step of its own.
        step = 1;
        // 8 samples per second give steps of 125 ms. A zero rate would divide by zero, so it
        // counts as one second per frame.
        stepMs = rate ? 1000.0 / rate : 1000.0;
    }
    // Summed as a double and cut only when printed, so at 3 samples per second the labels run 0,
    // 333, 666 without the lost fractions adding up.
    double time = 0;
    for (unsigned f = 0; f < recording.SampleCount(); f += step) {
        const Vec p(recording.GetEGNChannelValue(3, f), -recording.GetEGNChannelValue(1, f),
                    -recording.GetEGNChannelValue(0, f));
        Transform4 m;
        FrameTransform(model, p, m);
        text += Text("T:%d\r\n", static_cast<int>(time));
        for (int r = 0; r < 4; ++r) {
            text += Text("%g %g %g %g\r\n", m[r].x, m[r].y, m[r].z, m[r].w);
        }
        time += stepMs;
    }
    // The whole file or none: a failed write leaves no partial file behind.
    return win::WriteFileAtomically(path, text, 0644) == 0;
}

bool ExportFrames(OWL::TWindow* parent, RawDataFile* recording) {
    if (!recording) {
        return false;
    }
    std::string location = StoredLocation();
    if (location.empty()) {
        location = DefaultLocation();
    }
    MandibleSize size;
    TMandibleDimensions buffer{};
    // The dimension fields hold three characters and a terminator, so "110" just fits.
    CopyField(buffer.LateralWidth, sizeof buffer.LateralWidth, Text("%g", size.LateralWidth));
    CopyField(buffer.APDepth, sizeof buffer.APDepth, Text("%g", size.APDepth));
    CopyField(buffer.CondyleToMagnet, sizeof buffer.CondyleToMagnet, Text("%g", size.CondyleToMagnet));
    CopyField(buffer.FileLocation, sizeof buffer.FileLocation, location);

    TEGN3DDialog dialog(parent, TEGN3DDialog::DialogId, &buffer, &clyegnvw::Module());
    if (dialog.Execute() == IDOK) {
        size.LateralWidth = std::atof(buffer.LateralWidth);
        size.APDepth = std::atof(buffer.APDepth);
        size.CondyleToMagnet = std::atof(buffer.CondyleToMagnet);
        location = buffer.FileLocation;
        // Stored before the write, so the chosen path is remembered even when writing fails.
        StoreLocation(location);
    }
    if (WriteFrames(location, *recording, size)) {
        return true;
    }
    const std::string message = "The frames file \"" + location + "\" could not be written.";
    ::MessageBox(parent ? parent->GetHandle() : nullptr, message.c_str(), "Frames Export",
                 MB_OK | MB_ICONSTOP);
    return false;
}

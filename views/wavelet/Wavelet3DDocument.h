#pragma once

// TWavelet_3D_Document: the model document of the wavelet view. It holds
// two equally long signals (the left and right joint-vibration channels of
// one marked vibration), computes the continuous wavelet transform of each
// at the integer scales 1 to S (one signal per worker thread) and turns
// each result into a surface: a grid of coloured vertices (time by
// magnitude by scale) and a list of triangles over it. It also carries the
// smoothed jaw-opening ("slant") trace around the vibration and the window
// of the vibration within that trace.
//
// The document has no file. Its creator fills it in this order:
// construct, SetSignalData, SetSlantData (optional), SetTimeScale and
// SetVerticalScale, WaveletTransform; then opens the view. The view
// changes the wavelet type, the number of scales or the vertical scale and
// calls WaveletTransform again.
//
// Vertex k of a surface is the one of scale row i and sample j with
// k = i x N + j; its position is (j + 1, vertical scale x |coefficient|,
// i + 1).
//
// Settings (per user, RegistryRootKey + "\Wavelet"): "Type" (text, the
// wavelet name, default "mexh") and "Scales" (32-bit number, default 100;
// only its low 16 bits count and a value below 10 counts as 10).

#include "model3d/ModelDocument.h"
#include "model3d/ModelObject.h"
#include "model3d/Vec.h"
#include "shared/Export.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace clywave {

struct Surface;

// The colour of `value` on the ramp of six stops from `minimum` to
// `maximum`: green-white (0.2, 1, 0.2), dark blue, blue, magenta, red and
// yellow (1, 1, 0), evenly spaced and blended linearly between them. The
// value is clamped into the range (a value that is not a number counts as
// the minimum); an empty range gives the first stop.
CLY_EXPORT Vec ColourRamp(double value, double minimum, double maximum);

// The wavelet coefficients of one signal: one block of S x N floats and a
// pointer to the start of each scale's row (row s-1 for scale s).
struct CLY_EXPORT WaveletCoefficients {
    std::vector<float> Block;
    std::vector<float*> Rows;

    // S rows of N zeros (none for S or N below 1). Throws std::bad_alloc
    // when the memory cannot be had.
    void Allocate(int scales, int samples);
    void Free();
    bool Empty() const { return Rows.empty(); }
    int RowCount() const { return static_cast<int>(Rows.size()); }
};

} // namespace clywave

class CLY_EXPORT TWavelet_3D_Document : public TModelDocument {
public:
    // Longest wavelet name kept (the field holds one more for the zero).
    static constexpr int kMaxWaveletName = 39;
    static constexpr int kMinimumScales = 10;
    static constexpr int kDefaultMaximumScales = 400;
    static constexpr int kDefaultScales = 100;
    static constexpr float kColourSaturation = 0.3f;
    // Room reserved in each triangle list.
    static constexpr int kReservedPolygons = 10000;

    // Reads the settings: the stored wavelet type (through WaveletName,
    // which writes it back) and the number of scales.
    explicit TWavelet_3D_Document(OWL::TDocument* parent = nullptr);
    ~TWavelet_3D_Document() override;
    TWavelet_3D_Document(const TWavelet_3D_Document&) = delete;
    TWavelet_3D_Document& operator=(const TWavelet_3D_Document&) = delete;

    // Takes ownership of both signal arrays (allocated with new[], each of
    // `samples` values) and copies the labels; sets N, S, the maximum
    // number of scales and the intensity scale (the magnitude that fills
    // the display's height).
    void SetSignalData(float* signal1, float* signal2, const char* label1, const char* label2,
                       int samples, int scales, int maximumScales, double intensityScale);
    // Takes ownership of the slant trace (new[], `count` values) and keeps
    // the window of the signals within it: `start` is the index of the
    // first signal sample, `end` one past the last.
    void SetSlantData(float* slant, int count, int start, int end);
    // Samples per millisecond of the time axis (sample rate / 1000).
    void SetTimeScale(float samplesPerMillisecond) {
        SamplesPerMillisecond = samplesPerMillisecond;
    }
    // Factor on every coefficient magnitude before it becomes a height.
    void SetVerticalScale(float factor) { VerticalScale = factor; }
    // A value above the maximum changes nothing. Otherwise frees the
    // coefficients, sets the number of scales (at least 10) and stores it
    // as "Scales". Does not transform.
    void SetScales(int scales);
    // Keeps at most 39 characters of `name` as the wavelet type and stores
    // it as "Type". Does not transform.
    void WaveletName(const char* name);

    // Computes both transforms and builds both surfaces on two worker
    // threads, one signal each, while the calling (user-interface) thread
    // waits in a local event loop that processes no user input (paints and
    // timers go on). The previous coefficients and surfaces are discarded
    // first. A failed transform (an unknown
    // wavelet, memory exhausted, a thread that cannot start) shows
    // "Wavelet Transform Failed" on the focus window and builds no
    // surfaces; a transform cut short because the program ends builds none
    // and shows nothing. True when both surfaces were built.
    bool WaveletTransform();
    // True while WaveletTransform waits for its workers.
    bool IsTransforming() const { return Transforming; }
    // Scales finished so far by the running (or last) transform, both
    // signals together, out of 2 x S.
    int ScalesComputed() const;

    // ---- Read access (the view and its scene).
    int GetMaximumScales() const { return MaximumScales; }
    int GetSamples() const { return Samples; }
    int GetScales() const { return Scales; }
    double GetIntensityScale() const { return IntensityScale; }
    float GetTimeScale() const { return SamplesPerMillisecond; }
    float GetVerticalScale() const { return VerticalScale; }
    float GetColourSaturation() const { return ColourSaturation; }
    const float* GetSignal1() const { return Signal1.get(); }
    const float* GetSignal2() const { return Signal2.get(); }
    // Coefficient rows, row s-1 for scale s; null before a transform.
    float* const* GetCoefficients1() const { return Rows(Coefficients1); }
    float* const* GetCoefficients2() const { return Rows(Coefficients2); }
    const float* GetSlantData() const { return Slant.get(); }
    int GetSlantCount() const { return SlantCount; }
    int GetWindowStart() const { return WindowStart; }
    int GetWindowEnd() const { return WindowEnd; }
    const char* GetWaveletType() const { return WaveletType; }
    const std::string& GetLabel1() const { return Label1; }
    const std::string& GetLabel2() const { return Label2; }
    // The surfaces; null vertex lists and empty triangle lists until a
    // transform has built them.
    const VertexList* GetVertices1() const { return Vertices1.get(); }
    const VertexList* GetVertices2() const { return Vertices2.get(); }
    const TPolygonList& GetPolygons1() const { return Polygons1; }
    const TPolygonList& GetPolygons2() const { return Polygons2; }

private:
    static float* const* Rows(const clywave::WaveletCoefficients& c) {
        return c.Empty() ? nullptr : c.Rows.data();
    }
    // Empties both triangle lists, then drops both vertex lists.
    void DiscardSurfaces();
    void FreeCoefficients();
    // Runs both transforms and builds both surfaces on the two workers;
    // kCWTOk or the code of the first failure (kCWTCancelled when the
    // program ends). Throws when a worker cannot be started.
    int RunWorkers(clywave::Surface& surface1, clywave::Surface& surface2);
    // The failure box, owned by the focus window.
    static void ShowTransformFailed();

    int MaximumScales = kDefaultMaximumScales;
    int Samples = 0;
    int Scales = kDefaultScales;
    double IntensityScale = 1.0;
    float SamplesPerMillisecond = 1.0f;
    float VerticalScale = 1.0f;
    float ColourSaturation = kColourSaturation;
    std::unique_ptr<float[]> Signal1;
    clywave::WaveletCoefficients Coefficients1;
    std::unique_ptr<float[]> Signal2;
    clywave::WaveletCoefficients Coefficients2;
    std::unique_ptr<float[]> Slant;
    int SlantCount = 0;
    int WindowStart = 0;
    int WindowEnd = 0;
    char WaveletType[kMaxWaveletName + 1] = {};
    std::string Label1;
    std::string Label2;
    std::unique_ptr<VertexList> Vertices1;
    std::unique_ptr<VertexList> Vertices2;
    TPolygonList Polygons1;
    TPolygonList Polygons2;

    bool Transforming = false;
    // Scales finished by the workers of the current transform.
    std::atomic<int> ScalesDone1{0};
    std::atomic<int> ScalesDone2{0};
};

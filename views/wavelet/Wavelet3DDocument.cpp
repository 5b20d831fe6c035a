#include "views/wavelet/Wavelet3DDocument.h"

#include "platform/owl/ProgramEnd.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "views/wavelet/CWT.h"
#include "views/wavelet/WaveletModule.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>

namespace clywave {

// One surface as a worker builds it: a vertex per coefficient and the
// triangles over them.
struct Surface {
    std::unique_ptr<VertexList> Vertices;
    TPolygonList Polygons;
};

namespace {

// ---- Settings ------------------------------------------------------------------------------

constexpr const char* kWaveletSubKey = "\\Wavelet";
constexpr const char* kTypeValue = "Type";
constexpr const char* kScalesValue = "Scales";
constexpr const char* kDefaultType = "mexh";

// The settings key, created when it does not exist; null when it cannot be had.
HKEY OpenSettings(REGSAM access) {
    const std::string key = RegistryRootKey + kWaveletSubKey;
    HKEY handle = nullptr;
    if (RegCreateKeyEx(RegistryRoot, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                       nullptr, &handle, nullptr) != ERROR_SUCCESS) {
        return nullptr;
    }
    return handle;
}

// The stored wavelet type; the default when it is missing, not text or too
// long for the type field.
std::string ReadType() {
    HKEY key = OpenSettings(KEY_READ);
    if (!key) {
        return kDefaultType;
    }
    char text[TWavelet_3D_Document::kMaxWaveletName + 1] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof(text) - 1;
    const LONG result =
        RegQueryValueEx(key, kTypeValue, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        return kDefaultType;
    }
    return text;
}

// The stored number of scales (its low 16 bits); the default when it is
// missing or not a 32-bit number.
int ReadScales() {
    HKEY key = OpenSettings(KEY_READ);
    if (!key) {
        return TWavelet_3D_Document::kDefaultScales;
    }
    DWORD value = 0;
    DWORD type = REG_NONE;
    DWORD size = sizeof(value);
    const LONG result =
        RegQueryValueEx(key, kScalesValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) {
        return TWavelet_3D_Document::kDefaultScales;
    }
    return static_cast<int>(value & 0xFFFFu);
}

void WriteType(const char* name) {
    if (HKEY key = OpenSettings(KEY_WRITE)) {
        RegSetValueEx(key, kTypeValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                      static_cast<DWORD>(std::strlen(name)));
        RegCloseKey(key);
    }
}

void WriteScales(int scales) {
    if (HKEY key = OpenSettings(KEY_WRITE)) {
        const DWORD value = static_cast<DWORD>(scales);
        RegSetValueEx(key, kScalesValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                      sizeof(value));
        RegCloseKey(key);
    }
}

// ---- The transform's workers ---------------------------------------------------------------

// Waits on the user-interface thread for a number of workers: a local event
// loop that processes no user input (paints and timers go on) and that the
// last worker to finish wakes with a queued call. Without an event loop to
// run (no application, or another thread) the caller just joins the
// workers.
class TWorkersWait {
public:
    explicit TWorkersWait(int workers) : Remaining(workers) {
        if (QCoreApplication::instance() &&
            QThread::currentThread() == QCoreApplication::instance()->thread()) {
            Loop.emplace();
        }
    }

    // Called by each worker, on its own thread, as its last action.
    void WorkerFinished() {
        if (Remaining.fetch_sub(1) == 1 && Loop) {
            QMetaObject::invokeMethod(&*Loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
    }

    // Returns once every worker has called WorkerFinished (with the loop),
    // or at once (without it).
    void Wait() {
        if (Loop && Remaining.load() > 0) {
            Loop->exec(QEventLoop::ExcludeUserInputEvents);
        }
    }

private:
    std::atomic<int> Remaining;
    std::optional<QEventLoop> Loop;
};

// What a surface is built from, copied before the workers start: the grid
// and the factors of its heights and colours.
struct SurfaceShape {
    int Samples = 0;
    double VerticalScale = 1.0;
    // The height that gets the ramp's last colour.
    double ColourTop = 0.0;
};

// Builds the surface of `coefficients`; false (and a partial surface) when
// `cancel` was set on the way. Throws std::bad_alloc.
bool BuildSurface(const WaveletCoefficients& coefficients, const SurfaceShape& shape,
                  const std::atomic<bool>& cancel, Surface& surface);

// One signal's transform and surface, on a thread of its own. It reads only
// its signal and the wavelet name and writes only its own rows and surface.
class TWorkerThread {
public:
    TWorkerThread(const float* signal, const SurfaceShape& shape, const char* name,
                  WaveletCoefficients& rows, const CWTControl& control, Surface& surface)
        : Signal(signal), Shape(shape), Name(name), Rows(rows), Control(control), Output(surface) {}
    ~TWorkerThread() { Join(); }
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Starts the thread; `finished` is called on it as its last action.
    // Throws std::system_error when the thread cannot be made.
    void Start(std::function<void()> finished) {
        Thread = std::thread([this, finished = std::move(finished)] {
            Result = Run();
            finished();
        });
    }
    void Join() {
        if (Thread.joinable()) {
            Thread.join();
        }
    }
    // kCWTOk, or the failure's code; read after Join.
    int GetResult() const { return Result; }

private:
    int Run() {
        try {
            const int result =
                ComputeCWT(Signal, Shape.Samples, Rows.RowCount(), Name, Rows.Rows.data(), Control);
            if (result != kCWTOk) {
                return result;
            }
            return BuildSurface(Rows, Shape, *Control.Cancel, Output) ? kCWTOk : kCWTCancelled;
        } catch (...) {
            // Nothing may leave the thread: any failure is reported as one.
            return kCWTOutOfMemory;
        }
    }

    const float* Signal;
    SurfaceShape Shape;
    const char* Name;
    WaveletCoefficients& Rows;
    CWTControl Control;
    Surface& Output;
    std::thread Thread;
    int Result = kCWTOk;
};

// Sets a flag for the life of the object.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : Flag(flag) { Flag = true; }
    ~TFlagScope() { Flag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& Flag;
};

// The six stops of the colour ramp, from the smallest value to the largest.
constexpr Vec kRampStops[6] = {
    {0.2, 1.0, 0.2}, {0.0, 0.0, 0.5}, {0.0, 0.0, 1.0},
    {1.0, 0.0, 1.0}, {1.0, 0.0, 0.0}, {1.0, 1.0, 0.0},
};

} // namespace

Vec ColourRamp(double value, double minimum, double maximum) {
    if (!(maximum > minimum)) {
        return kRampStops[0];
    }
    if (std::isnan(value) || value < minimum) {
        value = minimum;
    } else if (value > maximum) {
        value = maximum;
    }
    const double f = 5.0 * (value - minimum) / (maximum - minimum);
    const int k = static_cast<int>(f);
    if (k >= 5) {
        return kRampStops[5];
    }
    return kRampStops[k] + (kRampStops[k + 1] - kRampStops[k]) * (f - k);
}

void WaveletCoefficients::Allocate(int scales, int samples) {
    Free();
    if (scales < 1 || samples < 1) {
        return;
    }
    const auto rows = static_cast<std::size_t>(scales);
    const auto columns = static_cast<std::size_t>(samples);
    Block.assign(rows * columns, 0.0f);
    Rows.resize(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        Rows[r] = Block.data() + r * columns;
    }
}

void WaveletCoefficients::Free() {
    Rows.clear();
    Rows.shrink_to_fit();
    Block.clear();
    Block.shrink_to_fit();
}

namespace {

// The triangles of one surface, made side by side in one block that their
// list's pointers share: a surface has up to a million triangles, and an
// allocation of its own for each cost many times the transform itself.
class TriangleBlock {
public:
    explicit TriangleBlock(std::size_t capacity)
        : Storage(static_cast<TPolygon*>(::operator new(capacity * sizeof(TPolygon)))), Capacity(capacity) {}
    ~TriangleBlock() {
        for (std::size_t i = Count; i > 0; --i) {
            Storage[i - 1].~TPolygon();
        }
        ::operator delete(Storage);
    }
    TriangleBlock(const TriangleBlock&) = delete;
    TriangleBlock& operator=(const TriangleBlock&) = delete;

    // A new triangle in the block (which must have room for it).
    TPolygon* Add(Vertex** corners, Vec& colour, Vec& edge) {
        TPolygon* triangle = new (Storage + Count) TPolygon(3, corners, colour, edge, 1.0, 0.0, 0.0, false, 1);
        ++Count;
        return triangle;
    }
    bool Full() const { return Count == Capacity; }

private:
    TPolygon* Storage;
    std::size_t Capacity;
    std::size_t Count = 0;
};

bool BuildSurface(const WaveletCoefficients& coefficients, const SurfaceShape& shape,
                  const std::atomic<bool>& cancel, Surface& surface) {
    const int n = shape.Samples;
    const int s = coefficients.RowCount();
    if (static_cast<long long>(n) * s > std::numeric_limits<int>::max()) {
        throw std::bad_alloc();
    }
    surface.Vertices = std::make_unique<VertexList>(n * s);
    VertexList& grid = *surface.Vertices;
    const double top = shape.ColourTop;
    for (int i = 0; i < s; ++i) {
        const float* row = coefficients.Rows[static_cast<std::size_t>(i)];
        for (int j = 0; j < n; ++j) {
            const double height = shape.VerticalScale * std::fabs(static_cast<double>(row[j]));
            Vertex& v = grid[i * n + j];
            v.Position = Vec4(j + 1.0, height, i + 1.0, 1.0);
            v.Colour = ColourRamp(height, 0.0, top);
        }
    }

    // Two triangles per quad: (S - 1) row pairs of every second column below N - 2.
    TPolygonList& polygons = surface.Polygons;
    const std::size_t quads =
        s > 1 && n > 2 ? static_cast<std::size_t>(s - 1) * static_cast<std::size_t>((n - 1) / 2)
                       : 0;
    polygons.reserve(std::max<std::size_t>(2 * quads, TWavelet_3D_Document::kReservedPolygons));
    Vec none;
    const auto block = std::make_shared<TriangleBlock>(std::max<std::size_t>(2 * quads, 1));
    auto addTriangle = [&](Vertex* a, Vertex* b, Vertex* c) {
        Vertex* corners[3] = {a, b, c};
        const double mean = (a->Position.y + b->Position.y + c->Position.y) / 3.0;
        Vec colour = ColourRamp(mean, 0.0, top);
        if (block->Full()) {
            throw std::bad_alloc(); // more triangles than the quads make: never
        }
        polygons.push_back(PolygonPtr(block, block->Add(corners, colour, none)));
    };
    // Every second sample column: the quad from column c to c + 2 between
    // scale rows g and g + 1, as two triangles.
    for (int g = 0; g + 1 < s; ++g) {
        if (cancel.load(std::memory_order_relaxed)) {
            return false;
        }
        for (int c = 0; c < n - 2; c += 2) {
            Vertex* a = &grid[g * n + c];
            Vertex* b = &grid[(g + 1) * n + c];
            Vertex* cc = &grid[(g + 1) * n + c + 2];
            Vertex* d = &grid[g * n + c + 2];
            addTriangle(a, b, cc);
            addTriangle(cc, d, a);
        }
    }
    return true;
}

} // namespace

} // namespace clywave

using namespace clywave;

TWavelet_3D_Document::TWavelet_3D_Document(OWL::TDocument* parent) : TModelDocument(parent) {
    Polygons1.reserve(kReservedPolygons);
    Polygons2.reserve(kReservedPolygons);
    WaveletName(ReadType().c_str());
    // The stored number follows the same rule as SetScales: at least 10,
    // never above the maximum.
    Scales = std::min(std::max(ReadScales(), kMinimumScales), MaximumScales);
}

TWavelet_3D_Document::~TWavelet_3D_Document() {
    // The triangles point into the vertex lists: release them first.
    DiscardSurfaces();
}

void TWavelet_3D_Document::SetSignalData(float* signal1, float* signal2, const char* label1,
                                         const char* label2, int samples, int scales,
                                         int maximumScales, double intensityScale) {
    Signal1.reset(signal1);
    Signal2.reset(signal2);
    Label1 = label1 ? label1 : "";
    Label2 = label2 ? label2 : "";
    // The coefficients always have as many rows as the document says.
    FreeCoefficients();
    Samples = std::max(samples, 0);
    Scales = scales;
    MaximumScales = maximumScales;
    IntensityScale = intensityScale;
}

void TWavelet_3D_Document::SetSlantData(float* slant, int count, int start, int end) {
    Slant.reset(slant);
    SlantCount = slant ? std::max(count, 0) : 0;
    WindowStart = start;
    WindowEnd = end;
}

void TWavelet_3D_Document::SetScales(int scales) {
    if (scales > MaximumScales) {
        return;
    }
    FreeCoefficients();
    Scales = std::max(scales, kMinimumScales);
    WriteScales(Scales);
}

void TWavelet_3D_Document::WaveletName(const char* name) {
    const char* text = name ? name : "";
    std::strncpy(WaveletType, text, kMaxWaveletName);
    WaveletType[kMaxWaveletName] = '\0';
    WriteType(WaveletType);
}

int TWavelet_3D_Document::ScalesComputed() const {
    return ScalesDone1.load() + ScalesDone2.load();
}

void TWavelet_3D_Document::DiscardSurfaces() {
    Polygons1.clear();
    Polygons2.clear();
    Vertices1.reset();
    Vertices2.reset();
}

void TWavelet_3D_Document::FreeCoefficients() {
    Coefficients1.Free();
    Coefficients2.Free();
}

bool TWavelet_3D_Document::WaveletTransform() {
    // A call from inside the wait (a timer's handler) would free the rows
    // the workers write.
    if (Transforming) {
        return false;
    }
    DiscardSurfaces();
    FreeCoefficients();
    if (Samples < 1 || Scales < 1 || !Signal1 || !Signal2 || OWL::IsProgramEnding()) {
        return false;
    }

    Surface surface1;
    Surface surface2;
    int result = kCWTOk;
    try {
        Coefficients1.Allocate(Scales, Samples);
        Coefficients2.Allocate(Scales, Samples);
        const TFlagScope transforming(Transforming);
        result = RunWorkers(surface1, surface2);
    } catch (const std::exception&) {
        result = kCWTOutOfMemory;
    }
    if (result == kCWTCancelled) {
        // The program ends: nothing to tell.
        return false;
    }
    if (result != kCWTOk) {
        ShowTransformFailed();
        return false;
    }
    Vertices1 = std::move(surface1.Vertices);
    Vertices2 = std::move(surface2.Vertices);
    Polygons1 = std::move(surface1.Polygons);
    Polygons2 = std::move(surface2.Polygons);
    return true;
}

int TWavelet_3D_Document::RunWorkers(Surface& surface1, Surface& surface2) {
    ScalesDone1 = 0;
    ScalesDone2 = 0;
    std::atomic<bool> cancel{false};
    // The end of the program stops both workers at their next scale or row.
    const OWL::TProgramEndListener programEnd([&cancel] { cancel = true; });
    // The workers read copies: the type and the factors may change while
    // they run.
    char name[kMaxWaveletName + 1];
    std::memcpy(name, WaveletType, sizeof(name));
    const SurfaceShape shape{Samples, VerticalScale,
                             IntensityScale * ColourSaturation * VerticalScale};

    // Destroyed in reverse order: the workers are joined (a started one
    // told to stop first) before the wait they report to goes.
    TWorkersWait wait(2);
    TWorkerThread worker1(Signal1.get(), shape, name, Coefficients1,
                          CWTControl{&cancel, &ScalesDone1}, surface1);
    TWorkerThread worker2(Signal2.get(), shape, name, Coefficients2,
                          CWTControl{&cancel, &ScalesDone2}, surface2);
    try {
        worker1.Start([&wait] { wait.WorkerFinished(); });
        worker2.Start([&wait] { wait.WorkerFinished(); });
    } catch (...) {
        cancel = true;
        throw;
    }
    wait.Wait();
    worker1.Join();
    worker2.Join();

    const int result1 = worker1.GetResult();
    const int result2 = worker2.GetResult();
    if (result1 == kCWTCancelled || result2 == kCWTCancelled) {
        return kCWTCancelled;
    }
    return result1 != kCWTOk ? result1 : result2;
}

void TWavelet_3D_Document::ShowTransformFailed() {
    const OWL::TModule& module = clywave::Module();
    const std::string caption = module.LoadString(IDS_WAVELET_TRANSFORM_FAILED);
    const std::string text = module.LoadString(IDS_WAVELET_TRANSFORM_ERROR);
    MessageBox(GetFocus(), text.c_str(), caption.c_str(), MB_OK);
}

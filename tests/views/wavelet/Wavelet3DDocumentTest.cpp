// The wavelet document: its settings, the surfaces it builds from the two
// transforms, the colour ramp, and the transform driver's failure, re-entry
// and program-end paths.

#include "views/wavelet/Wavelet3DDocument.h"

#include "platform/owl/ProgramEnd.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"
#include "views/wavelet/CWT.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using clywave::ColourRamp;

// Caption and text are compared letter by letter with the recorded box, so a change of wording in
// the document has to be repeated here.
const std::string kCaption = "Wavelet Transform Failed";
const std::string kText = "A error occurred while computing the wavelet transform. Try selecting a "
                          "different wavelet type.";

std::string SettingsKey() {
    return RegistryRootKey + "\\Wavelet";
}

// Returns void because ASSERT_EQ needs that. A failure leaves this helper, while the calling test
// goes on.
void StoreDword(const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(RegistryRoot, SettingsKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void StoreText(const char* name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(RegistryRoot, SettingsKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    // The size leaves out the terminating zero, the same form in which the document stores its
    // wavelet name.
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>(text.size()));
    RegCloseKey(key);
}

// A stored value as raw bytes and its type; nothing when it is missing.
struct StoredValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

std::optional<StoredValue> ReadStored(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(RegistryRoot, SettingsKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    StoredValue value;
    value.bytes.resize(256);
    // Goes in as the room available and comes back as the number of bytes stored, to which the
    // buffer is cut below.
    DWORD size = static_cast<DWORD>(value.bytes.size());
    const LONG result = RegQueryValueEx(key, name, nullptr, &value.type, value.bytes.data(), &size);
    // Closed before the result is looked at, so the key is released on both paths.
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.bytes.resize(size);
    return value;
}

std::optional<DWORD> StoredScales() {
    const auto value = ReadStored("Scales");
    // A value of another type or size counts as missing, so a test expecting a number fails
    // instead of reading foreign bytes as one.
    if (!value || value->type != REG_DWORD || value->bytes.size() != sizeof(DWORD)) {
        return std::nullopt;
    }
    DWORD scales = 0;
    // Copied out because the byte buffer holds no DWORD object that could be read through a cast
    // pointer.
    std::memcpy(&scales, value->bytes.data(), sizeof scales);
    return scales;
}

std::optional<std::string> StoredType() {
    const auto value = ReadStored("Type");
    if (!value || value->type != REG_SZ) {
        return std::nullopt;
    }
    // Takes all stored bytes, so a terminating zero written by mistake would make the string
    // longer and fail the comparison.
    return std::string(value->bytes.begin(), value->bytes.end());
}

// A signal of n samples made by `f`, allocated as the document takes it.
template <typename F> float* MakeSignal(int n, F f) {
    auto* signal = new float[static_cast<std::size_t>(n)];
    for (int i = 0; i < n; ++i) {
        signal[i] = static_cast<float>(f(i));
    }
    return signal;
}

// A wave under a bell curve, at most 0.5 high. At 18 samples from the centre t is 3 and the factor
// exp(-9) about 0.0001, so two bursts some 60 samples apart hardly touch.
float* Burst(int n, double centre) {
    return MakeSignal(n, [centre](int i) {
        const double t = (i - centre) / 6.0;
        return 0.5 * std::exp(-t * t) * std::cos(1.3 * i);
    });
}

class WaveletDocumentTest : public testing::Test {
protected:
    // The transform waits in the application's event loop.
    static void SetUpTestSuite() { docviewtest::EnsureQtApp(); }

    // A document holding two bursts of n samples at s scales.
    std::unique_ptr<TWavelet_3D_Document> MakeDocument(int n, int s, double intensity = 1.0) {
        auto doc = std::make_unique<TWavelet_3D_Document>();
        // The number of scales is taken as given here: the triangle cases build surfaces with 1
        // and 3 scales, below the minimum of 10 that SetScales applies.
        doc->SetSignalData(Burst(n, n / 3.0), Burst(n, 2.0 * n / 3.0), "Left", "Right", n, s, 400,
                           intensity);
        doc->SetTimeScale(2.0f);
        doc->SetVerticalScale(1.0f);
        return doc;
    }

    // The order of these members matters. The registry scope is built from the folder's path, and
    // as members are destroyed in reverse, it ends while the folder object still exists.
    calytest::ScratchFolder folder_;
    calytest::RegistryScope registry_{folder_.Path()};
    win::MessageBoxRecorder boxes_;
};

// ---- Settings --------------------------------------------------------------------------------

struct StoredScalesCase {
    const char* name;
    // Empty means that nothing is stored before the document is made.
    std::optional<DWORD> stored;
    int expected;
};

class StoredScalesTest : public WaveletDocumentTest,
                         public testing::WithParamInterface<StoredScalesCase> {};

TEST_P(StoredScalesTest, ConstructorReadsTheNumberOfScales) {
    if (GetParam().stored) {
        // Has to happen before the document exists, because its constructor reads the setting.
        StoreDword("Scales", *GetParam().stored);
    }
    TWavelet_3D_Document doc;
    EXPECT_EQ(doc.GetScales(), GetParam().expected);
}

// Of a stored number only the low bits count, and the limits are applied afterwards: 0x30000 + 3
// becomes 3 and is raised to 10. A stored 1000 is lowered to 400, whereas SetScales ignores a
// number above the maximum.
INSTANTIATE_TEST_SUITE_P(
    Settings, StoredScalesTest,
    testing::Values(StoredScalesCase{"Missing", std::nullopt, 100},
                    StoredScalesCase{"Stored", 250, 250},
                    StoredScalesCase{"BelowTheMinimum", 5, 10}, StoredScalesCase{"Zero", 0, 10},
                    StoredScalesCase{"OnlyLowBitsCount", 0x10000u + 50u, 50},
                    StoredScalesCase{"LowBitsBelowTheMinimum", 0x30000u + 3u, 10},
                    StoredScalesCase{"AboveTheMaximum", 1000, 400}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(WaveletDocumentTest, ScalesOfAnotherTypeGiveTheDefault) {
    // The text would read as a valid number, but the type of the value decides and it is not
    // parsed.
    StoreText("Scales", "250");
    TWavelet_3D_Document doc;
    EXPECT_EQ(doc.GetScales(), 100);
}

TEST_F(WaveletDocumentTest, ConstructorReadsTheTypeAndWritesItBack) {
    {
        // Nothing is stored yet, so this shows that the constructor writes the default to the
        // registry and does not merely use it.
        TWavelet_3D_Document doc;
        EXPECT_STREQ(doc.GetWaveletType(), "mexh");
        EXPECT_EQ(StoredType(), "mexh");
    }
    StoreText("Type", "db4");
    TWavelet_3D_Document doc;
    EXPECT_STREQ(doc.GetWaveletType(), "db4");
}

TEST_F(WaveletDocumentTest, UnreadableTypeGivesTheDefault) {
    StoreDword("Type", 7);
    EXPECT_STREQ(TWavelet_3D_Document().GetWaveletType(), "mexh");
    // A stored name that is too long is dropped for the default, unlike one passed to WaveletName,
    // which is cut.
    StoreText("Type", std::string(60, 'x'));
    EXPECT_STREQ(TWavelet_3D_Document().GetWaveletType(), "mexh");
}

TEST_F(WaveletDocumentTest, WaveletNameKeepsAndStoresAtMost39Characters) {
    TWavelet_3D_Document doc;
    const std::string name(50, 'q');
    doc.WaveletName(name.c_str());
    EXPECT_EQ(std::string(doc.GetWaveletType()), name.substr(0, 39));
    // Stored without the terminating zero.
    EXPECT_EQ(StoredType(), name.substr(0, 39));
}

TEST_F(WaveletDocumentTest, SetScalesAboveTheMaximumChangesNothing) {
    TWavelet_3D_Document doc;
    // 120 differs from the default of 100 and the maximum of 400, so the checks below can tell
    // "unchanged" from a reset and from a clamp.
    doc.SetScales(120);
    ASSERT_EQ(StoredScales(), 120u);
    doc.SetScales(401);
    EXPECT_EQ(doc.GetScales(), 120);
    EXPECT_EQ(StoredScales(), 120u);
}

TEST_F(WaveletDocumentTest, SetScalesRaisesToTheMinimumAndStores) {
    TWavelet_3D_Document doc;
    // Too small a number is raised, while the test above shows that too large a number is ignored.
    doc.SetScales(3);
    EXPECT_EQ(doc.GetScales(), 10);
    EXPECT_EQ(StoredScales(), 10u);
    doc.SetScales(400);
    EXPECT_EQ(doc.GetScales(), 400);
    EXPECT_EQ(StoredScales(), 400u);
}

TEST_F(WaveletDocumentTest, SetScalesFreesTheCoefficients) {
    auto doc = MakeDocument(40, 12);
    ASSERT_TRUE(doc->WaveletTransform());
    ASSERT_NE(doc->GetCoefficients1(), nullptr);
    // Rows computed for 12 scales do not fit a document that now reports 15; a reader going by
    // GetScales would run past them.
    doc->SetScales(15);
    EXPECT_EQ(doc->GetCoefficients1(), nullptr);
    EXPECT_EQ(doc->GetCoefficients2(), nullptr);
}

// ---- The colour ramp -------------------------------------------------------------------------

struct RampCase {
    const char* name;
    double value;
    double maximum;
    Vec colour;
};

class ColourRampTest : public testing::TestWithParam<RampCase> {};

TEST_P(ColourRampTest, GivesTheStopsAndBlendsBetweenThem) {
    const Vec c = ColourRamp(GetParam().value, 0.0, GetParam().maximum);
    EXPECT_NEAR(c.x, GetParam().colour.x, 1e-12);
    EXPECT_NEAR(c.y, GetParam().colour.y, 1e-12);
    EXPECT_NEAR(c.z, GetParam().colour.z, 1e-12);
}

// The colours change at fifths of the maximum. 0.1 lies halfway between the first colour and the
// stop at 0.2, which is (0, 0, 0.5), giving (0.1, 0.5, 0.35). Values outside the range take the
// nearest end, and a value that is not a number or an empty range takes the first colour.
INSTANTIATE_TEST_SUITE_P(Stops, ColourRampTest,
                         testing::Values(RampCase{"Zero", 0.0, 0.3, {0.2, 1.0, 0.2}},
                                         RampCase{"Negative", -4.0, 0.3, {0.2, 1.0, 0.2}},
                                         RampCase{"NotANumber", std::nan(""), 0.3, {0.2, 1.0, 0.2}},
                                         RampCase{"HalfwayToStop1", 0.1, 1.0, {0.1, 0.5, 0.35}},
                                         RampCase{"Stop2", 0.4, 1.0, {0.0, 0.0, 1.0}},
                                         RampCase{"Stop3", 0.6, 1.0, {1.0, 0.0, 1.0}},
                                         RampCase{"Stop4", 0.8, 1.0, {1.0, 0.0, 0.0}},
                                         RampCase{"Maximum", 0.3, 0.3, {1.0, 1.0, 0.0}},
                                         RampCase{"AboveTheMaximum", 7.0, 0.3, {1.0, 1.0, 0.0}},
                                         RampCase{"EmptyRange", 0.5, 0.0, {0.2, 1.0, 0.2}}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- The surfaces ----------------------------------------------------------------------------

struct TriangleCase {
    const char* name;
    int samples;
    int scales;
    std::size_t triangles;
};

class TriangleCountTest : public WaveletDocumentTest,
                          public testing::WithParamInterface<TriangleCase> {};

TEST_P(TriangleCountTest, EverySecondColumnBetweenNeighbouringRows) {
    const auto& c = GetParam();
    auto doc = MakeDocument(c.samples, c.scales);
    ASSERT_TRUE(doc->WaveletTransform());
    for (const VertexList* vertices : {doc->GetVertices1(), doc->GetVertices2()}) {
        ASSERT_NE(vertices, nullptr);
        // The vertices are made even when the grid is too small for a single triangle.
        EXPECT_EQ(vertices->Count, c.samples * c.scales);
    }
    EXPECT_EQ(doc->GetPolygons1().size(), c.triangles);
    EXPECT_EQ(doc->GetPolygons2().size(), c.triangles);
}

// The count is 2 * ((samples - 1) / 2) * (scales - 1) with whole-number division. Eight samples
// and three scales give 2 * 3 * 2 = 12, and two samples give none.
INSTANTIATE_TEST_SUITE_P(Grid, TriangleCountTest,
                         testing::Values(TriangleCase{"OneSample", 1, 10, 0},
                                         TriangleCase{"TwoSamples", 2, 10, 0},
                                         TriangleCase{"OneScale", 9, 1, 0},
                                         TriangleCase{"ThreeSamples", 3, 10, 2 * 9},
                                         TriangleCase{"FourSamples", 4, 10, 2 * 9},
                                         TriangleCase{"FiveSamples", 5, 10, 4 * 9},
                                         TriangleCase{"EightSamplesThreeScales", 8, 3, 3 * 2 * 2}),
                         [](const auto& param) { return std::string(param.param.name); });

// The columns the triangles of a surface touch.
std::set<int> TouchedColumns(const TWavelet_3D_Document& doc) {
    std::set<int> columns;
    const Vertex* first = doc.GetVertices1()->Vertices;
    for (const PolygonPtr& p : doc.GetPolygons1()) {
        for (int v = 0; v < p->VertexCount(); ++v) {
            // The distance from the first vertex is row * samples + column, so the remainder is
            // the column: with 8 samples, vertex 20 is column 4 of row 2. This needs every corner
            // to point into the list of the first surface.
            columns.insert(static_cast<int>(p->GetVertex(v) - first) % doc.GetSamples());
        }
    }
    return columns;
}

TEST_F(WaveletDocumentTest, TrianglesStartAtEvenColumnsAndReachTwoFurther) {
    auto even = MakeDocument(8, 10);
    ASSERT_TRUE(even->WaveletTransform());
    // With N even the last column (N - 1) belongs to no triangle.
    EXPECT_EQ(TouchedColumns(*even), (std::set<int>{0, 2, 4, 6}));
    // With 9 samples the last column is even, so the surface reaches the end of the signal.
    auto odd = MakeDocument(9, 10);
    ASSERT_TRUE(odd->WaveletTransform());
    EXPECT_EQ(TouchedColumns(*odd), (std::set<int>{0, 2, 4, 6, 8}));
}

TEST_F(WaveletDocumentTest, TrianglesPairUpEachQuad) {
    const int n = 7;
    auto doc = MakeDocument(n, 10);
    ASSERT_TRUE(doc->WaveletTransform());
    const Vertex* v = doc->GetVertices1()->Vertices;
    const auto& polygons = doc->GetPolygons1();
    // Row pair g = 1, column c = 4: the quad's triangles follow those of
    // row pair 0 (three quads) and the two quads before it.
    const int g = 1;
    const int c = 4;
    // Gives 2 * (3 + 2) = 10, so triangles 10 and 11 are checked. Their corners a, b, cc and d are
    // vertices 11, 18, 20 and 13.
    const std::size_t first = static_cast<std::size_t>(2 * (3 * g + c / 2));
    const Vertex* a = &v[g * n + c];
    const Vertex* b = &v[(g + 1) * n + c];
    const Vertex* cc = &v[(g + 1) * n + c + 2];
    const Vertex* d = &v[g * n + c + 2];
    const TPolygon& t1 = *polygons[first];
    const TPolygon& t2 = *polygons[first + 1];
    ASSERT_EQ(t1.VertexCount(), 3);
    // The order of the corners counts, not just the set. Both triangles share the diagonal from a
    // to cc and run the same way round, so they face the same side.
    EXPECT_EQ(t1.GetVertex(0), a);
    EXPECT_EQ(t1.GetVertex(1), b);
    EXPECT_EQ(t1.GetVertex(2), cc);
    EXPECT_EQ(t2.GetVertex(0), cc);
    EXPECT_EQ(t2.GetVertex(1), d);
    EXPECT_EQ(t2.GetVertex(2), a);
    // The polygon's fixed surface values.
    EXPECT_DOUBLE_EQ(t1.Diffuse, 1.0);
    EXPECT_DOUBLE_EQ(t1.Specular, 0.0);
    EXPECT_DOUBLE_EQ(t1.Exponent, 0.0);
    EXPECT_FALSE(t1.Closed);
    EXPECT_EQ(t1.EdgeWidth, 1);
    EXPECT_EQ(t1.EdgeColour, Vec());
}

TEST_F(WaveletDocumentTest, VertexKIsScaleRowTimesNPlusSample) {
    const int n = 30;
    const int s = 12;
    const float vertical = 2.5f;
    const double intensity = 0.4;
    auto doc = MakeDocument(n, s, intensity);
    // Replaces the 1.0 set by MakeDocument. It has to come before the transform, which builds the
    // heights.
    doc->SetVerticalScale(vertical);
    ASSERT_TRUE(doc->WaveletTransform());
    // The height at which the ramp ends. It grows with the vertical scale just as the heights do,
    // so stretching a surface leaves its colours alone. A saturation of 0.3 gives 0.4 * 0.3 * 2.5
    // = 0.3.
    const double top = intensity * doc->GetColourSaturation() * vertical;
    int blended = 0;
    for (int surface = 0; surface < 2; ++surface) {
        float* const* rows = surface == 0 ? doc->GetCoefficients1() : doc->GetCoefficients2();
        const VertexList& vertices = *(surface == 0 ? doc->GetVertices1() : doc->GetVertices2());
        ASSERT_NE(rows, nullptr);
        for (int i = 0; i < s; ++i) {
            for (int j = 0; j < n; ++j) {
                const Vertex& v = vertices[i * n + j];
                // Only the magnitude of a coefficient shows; its sign is lost in the surface.
                const double height = vertical * std::fabs(rows[i][j]);
                ASSERT_DOUBLE_EQ(v.Position.x, j + 1.0);
                ASSERT_NEAR(v.Position.y, height, 1e-6);
                ASSERT_DOUBLE_EQ(v.Position.z, i + 1.0);
                ASSERT_DOUBLE_EQ(v.Position.w, 1.0);
                // Uses the stored height and not the one recomputed above, because rounding
                // between the two would break an exact comparison of colours.
                ASSERT_EQ(v.Colour, ColourRamp(v.Position.y, 0.0, top));
                blended += v.Position.y > 0.0 && v.Position.y < top ? 1 : 0;
            }
        }
    }
    // The heights spread over the ramp, not only its ends.
    EXPECT_GT(blended, n * s / 4);
    // A triangle takes the colour of its corners' mean height.
    const TPolygon& t = *doc->GetPolygons2()[5];
    // The heights are averaged first and the ramp is applied once. Averaging the three corner
    // colours would differ wherever the corners lie on either side of a stop.
    const double mean =
        (t.GetVertex(0)->Position.y + t.GetVertex(1)->Position.y + t.GetVertex(2)->Position.y) /
        3.0;
    EXPECT_EQ(t.FaceColour, ColourRamp(mean, 0.0, top));
}

TEST_F(WaveletDocumentTest, MagnitudesAtThreeTenthsOfTheIntensityAreYellowAndZeroIsGreen) {
    const int n = 64;
    auto doc = std::make_unique<TWavelet_3D_Document>();
    // Signal 1 is silent; signal 2 is loud enough to reach the last colour.
    doc->SetSignalData(MakeSignal(n, [](int) { return 0.0; }), Burst(n, n / 2.0), "Left", "Right",
                       n, 10, 400, 0.05);
    ASSERT_TRUE(doc->WaveletTransform());
    const Vec green(0.2, 1.0, 0.2);
    const Vec yellow(1.0, 1.0, 0.0);
    const VertexList& silent = *doc->GetVertices1();
    for (int k = 0; k < silent.Count; ++k) {
        ASSERT_EQ(silent[k].Colour, green) << k;
    }
    const VertexList& loud = *doc->GetVertices2();
    int yellows = 0;
    for (int k = 0; k < loud.Count; ++k) {
        // No vertical scale is set in this test, so the heights are compared as plain magnitudes
        // with 0.3 * 0.05 = 0.015.
        if (loud[k].Position.y >= 0.3 * 0.05) {
            ASSERT_EQ(loud[k].Colour, yellow) << k;
            ++yellows;
        }
    }
    // Without this the loop could pass by never meeting a height above the limit.
    EXPECT_GT(yellows, 0);
}

TEST_F(WaveletDocumentTest, EachSignalGetsItsOwnRows) {
    const int n = 200;
    const int s = 24;
    auto doc = MakeDocument(n, s);
    doc->WaveletName("db4");
    ASSERT_TRUE(doc->WaveletTransform());
    // The counter runs over both signals: 24 scales each make 48.
    EXPECT_EQ(doc->ScalesComputed(), 2 * s);
    const struct {
        const float* signal;
        float* const* rows;
    } surfaces[] = {{doc->GetSignal1(), doc->GetCoefficients1()},
                    {doc->GetSignal2(), doc->GetCoefficients2()}};
    for (const auto& surface : surfaces) {
        std::vector<float> block(static_cast<std::size_t>(n * s));
        std::vector<float*> rows(static_cast<std::size_t>(s));
        for (int i = 0; i < s; ++i) {
            // The rows lie one after another in a single block, row i starting at value i * n.
            rows[static_cast<std::size_t>(i)] = block.data() + i * n;
        }
        // Transforms the document's own signal again, so swapped rows or a signal paired with the
        // wrong surface would show up.
        ASSERT_EQ(clywave::ComputeCWT(surface.signal, n, s, "db4", rows.data()), clywave::kCWTOk);
        for (int i = 0; i < s; ++i) {
            for (int j = 0; j < n; ++j) {
                ASSERT_NEAR(surface.rows[i][j], rows[static_cast<std::size_t>(i)][j], 1e-4)
                    << "scale " << i + 1 << " sample " << j;
            }
        }
    }
    // The bursts lie apart: the two surfaces differ.
    EXPECT_NE(doc->GetCoefficients1()[10][n / 3], doc->GetCoefficients2()[10][n / 3]);
}

TEST_F(WaveletDocumentTest, ASecondTransformLeavesNothingOfTheFirst) {
    auto doc = MakeDocument(21, 30);
    ASSERT_TRUE(doc->WaveletTransform());
    // 21 samples make 10 quads in each of the 29 row pairs, 580 triangles in all. With 10 scales,
    // 9 row pairs and 180 triangles remain.
    ASSERT_EQ(doc->GetPolygons1().size(), 2u * 10u * 29u);
    doc->SetScales(10);
    doc->SetVerticalScale(3.0f);
    ASSERT_TRUE(doc->WaveletTransform());
    EXPECT_EQ(doc->GetPolygons1().size(), 2u * 10u * 9u);
    EXPECT_EQ(doc->GetPolygons2().size(), 2u * 10u * 9u);
    // Every triangle points into the new vertex lists.
    for (int surface = 0; surface < 2; ++surface) {
        const VertexList& vertices = *(surface == 0 ? doc->GetVertices1() : doc->GetVertices2());
        const auto& polygons = surface == 0 ? doc->GetPolygons1() : doc->GetPolygons2();
        ASSERT_EQ(vertices.Count, 21 * 10);
        for (const PolygonPtr& p : polygons) {
            for (int v = 0; v < 3; ++v) {
                // A triangle kept from the first transform would still point into the old list and
                // fall outside this range.
                ASSERT_GE(p->GetVertex(v), vertices.Vertices);
                ASSERT_LT(p->GetVertex(v), vertices.Vertices + vertices.Count);
            }
        }
    }
}

// ---- Failures --------------------------------------------------------------------------------

TEST_F(WaveletDocumentTest, AnUnknownWaveletIsReportedAndBuildsNoSurfaces) {
    auto doc = MakeDocument(50, 10);
    // Succeeds first so that there are surfaces to lose: the failure after it must clear them and
    // not leave the old picture standing.
    ASSERT_TRUE(doc->WaveletTransform());
    doc->WaveletName("nonesuch");
    EXPECT_FALSE(doc->WaveletTransform());
    const auto boxes = boxes_.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, kCaption);
    EXPECT_EQ(boxes[0].text, kText);
    EXPECT_EQ(doc->GetVertices1(), nullptr);
    EXPECT_EQ(doc->GetVertices2(), nullptr);
    EXPECT_TRUE(doc->GetPolygons1().empty());
    EXPECT_TRUE(doc->GetPolygons2().empty());
    // A known type afterwards works again.
    doc->WaveletName("morl");
    EXPECT_TRUE(doc->WaveletTransform());
    // Still the one box from the failure, so the successful run reported nothing.
    EXPECT_EQ(boxes_.Count(), 1u);
}

TEST_F(WaveletDocumentTest, ASignalWithAValueThatIsNotANumberIsReportedAndBuildsNoSurfaces) {
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        const int n = 100;
        auto doc = std::make_unique<TWavelet_3D_Document>();
        float* second = Burst(n, 2.0 * n / 3.0);
        // Only the second signal is spoilt, yet neither surface may be built. The value is set
        // before the array is handed to the document.
        second[57] = bad;
        doc->SetSignalData(Burst(n, n / 3.0), second, "Left", "Right", n, 10, 400, 1.0);
        doc->SetTimeScale(2.0f);
        doc->SetVerticalScale(1.0f);
        // The recorder lasts for the whole test, so the second round starts with the box of the
        // first already counted.
        const std::size_t before = boxes_.Count();
        EXPECT_FALSE(doc->WaveletTransform());
        const auto boxes = boxes_.Boxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().caption, kCaption);
        EXPECT_EQ(boxes.back().text, kText);
        EXPECT_EQ(doc->GetVertices1(), nullptr);
        EXPECT_EQ(doc->GetVertices2(), nullptr);
        EXPECT_TRUE(doc->GetPolygons1().empty());
        EXPECT_TRUE(doc->GetPolygons2().empty());
    }
}

TEST_F(WaveletDocumentTest, WithoutSignalsThereIsNothingToTransform) {
    TWavelet_3D_Document doc;
    // Having no signals is not reported as a failure: the call returns false and shows no box.
    EXPECT_FALSE(doc.WaveletTransform());
    EXPECT_EQ(doc.GetVertices1(), nullptr);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(WaveletDocumentTest, ACallFromInsideTheWaitIsRefused) {
    // Large enough that the workers are still busy when the timer fires.
    auto doc = MakeDocument(2000, 60);
    // Empty until the timer has run, which tells a call that never happened from one that returned
    // false.
    std::optional<bool> inner;
    std::optional<bool> busy;
    // A zero timer runs on the wait's first turn, while the workers compute.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        busy = doc->IsTransforming();
        inner = doc->WaveletTransform();
    });
    // Has to be started beforehand, because the event loop that fires it runs inside the call
    // below.
    timer.start(0);
    EXPECT_TRUE(doc->WaveletTransform());
    ASSERT_TRUE(inner.has_value()) << "the wait ran no timer";
    EXPECT_TRUE(*busy);
    EXPECT_FALSE(*inner);
    // The refused inner call has not disturbed the outer one: 2000 samples give 999 quads in each
    // of the 59 row pairs.
    EXPECT_EQ(doc->GetPolygons1().size(), 2u * 59u * 999u);
    EXPECT_FALSE(doc->IsTransforming());
}

// The end of the program is the process's own state: the case runs in a
// process of its own.
[[noreturn]] void TransformWhileTheProgramEnds() {
    docviewtest::EnsureQtApp();
    // The test fixture is not available in this process, so the function sets up its own folder,
    // registry scope and box recorder.
    calytest::ScratchFolder folder;
    calytest::RegistryScope registry(folder.Path());
    win::MessageBoxRecorder boxes;
    const int n = 10000;
    const int s = 400;
    TWavelet_3D_Document doc;
    doc.SetSignalData(Burst(n, 3000), Burst(n, 7000), "Left", "Right", n, s, 400, 1.0);
    doc.WaveletName("morl");
    // The end arrives on the wait's first turn, while the workers compute.
    QTimer::singleShot(0, [] { OWL::AnnounceProgramEnd(); });
    const bool built = doc.WaveletTransform();
    const int done = doc.ScalesComputed();
    // Printed for a failing run, since the exit code alone does not say which condition was not
    // met.
    std::fprintf(stderr, "built %d, scales done %d, boxes %zu\n", built, done, boxes.Count());
    // Stopping early means that no surfaces were built, fewer than all 800 scales were done, and
    // no box appeared: the end of the program is not reported as a failed transform.
    const bool stoppedEarly = !built && done < 2 * s && boxes.Count() == 0 &&
                              doc.GetVertices1() == nullptr && doc.GetPolygons1().empty();
    // Once the end is announced, nothing starts any more.
    const bool refusedAfter = !doc.WaveletTransform() && boxes.Count() == 0;
    // Leaves at once without running destructors or exit handlers. The exit code carries the
    // result, 0 when both conditions hold.
    std::_Exit(stoppedEarly && refusedAfter ? 0 : 1);
}

TEST(WaveletDocumentEndTest, TheEndOfTheProgramStopsTheWorkers) {
    // This style starts the test program afresh for the child, which then runs only this case. A
    // plain fork would copy a process in which earlier tests have already used Qt and threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(TransformWhileTheProgramEnds(), testing::ExitedWithCode(0), "");
}

} // namespace

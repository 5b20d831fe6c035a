// The plain-text model format, the model document and the resource reader.
#include "model3d/ModelDocument.h"
#include "model3d/ModelText.h"
#include "model3d/ResourceBuffer.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"
#include "tests/model3d/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using Objects = std::vector<std::unique_ptr<TModelObject>>;

// Reads a text; returns whether the stream stayed good.
bool Read(const std::string& text, Objects& objects) {
    std::istringstream in(text);
    // The reader hands over each object as a raw pointer and the vector takes ownership at once.
    // Objects delivered before a later error therefore stay in the vector.
    cly3d::ReadModelText(in, [&](TModelObject* o) { objects.emplace_back(o); });
    // good() is also false once the end of the text has been touched. A text that stops right at
    // its last digit counts as failed, even if all of it was understood.
    return in.good();
}

std::string Write(const std::vector<const TModelObject*>& objects) {
    std::ostringstream out;
    cly3d::WriteModelText(out, objects);
    return out.str();
}

// A vertex number (from 1) of polygon corner k.
long Number(const TModelObject& o, const TPolygon& p, int k) {
    // The distance from the start of the vertex array is the index from 0. This holds only if the
    // polygon's corners point into the list of this same object.
    return static_cast<long>(p.Vertices[k] - o.Vertices->Vertices) + 1;
}

// Two objects that use the freedoms of the format: numbers such as ".5" and "0.", several vertices
// or polygons on one line, and a comment that starts with a single slash. The 6 counts indices,
// here the two triangles 1 2 3 and 1 3 4, each ended by its negative number.
const char* const kTwoObjects = "2\n"
                                "// skull\n"
                                "1 0 0\n"
                                "// edges\n"
                                ".5 .25 0.\n"
                                "0.8 0.2 10\n"
                                "4\n"
                                "// vertices\n"
                                "0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
                                "6\n"
                                "1 2 -3 1 3 -4\n"
                                "/ second object\n"
                                "0 1 0\n0 0 1\n1 0 0\n"
                                "3\n0 0 0 2 0 0 0 2 0\n"
                                "3\n1 2 -3\n";

TEST(ModelTextTest, ReadsObjectsPolygonsAndComments) {
    Objects objects;
    ASSERT_TRUE(Read(kTwoObjects, objects));
    ASSERT_EQ(objects.size(), 2u);
    const TModelObject& a = *objects[0];
    EXPECT_EQ(a.Colour, Vec(1, 0, 0));
    EXPECT_EQ(a.Surface, Vec(0.8, 0.2, 10));
    ASSERT_EQ(a.Vertices->Count, 4);
    EXPECT_EQ(a.Vertices->Vertices[2].Position, Vec(1, 1, 0));
    EXPECT_EQ(a.Vertices->Vertices[2].Position.w, 1.0);
    // The text has no colours for single vertices; each one takes the colour of its object.
    EXPECT_EQ(a.Vertices->Vertices[2].Colour, Vec(1, 0, 0));
    ASSERT_EQ(a.Polygons->size(), 2u);
    const TPolygon& second = *(*a.Polygons)[1];
    ASSERT_EQ(second.NumVertices, 3);
    EXPECT_EQ(Number(a, second, 0), 1);
    EXPECT_EQ(Number(a, second, 1), 3);
    // The closing −4 comes back as plain vertex 4.
    EXPECT_EQ(Number(a, second, 2), 4);
    EXPECT_EQ(second.FaceColour, Vec(1, 0, 0));
    EXPECT_EQ(second.EdgeColour, Vec(0.5, 0.25, 0));
    EXPECT_EQ(second.Diffuse, 0.8);
    EXPECT_EQ(second.Specular, 0.2);
    EXPECT_EQ(second.Exponent, 10);
    EXPECT_TRUE(second.Closed);
    EXPECT_EQ(second.EdgeWidth, 1);
    // From the corners (0, 0, 0), (1, 1, 0) and (0, 1, 0): (1, 1, 0) × (0, 1, 0) = (0, 0, 1).
    EXPECT_EQ(second.Normal, Vec(0, 0, 1));
    EXPECT_EQ(objects[1]->Colour, Vec(0, 1, 0));
    EXPECT_EQ(objects[1]->Polygons->size(), 1u);
}

TEST(ModelTextTest, LongPolygonKeepsItsFirst64Vertices) {
    std::string text = "1\n1 1 1\n1 1 1\n1 0 0\n70\n";
    for (int i = 0; i < 70; ++i) {
        text += std::to_string(i) + " 0 0\n";
    }
    // 70 indices for the long polygon and 3 for the triangle after it.
    text += "73\n";
    for (int i = 1; i < 70; ++i) {
        text += std::to_string(i) + " ";
    }
    text += "-70 1 2 -3\n";
    Objects objects;
    ASSERT_TRUE(Read(text, objects));
    const TModelObject& o = *objects[0];
    ASSERT_EQ(o.Polygons->size(), 2u);
    const TPolygon& big = *(*o.Polygons)[0];
    ASSERT_EQ(big.NumVertices, 64);
    // Corner 63 is the last one kept and holds vertex 64, so the polygon is cut at its end and not
    // thinned out.
    EXPECT_EQ(Number(o, big, 63), 64);
    // The dropped indices were still read: the next polygon is intact.
    EXPECT_EQ(Number(o, *(*o.Polygons)[1], 2), 3);
}

TEST(ModelTextTest, CommentLines) {
    // Starts with the line break that ends the comment placed before it. One complete triangle
    // object follows, so only the comment can make a case fail.
    const std::string tail = "\n1 1 1\n1 1 1\n1 0 0\n3\n0 0 0\n1 0 0\n0 1 0\n3\n1 2 -3\n";
    Objects ok;
    // The carriage return counts towards the length: 3 + 75 + 1 = 79, the longest comment shown to
    // pass. One more character makes the 80 of the failing case below.
    EXPECT_TRUE(Read("1\n// " + std::string(75, 'c') + "\r" + tail, ok)); // 79 characters
    EXPECT_EQ(ok.size(), 1u);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case failures[] = {
        {"two comment lines in a row", "1\n// one\n// two" + tail},
        {"comment of 80 characters", "1\n// " + std::string(76, 'c') + "\r" + tail},
    };
    for (const Case& c : failures) {
        Objects objects;
        EXPECT_FALSE(Read(c.text, objects)) << c.name;
        // The failure comes before the first object, so none may have been delivered.
        EXPECT_TRUE(objects.empty()) << c.name;
    }
}

TEST(ModelTextTest, MalformedTextFailsWithoutBuildingTheObject) {
    // Object count, colour, edge colour and surface values. With the triangle's vertices added, a
    // case has to spell out only its faulty part.
    const std::string head = "1\n1 1 1\n1 1 1\n1 0 0\n";
    const std::string triangle = "3\n0 0 0\n1 0 0\n0 1 0\n";
    // Each text breaks one rule. The huge counts must be refused by their size, before they are
    // trusted for an allocation. −2147483648 is the lowest 32-bit integer and has no positive
    // counterpart in that type, so negating it to get a vertex number would overflow. 1e999 lies
    // beyond the range of a double, which ends near 1.8e308.
    const struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not a number", "x\n"},
        {"negative object count", "-1\n"},
        {"truncated colour", "1\n1 1"},
        {"truncated vertices", head + "3\n0 0 0\n1 0"},
        {"fewer vertices than counted", head + "5\n0 0 0\n1 0 0\n3\n1 2 -3\n"},
        {"fewer indices than counted", head + triangle + "6\n1 2 -3\n"},
        {"negative vertex count", head + "-3\n3\n1 2 -3\n"},
        {"negative index count", head + triangle + "-3\n1 2 -3\n"},
        {"vertex count beyond the bound", head + "2000000000\n0 0 0\n"},
        {"index count beyond the bound", head + triangle + "2000000000\n1 2 -3\n"},
        {"index 0", head + triangle + "3\n0 2 -3\n"},
        {"index past the vertices", head + triangle + "3\n1 2 -4\n"},
        {"negative index past the vertices", head + triangle + "3\n1 2 -2147483648\n"},
        {"last polygon not closed", head + triangle + "3\n1 2 3\n"},
        {"coordinate out of range", head + "3\n0 0 1e999\n1 0 0\n0 1 0\n3\n1 2 -3\n"},
        {"NaN coordinate", head + "3\n0 0 nan\n1 0 0\n0 1 0\n3\n1 2 -3\n"},
    };
    for (const Case& c : cases) {
        Objects objects;
        EXPECT_FALSE(Read(c.text, objects)) << c.name;
        // An object is handed over only when it has been read whole, so a failure inside it leaves
        // nothing behind.
        EXPECT_TRUE(objects.empty()) << c.name;
    }
}

TEST(ModelTextTest, ObjectsReadBeforeAFailureStay) {
    // The text must go on after its last index: ending right there is
    // reported, but the object was read whole and stays.
    Objects whole;
    EXPECT_FALSE(Read("1\n1 1 1\n1 1 1\n1 0 0\n3\n0 0 0\n1 0 0\n0 1 0\n3\n1 2 -3", whole));
    EXPECT_EQ(whole.size(), 1u);
    Objects objects;
    // Three objects are announced. The first is complete and the second breaks off after one of
    // its three vertices, so exactly one is kept.
    EXPECT_FALSE(Read("3\n1 1 1\n1 1 1\n1 0 0\n3\n0 0 0\n1 0 0\n0 1 0\n3\n1 2 -3\n"
                      "1 1 1\n1 1 1\n1 0 0\n3\n0 0 0\n",
                      objects));
    EXPECT_EQ(objects.size(), 1u);
}

TEST(ModelTextTest, WriteReadWriteRoundTrip) {
    // With face colours the cube has 24 separate vertices, which also shows that vertices at equal
    // positions are not merged on the way.
    std::unique_ptr<TModelObject> cube(model3dtest::MakeCube(true, 1.5));
    // Values that need every digit to come back exactly.
    cube->Vertices->Vertices[0].Position = Vec4(0.1, -1.0 / 3.0, 2e-7, 1.0);
    const std::string first = Write({cube.get()});
    Objects read;
    ASSERT_TRUE(Read(first, read));
    ASSERT_EQ(read.size(), 1u);
    const TModelObject& back = *read[0];
    ASSERT_EQ(back.Vertices->Count, 24);
    for (int i = 0; i < 24; ++i) {
        // Compares the doubles themselves, which is exact; the == of Vec would let tiny
        // differences pass.
        EXPECT_EQ(back.Vertices->Vertices[i].Position.x, cube->Vertices->Vertices[i].Position.x);
        EXPECT_EQ(back.Vertices->Vertices[i].Position.y, cube->Vertices->Vertices[i].Position.y);
        EXPECT_EQ(back.Vertices->Vertices[i].Position.z, cube->Vertices->Vertices[i].Position.z);
    }
    ASSERT_EQ(back.Polygons->size(), 6u);
    for (std::size_t f = 0; f < 6; ++f) {
        const TPolygon& p = *(*back.Polygons)[f];
        const TPolygon& q = *(*cube->Polygons)[f];
        ASSERT_EQ(p.NumVertices, 4);
        for (int k = 0; k < 4; ++k) {
            // The two polygons point into different vertex lists, so the numbers are compared and
            // not the pointers.
            EXPECT_EQ(Number(back, p, k), Number(*cube, q, k));
        }
        EXPECT_EQ(p.EdgeColour, Vec(1, 1, 1));
    }
    EXPECT_EQ(back.Surface, Vec(0.9, 0.5, 8));
    // Equal text proves that nothing the format stores was lost. The single face colours are not
    // part of it: the text holds one colour per object, and the faces read back take that one.
    EXPECT_EQ(Write({&back}), first);
}

// ---- The document -----------------------------------------------------------------------------

class ModelDocumentTest : public ::testing::Test {
protected:
    // Writes a file into a folder named after the process, so that test processes running side by
    // side do not touch each other's files. Returns the full path; TearDown removes the whole
    // folder.
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("model3d-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string path = (folder / name).string();
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before its path is used. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void TearDown() override {
        // For a folder that does not exist remove_all does nothing, so tests that write no file
        // need no special case.
        std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                    ("model3d-" + std::to_string(::getpid())));
    }
    // Records the message boxes shown during a test. Every test gets a new fixture and so starts
    // with an empty record.
    win::MessageBoxRecorder boxes_;
};

TEST_F(ModelDocumentTest, OpenReadsTheFileAndASecondOpenAppends) {
    TModelDocument doc;
    // The path has to be set before Open, which reads from it.
    doc.SetDocPath(WriteFile("cube.txt", model3dtest::CubeText()).c_str());
    EXPECT_FALSE(doc.IsOpen());
    ASSERT_TRUE(doc.Open(OWL::ofRead));
    EXPECT_TRUE(doc.IsOpen());
    EXPECT_FALSE(doc.IsDirty());
    ASSERT_EQ(doc.GetObjectCount(), 1);
    EXPECT_EQ(doc.GetObjectA(0)->Polygons->size(), 6u);
    // Opening again does not replace what is there: the file is read once more and its cube is
    // added as a second object.
    ASSERT_TRUE(doc.Open(OWL::ofRead));
    EXPECT_EQ(doc.GetObjectCount(), 2);
    // An index past the last object gives null.
    EXPECT_EQ(doc.GetObjectA(2), nullptr);
    EXPECT_TRUE(doc.Close());
    EXPECT_EQ(doc.GetObjectCount(), 2); // closing keeps the objects
    doc.FlushObjects();
    EXPECT_FALSE(doc.IsOpen());
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(ModelDocumentTest, EmptyDocumentOpensItselfWhenAskedForAnObject) {
    TModelDocument doc;
    doc.SetDocPath(WriteFile("cube.txt", model3dtest::CubeText()).c_str());
    // The document was never opened explicitly; asking for an object while it has none makes it
    // read its file.
    TModelObject* cube = doc.GetObjectA(0);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->Vertices->Count, 8);
    TModelDocument pathless;
    // Without a path there is nothing to read. That counts as success, not as an error, and leaves
    // the document without objects.
    EXPECT_TRUE(pathless.Open(0));
    EXPECT_EQ(pathless.GetObjectA(0), nullptr);
}

TEST_F(ModelDocumentTest, BadFilesShowTheModelError) {
    // Ends after the colour line, so the edge colour is the first thing missing.
    const std::string bad = WriteFile("bad.txt", "1\n1 1 1\n");
    // This file is never written, which tests a failure to open next to a failure to parse.
    const std::string missing = bad + ".missing";
    for (const std::string& path : {bad, missing}) {
        // The recorder lives through both rounds, so it is cleared to make the count of 1 below
        // hold for each path.
        boxes_.Clear();
        TModelDocument doc;
        doc.SetDocPath(path.c_str());
        EXPECT_FALSE(doc.Open(OWL::ofRead)) << path;
        EXPECT_FALSE(doc.IsOpen());
        const auto shown = boxes_.Boxes();
        ASSERT_EQ(shown.size(), 1u) << path;
        EXPECT_EQ(shown[0].text, "Error reading 3D model file.");
        EXPECT_EQ(shown[0].caption, "3D Model Error");
        EXPECT_EQ(shown[0].type, MB_ICONHAND | MB_OK);
    }
}

TEST_F(ModelDocumentTest, AddedObjectsAreSharedAndOwned) {
    auto doc = std::make_unique<TModelDocument>();
    // MakeCube returns a bare pointer from new; the document takes ownership of it here.
    doc->AddObject(model3dtest::MakeCube());
    // Copies the shared pointer, so the object has a second owner beside the document.
    ModelObjectPtr kept = (*doc->GetObjectList())[0];
    doc.reset();
    // A count of 1 shows that the document gave up its share when it was destroyed.
    ASSERT_EQ(kept.use_count(), 1);
    EXPECT_EQ(kept->Polygons->size(), 6u); // still alive through the caller's pointer
}

TEST_F(ModelDocumentTest, DescriptionProperty) {
    TModelDocument doc;
    EXPECT_EQ(doc.PropertyCount(), 11);
    // Properties are numbered from 1, with Description as the last. 0 means that no property has
    // the name, and the lookup is case-sensitive.
    EXPECT_EQ(doc.FindProperty("Description"), 11);
    EXPECT_EQ(doc.FindProperty("description"), 0);
    EXPECT_EQ(doc.FindProperty("StorageSize"), OWL::TFileDocument::StorageSize);
    EXPECT_EQ(doc.PropertyFlags(11), OWL::pfGetText);
    EXPECT_STREQ(doc.PropertyName(11), "Description");
    // One past the last property: no flags and no name.
    EXPECT_EQ(doc.PropertyFlags(12), 0);
    EXPECT_EQ(doc.PropertyName(12), nullptr);
    char text[64] = "unchanged";
    // This document has no path and no objects, and the call reports a text of length 0.
    EXPECT_EQ(doc.GetProperty(11, text, sizeof text), 0);
}

// ---- Resources --------------------------------------------------------------------------------

TEST(ResourceBufferTest, ReadsEveryByteThenEnds) {
    win::ResourceModule module("test");
    // Two full buffers and 17 bytes more, so the reader has to refill at two boundaries and cope
    // with a short last piece.
    std::vector<BYTE> bytes(2 * ResourceBuffer::kBufferSize + 17);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The pattern repeats only after 256 bytes, so pieces in the wrong order are likely to
        // show. At i = 36 it gives 36·7 + 3 = 255, which as a signed char equals eof() and must
        // not end the reading early.
        bytes[i] = static_cast<BYTE>(i * 7 + 3);
    }
    // Type 10 is the number behind RT_RCDATA, under which the resource is looked up next.
    module.AddData(10, 30, bytes);
    HRSRC found = FindResource(module.Handle(), MAKEINTRESOURCE(30), RT_RCDATA);
    ASSERT_NE(found, nullptr);
    ResourceBuffer buffer(module.Handle(), found);
    std::istream in(&buffer);
    // The iterators read the buffer directly and skip no white space. The extra parentheses keep
    // the line from being parsed as a function declaration.
    std::vector<BYTE> read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, bytes);
    // Asking again after the end still gives the end.
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());

    EXPECT_EQ(FindResource(module.Handle(), MAKEINTRESOURCE(31), RT_RCDATA), nullptr);
    // A null resource handle acts as an empty stream.
    ResourceBuffer missing(module.Handle(), nullptr);
    std::istream none(&missing);
    EXPECT_EQ(none.get(), std::char_traits<char>::eof());
}

TEST_F(ModelDocumentTest, OpensAModelResource) {
    win::ResourceModule module("test");
    const std::string text = model3dtest::CubeText();
    // The size leaves out the string's terminating zero, so the resource holds exactly the bytes a
    // file would.
    module.AddData(10, 20, text.data(), text.size());
    TModelDocument doc;
    ASSERT_TRUE(doc.Open(module.Handle(), FindResource(module.Handle(), MAKEINTRESOURCE(20), RT_RCDATA)));
    ASSERT_EQ(doc.GetObjectCount(), 1);
    EXPECT_EQ(doc.GetObjectA(0)->Vertices->Count, 8);
    EXPECT_EQ(boxes_.Count(), 0u);
    // A missing resource reads nothing and reports the model error.
    EXPECT_FALSE(doc.Open(module.Handle(), nullptr));
    EXPECT_EQ(boxes_.Count(), 1u);
    // The failed open adds nothing and keeps the object read before it.
    EXPECT_EQ(doc.GetObjectCount(), 1);
}

} // namespace

// A view knows whether its document still holds it.

#include "platform/owl/DocView.h"

#include <gtest/gtest.h>

using namespace OWL;

namespace {

// The view's destructor copies HasDocument() into a bool that belongs to the caller, so the answer
// outlives the view and shows whether the document let go of it first.
class RecordingView : public TView {
public:
    RecordingView(TDocument& doc, bool& hadDocument) : TView(doc), HadDocument(hadDocument) {}
    ~RecordingView() override { HadDocument = HasDocument(); }
    const char* GetViewName() override { return "Recording View"; }
    bool& HadDocument;
};

TEST(ViewDocumentTest, AViewOfADeletedDocumentHasNoDocument) {
    bool hadDocument = true;
    auto* doc = new TDocument(nullptr);
    auto* view = new RecordingView(*doc, hadDocument);
    EXPECT_TRUE(view->HasDocument());
    delete doc; // deletes the view too
    EXPECT_FALSE(hadDocument);

    // hadDocument is false by now, so a true at the end can only come from the second view's
    // destructor.
    TDocument other(nullptr);
    auto* second = new RecordingView(other, hadDocument);
    delete second;
    EXPECT_TRUE(hadDocument);
}

} // namespace

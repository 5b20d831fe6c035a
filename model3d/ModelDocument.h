#pragma once

// TModelDocument: the document of every 3D picture. It owns a list of model
// objects, read from a file or a raw resource in the plain-text model
// format (ModelText.h) or handed over in code with AddObject by the
// documents derived from it.

#include "model3d/ModelObject.h"
#include "platform/owl/DocView.h"
#include "platform/win/Resources.h"
#include "shared/Export.h"

#include <memory>
#include <vector>

using ModelObjectPtr = std::shared_ptr<TModelObject>;
using ObjectList = std::vector<ModelObjectPtr>;

class CLY_EXPORT TModelDocument : public OWL::TFileDocument {
public:
    enum {
        PrevProperty = OWL::TFileDocument::NextProperty - 1,
        Description, // listed, but gives no value
        NextProperty,
    };

    explicit TModelDocument(OWL::TDocument* parent = nullptr);
    ~TModelDocument() override;

    // Appends the object; the document takes ownership.
    void AddObject(TModelObject* object);
    // Object n, opening the document first when it holds no object; null
    // when there is no object n.
    TModelObject* GetObjectA(int n);
    int GetObjectCount() const { return Objects ? static_cast<int>(Objects->size()) : 0; }
    ObjectList* GetObjectList() const { return Objects; }
    // Empties the object list.
    void FlushObjects();

    // True while the document holds at least one object.
    bool IsOpen() override;
    // Reads the model of the document's file (appending to the objects it
    // holds); true when there is no path. A file that cannot be read, or a
    // malformed model, shows the model error and gives false.
    bool Open(int mode, const char* path = nullptr) override;
    // Reads the model of a raw resource (see ResourceBuffer), the same way.
    bool Open(HINSTANCE module, HRSRC resource);
    // Closes the file; the objects stay.
    bool Close() override;
    bool CanClose() override;

    int PropertyCount() override { return NextProperty - 1; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;
    int GetProperty(int index, void* dest, int textLen = 0) override;

    // The model error box: "Error reading 3D model file." captioned
    // "3D Model Error", owned by the window that has the keyboard focus.
    static void ShowModelError();

protected:
    ObjectList* Objects;

private:
    // Reads the model from the stream; false (after the model error) when
    // the stream is not good afterwards.
    bool ReadModel(std::istream& in);
};

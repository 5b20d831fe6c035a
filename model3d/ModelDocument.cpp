/*
 * Holds a model as a list of shared objects and fills it by parsing text, from the document's path
 * or from a module resource. Both routes meet in ReadModel, which appends through AddObject and
 * reports a failure in a message box. Being open means having objects, so GetObjectA loads the
 * model on first access. Since Close leaves the list alone, FlushObjects has to come before
 * another Open if the old objects are not to stay in front of the new ones.
 */
#include "model3d/ModelDocument.h"

#include "model3d/ModelText.h"
#include "model3d/ResourceBuffer.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <cstring>
#include <fstream>
#include <istream>

namespace {
constexpr std::size_t kReservedObjects = 256;
const char* const kDescriptionName = "Description";
} // namespace

TModelDocument::TModelDocument(OWL::TDocument* parent)
    : OWL::TFileDocument(parent), Objects(new ObjectList) {
    Objects->reserve(kReservedObjects);
}

TModelDocument::~TModelDocument() { delete Objects; }

void TModelDocument::AddObject(TModelObject* object) {
    Objects->push_back(ModelObjectPtr(object));
}

TModelObject* TModelDocument::GetObjectA(int n) {
    if (!IsOpen()) {
        Open(0, nullptr);
    }
    // Checked after the load, which changes the count. The returned pointer is borrowed and stays
    // valid only while a ModelObjectPtr holds the object.
    if (n < 0 || n >= GetObjectCount()) {
        return nullptr;
    }
    return (*Objects)[static_cast<std::size_t>(n)].get();
}

void TModelDocument::FlushObjects() {
    if (Objects) {
        Objects->clear();
    }
}

bool TModelDocument::IsOpen() { return GetObjectCount() > 0; }

void TModelDocument::ShowModelError() {
    MessageBeep(MB_ICONHAND);
    MessageBox(GetFocus(), "Error reading 3D model file.", "3D Model Error", MB_ICONHAND | MB_OK);
}

bool TModelDocument::ReadModel(std::istream& in) {
    if (in.good()) {
        cly3d::ReadModelText(in, [this](TModelObject* object) { AddObject(object); });
    }
    // Stricter than testing for failure: reaching the end of the text also counts, so white space
    // must follow the last number. Objects added before the error stay in the list.
    if (!in.good()) {
        ShowModelError();
        return false;
    }
    return true;
}

bool TModelDocument::Open(int mode, const char* path) {
    OWL::TFileDocument::Open(mode, path);
    bool result = true;
    if (const char* docPath = GetDocPath()) {
        std::ifstream in(docPath, std::ios::in | std::ios::binary);
        if (!in.is_open()) {
            ShowModelError();
            return false;
        }
        result = ReadModel(in);
    }
    SetDirty(false);
    return result;
}

bool TModelDocument::Open(HINSTANCE module, HRSRC resource) {
    ResourceBuffer buffer(module, resource);
    std::istream in(&buffer);
    const bool result = ReadModel(in);
    SetDirty(false);
    return result;
}

bool TModelDocument::Close() {
    // If the base class refuses to close, the dirty flag keeps its value.
    if (!OWL::TFileDocument::Close()) {
        return false;
    }
    SetDirty(false);
    return true;
}

bool TModelDocument::CanClose() { return OWL::TDocument::CanClose(); }

int TModelDocument::FindProperty(const char* name) {
    if (name && std::strcmp(name, kDescriptionName) == 0) {
        return Description;
    }
    return OWL::TFileDocument::FindProperty(name);
}

int TModelDocument::PropertyFlags(int index) {
    // Indices up to PrevProperty belong to the base class; Description is the first one above
    // them.
    if (index <= PrevProperty) {
        return OWL::TFileDocument::PropertyFlags(index);
    }
    return index == Description ? OWL::pfGetText : 0;
}

const char* TModelDocument::PropertyName(int index) {
    if (index <= PrevProperty) {
        return OWL::TFileDocument::PropertyName(index);
    }
    return index == Description ? kDescriptionName : nullptr;
}

int TModelDocument::GetProperty(int index, void* dest, int textLen) {
    return OWL::TFileDocument::GetProperty(index, dest, textLen);
}

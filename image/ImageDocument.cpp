/*
 * Holds one owned picture with its texts and tracks whether they were changed. SetDocImage and a
 * successful Close or Commit clear the dirty flag; the two text setters raise it. GetImage opens
 * the picture on first use, and a new title is also passed to the views.
 */
#include "image/ImageDocument.h"

#include "platform/freeimage/PictureFile.h"

#include <utility>

TImageDocument::TImageDocument(OWL::TDocument* parent) : OWL::TFileDocument(parent) {}

TImageDocument::~TImageDocument() {
    delete Image;
}

void TImageDocument::SetDocImage(fipWinImage* image, std::string title, std::string description,
                                 int imageNumber) {
    // Handing in the picture already held must not delete it, so only a different one replaces it.
    if (image != Image) {
        delete Image;
        Image = image;
    }
    ImageTitle = std::move(title);
    Description = std::move(description);
    ImageNumber = imageNumber;
    SetDirty(false);
}

void TImageDocument::SetImageTitle(const char* title) {
    ImageTitle = title ? title : "";
    SetDirty(true);
    SetTitle(ImageTitle.c_str());
    NotifyViews(kTitleChanged, 0);
}

void TImageDocument::SetDescription(const char* description) {
    Description = description ? description : "";
    SetDirty(true);
}

fipWinImage* TImageDocument::GetImage() {
    // Open leaves a picture object behind even when loading fails, so a failed load is not tried
    // again here; the caller gets null.
    if (!Image) {
        Open(0, nullptr);
    }
    return Image && Image->isValid() ? Image : nullptr;
}

bool TImageDocument::Open(int, const char*) {
    if (!Image) {
        Image = new fipWinImage(FIT_BITMAP);
    }
    const char* path = GetDocPath();
    if (path && *path) {
        freeimage::LoadPictureFile(path, *Image);
        SetTitle(path);
    }
    return Image->isValid();
}

bool TImageDocument::Close() {
    if (!OWL::TFileDocument::Close()) {
        return false;
    }
    SetDirty(false);
    return true;
}

bool TImageDocument::Commit(bool force) {
    if (!OWL::TFileDocument::Commit(force)) {
        return false;
    }
    SetDirty(false);
    return true;
}

bool TImageDocument::Revert(bool clear) {
    return OWL::TFileDocument::Revert(clear);
}

bool TImageDocument::CanClose() {
    return OWL::TDocument::CanClose();
}

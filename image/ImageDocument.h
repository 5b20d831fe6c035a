#pragma once

// TImageDocument: a patient picture as a document: the picture (a
// fipWinImage), its title and description, and the database number under
// which it is stored (0 when it is not stored). The main program fills it
// with SetDocImage or lets it load its path at the first GetImage, and
// stores it in the database itself: nothing is written to a file.

#include "platform/freeimage/fipWinImage.h"
#include "platform/owl/DocView.h"
#include "shared/Export.h"

#include <string>

class CLY_EXPORT TImageDocument : public OWL::TFileDocument {
public:
    // Views hear this event when the picture's title changes.
    static constexpr int kTitleChanged = 110;

    explicit TImageDocument(OWL::TDocument* parent = nullptr);
    ~TImageDocument() override;

    // Takes the picture (deleting the one held before), its title,
    // description and database number; the document is then unchanged.
    void SetDocImage(fipWinImage* image, std::string title, std::string description,
                     int imageNumber);
    void SetImageTitle(const char* title);
    void SetDescription(const char* description);
    const std::string& GetImageTitle() const { return ImageTitle; }
    const std::string& GetDescription() const { return Description; }
    int GetImageNumber() const { return ImageNumber; }
    // The picture, opened first when there is none yet; null when it is not valid.
    fipWinImage* GetImage();

    // Makes an empty picture when there is none and loads the document's
    // path into it, when it has one. True when the picture is valid.
    bool Open(int mode, const char* path = nullptr) override;
    bool Close() override;
    bool Commit(bool force = false) override;
    bool Revert(bool clear = false) override;
    bool CanClose() override;
    int PropertyCount() override { return 10; }

protected:
    fipWinImage* Image = nullptr;
    std::string ImageTitle;
    std::string Description;
    int ImageNumber = 0;
};

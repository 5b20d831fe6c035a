#pragma once

// The patient picture forms:
// - TPatientImageForm "Patient Images": one patient's stored images by
//   title with a preview; adds an image file, deletes an image and can
//   choose the selected image as the patient picture;
// - TImageSelectForm "Select an image file" (or the caption given): an
//   image file, a title and a description;
// - TLoadPatientImageForm "Open Patient Image": the current patient's
//   images, of which the user chooses one or several to open.
//
// The list forms reach the database through a connection of their own,
// with the login data their caller passes. As the other database forms,
// they keep their state and handlers in the object and are shown through
// ShowModal (answered by the form driver in tests).

#include "app/patients/DatabaseForms.h"
#include "app/patients/DatabaseLogin.h"
#include "platform/ibo/IB_Connection.h"
#include "platform/ibo/IB_Query.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

class fipWinImage;
class QDialog;

namespace calyra {

// Decodes the image file at `path`, a stored IMAGEDATA (gzip data when
// `compressed`; inflated in place, at most 256 MiB). An empty image when
// the bytes are no picture the image library reads.
std::unique_ptr<fipWinImage> DecodeImageFile(const std::string& path, bool compressed);

// The picture as a 32-bit Qt image; a null image when it is not valid.
QImage PictureToQImage(const fipWinImage& picture);
// The picture drawn from the top-left corner of a `width` x `height` box,
// scaled to fit with its proportions kept; an invalid picture leaves the
// box empty (white).
QImage FitPictureInBox(const fipWinImage* picture, int width, int height);

// What the two list forms share: the connection, the list query of one
// patient's images (titles, in title order) and the preview.
class TImageListForm : public TDatabaseForm {
public:
    ~TImageListForm() override;

    // Login data into the connection; the patient's images when the
    // patient number is at least 1 (otherwise the list stays closed).
    void ImageDBConnectionBeforeConnect();
    // Previews the current row: reads its IMAGEDATA into a temporary file
    // ("IMG" prefix), inflates it when compressed and loads it; an empty
    // preview when it cannot be decoded.
    void ImageListCellGainFocus();
    // The preview box's picture.
    QImage ImageBoxPicture() const;
    // IMAGEDESC of the current row.
    std::string CurrentDescription() const;

    TDatabaseLogin Login;
    int PatientNumber = 0;
    // IMAGENUM of the image last previewed, in decimal.
    std::string CurrentImageNumber;
    std::unique_ptr<fipWinImage> Picture;
    int ImageBoxWidth = 256;
    int ImageBoxHeight = 256;

    IBO::TIB_Connection ImageDBConnection;
    IBO::TIB_Query ImageQuery;

protected:
    TImageListForm(std::string caption, int width, int height, const TDatabaseLogin& login,
                   int patientNumber);
    // Connects and opens the list; IBPP::Exception when the database fails.
    void Connect();
    // Closes the list and disconnects.
    void DisconnectList();
    // The list and preview widgets of the dialog, kept in step with the query.
    void AddListAndPreview(QDialog& dialog, int listLeft, int listTop, int listWidth,
                           int listHeight, int boxLeft, int boxTop, bool multiSelect,
                           bool descriptionAbove);
};

class TPatientImageForm : public TImageListForm {
public:
    TPatientImageForm(int patientNumber, std::string patientName, const TDatabaseLogin& login);

    // Asks for a file, title and description (TImageSelectForm) and stores
    // the file, uncompressed, as a new image of the patient; a file the
    // image library cannot read is refused with "Unsupported image format."
    void AddClick();
    // Deletes the current image (no question); nothing on an empty list.
    void DeleteClick();
    // With the box ticked, ChosenImage = CurrentImageNumber; disconnects.
    void OKClick();
    void CancelClick();
    void ImageListEnter() { ImageListCellGainFocus(); }

    static const char* const FileFilter;

    std::string PatientNameText;
    bool DefaultCheckBox = false;
    // The image chosen as patient picture; 0 when none.
    int ChosenImage = 0;

    std::unique_ptr<QDialog> CreateDialog();

protected:
    int RunDialog() override;
};

class TImageSelectForm : public TDatabaseForm {
public:
    // Without `showFile` only a title and a description are asked for.
    TImageSelectForm(const std::string& caption, const std::string& prompt, std::string fileFilter,
                     std::string initialFolder, bool showFile);

    // Copies the boxes into the results; false (the title box focused)
    // while the title is empty.
    bool OKButtonClick();

    std::string Prompt;
    std::string FileFilter;
    std::string InitialFolder;
    bool ShowFile = true;
    // The boxes.
    std::string EditPath;
    std::string EditTitle;
    std::string EditDescription;
    bool TitleFocused = false;
    // The results.
    std::string ImagePath;
    std::string ImageTitle;
    std::string ImageDescription;

    std::unique_ptr<QDialog> CreateDialog();

protected:
    int RunDialog() override;
};

class TLoadPatientImageForm : public TImageListForm {
public:
    TLoadPatientImageForm(int patientNumber, const TDatabaseLogin& login);

    // The marked rows' IMAGENUM values (or the current row's when none is
    // marked) go into ChosenImages; disconnects.
    void OKButtonClick();
    void ImageListCellDblClick() { OKButtonClick(); }
    void CancelClick();

    std::vector<std::string> ChosenImages;

    std::unique_ptr<QDialog> CreateDialog();

protected:
    int RunDialog() override;
};

} // namespace calyra

// The "Patient Images..." command: the current patient's stored images,
// chosen in the open-image form, open as image documents with their views.

#include "app/shell/CALYRAApp.h"

#include "app/patients/PatientImageForms.h"
#include "app/shell/ClyDocManager.h"
#include "database/FirebirdDatabase.h"
#include "image/ImageDocument.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

#include <cstdlib>
#include <memory>
#include <string>

void CALYRAApp::OpenPatientImages() {
    // The images are read through the application's database object.
    if (!Database) {
        return;
    }
    calyra::TDatabaseLogin login;
    login.Server = DatabaseServer;
    login.DatabasePath = DatabasePath;
    login.UserName = DatabaseUser;
    login.Password = DatabasePassword;
    login.RemoteDatabase = DatabaseType != 0;

    const auto MainWindowHandle = [this] {
        return GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    };
    std::unique_ptr<calyra::TLoadPatientImageForm> form;
    try {
        form = std::make_unique<calyra::TLoadPatientImageForm>(CurrentPatient.PatNum, login);
    } catch (const IBPP::Exception&) {
        MessageBeep(MB_ICONHAND);
        MessageBox(MainWindowHandle(), "Could not connect to database.", "Database Error",
                   MB_OK | MB_ICONSTOP);
        return;
    }
    if (form->ShowModal() != IDOK) {
        return;
    }
    TClyDocManager* manager = GetClyDocManager();
    for (const std::string& number : form->ChosenImages) {
        std::string title;
        std::string description;
        std::unique_ptr<fipWinImage> image(
            Database->OpenPatientImage(number.c_str(), title, description));
        // The database has shown its own message.
        if (!image) {
            continue;
        }
        // Stored bytes that are no picture open no empty window.
        if (!image->isValid()) {
            MessageBox(MainWindowHandle(), "Unsupported image format.", "Error opening image",
                       MB_OK | MB_ICONWARNING);
            continue;
        }
        OWL::TDocTemplate* tpl = manager ? manager->MatchTemplate("IMAGE") : nullptr;
        if (!tpl) {
            continue;
        }
        auto* doc = new TImageDocument(nullptr);
        doc->SetDocImage(image.release(), title, description, std::atoi(number.c_str()));
        doc->SetTemplate(tpl);
        manager->CreateView(*doc, tpl);
    }
}

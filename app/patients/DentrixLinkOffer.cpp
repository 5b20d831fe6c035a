// The offer to set up the practice software's link, made at start-up. The
// set-up itself runs only when the user answers Yes, and asks for no rights
// beyond the user's own.

#include "app/patients/DentrixLink.h"
#include "app/shell/CALYRAApp.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

void CALYRAApp::OfferPracticeSoftwareLink() {
    if (!calyra::DentrixLinkWanted()) {
        return;
    }
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    if (::MessageBox(owner,
                     "The practice-management software can look up patients in Calyra once its link is set "
                     "up.\nSet up the link now?",
                     "Dentrix Link", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    if (calyra::InstallDentrixLink() == calyra::TDentrixLinkResult::Failed) {
        ::MessageBeep(MB_ICONINFORMATION);
        ::MessageBox(owner, "The link's settings could not be written.", "Can't start Dentrix Link Installer.",
                     MB_OK | MB_ICONINFORMATION);
    }
}

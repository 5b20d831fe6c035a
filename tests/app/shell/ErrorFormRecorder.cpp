/*
 * Puts a driver in place of the installed form driver, reads each extended error form before
 * clicking its OK button, and hands other forms to the driver found before, which the destructor
 * puts back.
 */
#include "tests/app/shell/ErrorFormRecorder.h"

#include "app/shell/ExtendedErrorForm.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace shelltest {

ErrorFormRecorder::ErrorFormRecorder()
    : previous_(SetShellFormDriver([this](TShellForm& form) {
          auto* error = dynamic_cast<TExtendedErrorForm*>(&form);
          if (!error) {
              if (previous_)
                  previous_(form);
              return;
          }
          Shown shown;
          shown.caption = form.GetCaption();
          shown.message = error->Message->text().toStdString();
          if (error->ExtendedButton->isVisibleTo(form.GetDialog()))
              shown.details = error->Details;
          shown.helpFile = error->HelpFile;
          if (error->HelpButton->isVisibleTo(form.GetDialog()))
              shown.helpContext = error->HelpContext;
          forms_.push_back(shown);
          error->OKButton->click();
      })) {}

ErrorFormRecorder::~ErrorFormRecorder() {
    // Recorders have to end in the reverse order of their creation, as each one puts back the
    // driver it found.
    SetShellFormDriver(previous_);
}

} // namespace shelltest

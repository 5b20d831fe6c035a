/*
 * Installs a form driver for the object's lifetime: SetShellFormDriver returns the earlier driver,
 * which the lambda calls for other forms and the destructor puts back.
 */
#include "tests/app/shell/TextFormAnswer.h"

#include "app/shell/PromptForms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace shelltest {

TextFormAnswer::TextFormAnswer(std::optional<std::string> answer)
    : answer_(std::move(answer)), previous_(SetShellFormDriver([this](TShellForm& form) {
          auto* question = dynamic_cast<TTextForm*>(&form);
          if (!question) {
              if (previous_)
                  previous_(form);
              return;
          }
          asked_.push_back({form.GetCaption(), question->Prompt->text().toStdString()});
          if (!answer_) {
              question->Button1->click();
              return;
          }
          question->Edit->setText(QString::fromStdString(*answer_));
          question->OKButton->click();
      })) {}

TextFormAnswer::~TextFormAnswer() {
    // Nested objects must end in reverse order, since each puts back the driver it found at its
    // start.
    SetShellFormDriver(previous_);
}

} // namespace shelltest

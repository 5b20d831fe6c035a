#pragma once

// The patient questionnaire of a report request and its detail forms.
//
// TQuestionnaire ("TMJ Health Questionnaire") walks the user through seven
// topics; each positive answer puts one sentence into its answer slot, and
// Done joins the slots into the narrative that goes with the request.
// Some answers ask for details in a small form first: TJointNoiseForm,
// TPainForm, TStartEndForm, TTreatmentForm and the shell's TInputForm.
//
// A detail form empties its result every time it is shown, and closing it
// with the close box (no Done) leaves the result empty, so an answer never
// carries text from an earlier showing (which may have been for another
// patient).

#include "app/shell/PromptForms.h"
#include "app/shell/ShellForm.h"

#include <array>
#include <map>
#include <memory>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace calyra::reports {

class TJointNoiseForm : public TShellForm {
public:
    explicit TJointNoiseForm(HWND parent = nullptr);

    // The sound of a radio-group index: 1 "clicking", 2 "popping",
    // 3 "crackling", any other empty.
    static std::string SoundName(int index);

    void FormShow();
    void GroupClick(bool left, int index);
    void DoneClick();

    QButtonGroup* LeftGroup;
    QButtonGroup* RightGroup;
    QLineEdit* LeftStartEdit;
    QLineEdit* LeftDurationEdit;
    QLineEdit* RightStartEdit;
    QLineEdit* RightDurationEdit;
    QPushButton* Done;
    std::string Result;
};

class TPainForm : public TShellForm {
public:
    explicit TPainForm(HWND parent = nullptr);

    void FormShow();
    void Button1Click();

    QLineEdit* LeftStartEdit;
    QLineEdit* LeftDurationEdit;
    QLineEdit* RightStartEdit;
    QLineEdit* RightDurationEdit;
    QPushButton* Button1;
    std::string LeftResult;
    std::string RightResult;
};

class TStartEndForm : public TShellForm {
public:
    explicit TStartEndForm(HWND parent = nullptr);

    void FormShow();
    void Button1Click();

    QLineEdit* StartEdit;
    QLineEdit* DurationEdit;
    QPushButton* Button1;
    std::string Result;
};

class TTreatmentForm : public TShellForm {
public:
    explicit TTreatmentForm(HWND parent = nullptr);

    void FormShow();
    void Button1Click();

    std::array<QCheckBox*, 8> CheckBoxes{}; // CheckBox1 .. CheckBox8 ("Other")
    QLineEdit* Edit1;
    QPushButton* Button1;
    std::string Result;
};

// The detail forms one questionnaire uses.
struct TQuestionnaireDetails {
    explicit TQuestionnaireDetails(HWND parent = nullptr);
    TJointNoiseForm JointNoise;
    TPainForm Pain;
    TStartEndForm StartEnd;
    TTreatmentForm Treatment;
    TInputForm Input;
};

class TQuestionnaire : public TShellForm {
public:
    static constexpr int kSlots = 32;
    static constexpr int kMedicationSlot = 9;

    explicit TQuestionnaire(HWND parent = nullptr);
    ~TQuestionnaire() override;

    void FormShow();
    // Runs the next step of the question sequence.
    void NextStep();
    void DoneButtonClick();

    const std::string& Narrative() const { return NarrativeText; }
    const std::string& Answer(int slot) const { return Answers[static_cast<size_t>(slot)]; }
    int CurrentStep() const { return Step; }
    TQuestionnaireDetails& Details() { return *DetailForms; }

    // A control by its component name ("RadioButton1", "HeadacheYes",
    // "LeftEarNoise", "OrthoCheckBox", ...); null when there is none.
    QAbstractButton* Control(const std::string& name) const;

    QLabel* Prompt;
    QTabWidget* PageControl1;
    QPushButton* ContinueButton;
    QPushButton* DoneButton;
    QPlainTextEdit* HeadMedEdit;
    QCheckBox* OrthoCheckBox;

private:
    struct TQuestion;
    void BuildPages();
    QGroupBox* AddYesNo(QWidget* page, int& y, const TQuestion& question);
    void AnswerYes(const TQuestion& question);
    void SetPagesLocked(bool locked);

    std::unique_ptr<TQuestionnaireDetails> DetailForms;
    std::array<std::string, kSlots> Answers;
    std::string NarrativeText;
    int Step = 0;
    std::map<std::string, QAbstractButton*> Controls;
    std::array<QWidget*, 7> Pages{};
};

} // namespace calyra::reports

/*
 * Leads the user through a health questionnaire and builds a narrative text from the answers.
 * Seven yes/no message boxes decide which tab pages are shown; a click on a page writes a finished
 * sentence into its question's slot in Answers, and Done joins the slots into NarrativeText. Some
 * answers first run a modal detail form, whose show handler clears it and whose Done handler puts
 * its text in a result member. The pages come from the kQuestions table, which ties each question
 * to a page, a slot and a kind.
 */
#include "app/reports/Questionnaire.h"

#include "app/shell/ShowWatcher.h"
#include "platform/win/MessageBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace calyra::reports {

namespace {

// `format` with its one "%s" replaced by `text`.
std::string Fill(const char* format, const std::string& text) {
    // Replaces the first "%s" by plain string search, so percent signs in the typed text have no
    // effect. A format without "%s" comes back unchanged.
    std::string out = format;
    const size_t at = out.find("%s");
    if (at != std::string::npos) {
        out.replace(at, 2, text);
    }
    return out;
}

// The parent widget owns the edit, as Qt deletes children with their parent; the pointers kept in
// the forms must not be deleted.
QLineEdit* AddEdit(QWidget* parent, int x, int y, int w) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(x, y, w, 21);
    return edit;
}

QLabel* AddText(QWidget* parent, const char* text, int x, int y, int w) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(x, y, w, 16);
    return label;
}

// Forms are built once and may be shown again, so their clearing belongs in the handler passed
// here and not in the constructors. The handlers capture the form's address, so a form must stay
// where it was built.
void Watch(TShellForm& form, std::function<void()> onShow) {
    form.GetDialog()->installEventFilter(new ShowWatcher(form.GetDialog(), std::move(onShow)));
}

} // namespace

// ---- TJointNoiseForm ---------------------------------------------------------

TJointNoiseForm::TJointNoiseForm(HWND parent) : TShellForm(parent, 487, 262, "Joint Noise", true) {
    const char* items[] = {"None", "Clicking", "Popping", "Crackling"};
    // Builds one side of the form; the pointer parameters are references so that the same code
    // fills the left or the right members.
    auto side = [&](bool left, int x, QButtonGroup*& group, QLineEdit*& start, QLineEdit*& duration) {
        auto* box = new QGroupBox(left ? QStringLiteral("Left Side") : QStringLiteral("Right Side"), GetDialog());
        box->setGeometry(x, 8, 228, 206);
        auto* radio = new QGroupBox(QStringLiteral("Describe sounds"), box);
        radio->setGeometry(8, 18, 212, 88);
        group = new QButtonGroup(box);
        for (int i = 0; i < 4; ++i) {
            auto* button = new QRadioButton(QString::fromLatin1(items[i]), radio);
            // Two columns by two rows: button 3 lands at x = 10 + 84 = 94 and y = 22 + 28 = 50.
            button->setGeometry(10 + (i % 2) * 84, 22 + (i / 2) * 28, 80, 20);
            // The button's id is its index in the items above. GroupClick and SoundName rely on
            // this, with 0 meaning "None".
            group->addButton(button, i);
        }
        QObject::connect(group, &QButtonGroup::idClicked, [this, left](int id) { GroupClick(left, id); });
        AddText(box, "When did you first notice the sounds?", 8, 112, 215);
        start = AddEdit(box, 8, 130, 212);
        AddText(box, "How long did they persist?", 8, 156, 215);
        duration = AddEdit(box, 8, 174, 212);
        start->setEnabled(false);
        duration->setEnabled(false);
    };
    side(true, 8, LeftGroup, LeftStartEdit, LeftDurationEdit);
    side(false, 251, RightGroup, RightStartEdit, RightDurationEdit);
    Done = AddButton("Done", 206, 226, 75, 25, mrOk, true, [this] { DoneClick(); });
    Watch(*this, [this] { FormShow(); });
}

// Words for use inside a sentence, by button id. 0 for "None" and -1 for no checked button give an
// empty string.
std::string TJointNoiseForm::SoundName(int index) {
    switch (index) {
    case 1: return "clicking";
    case 2: return "popping";
    case 3: return "crackling";
    default: return std::string();
    }
}

void TJointNoiseForm::FormShow() {
    // Clearing here means that a form closed without Done leaves an empty Result instead of the
    // text of its last use.
    Result.clear();
    for (QButtonGroup* group : {LeftGroup, RightGroup}) {
        // A group without a checked button needs exclusivity off to clear.
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons()) {
            button->setChecked(false);
        }
        group->setExclusive(true);
    }
    for (QLineEdit* edit : {LeftStartEdit, LeftDurationEdit, RightStartEdit, RightDurationEdit}) {
        edit->clear();
        // Unchecking the buttons in code emits no idClicked, so GroupClick does not run and the
        // fields must be disabled here.
        edit->setEnabled(false);
    }
}

// Going back to "None" disables the side's fields but keeps what was typed in them; DoneClick
// leaves such a side out.
void TJointNoiseForm::GroupClick(bool left, int index) {
    (left ? LeftStartEdit : RightStartEdit)->setEnabled(index >= 1);
    (left ? LeftDurationEdit : RightDurationEdit)->setEnabled(index >= 1);
}

void TJointNoiseForm::DoneClick() {
    Result.clear();
    auto side = [this](QButtonGroup* group, const char* lead, QLineEdit* start, QLineEdit* duration) {
        const int index = group->checkedId();
        if (index > 0) {
            // Each side with a sound becomes one line. Popping on the left, with "in May" and "a
            // week", gives "Left sounds described as popping, beginning in May and persisting a
            // week."
            Result += Fill(lead, SoundName(index));
            std::string tail = Fill("beginning %s and persisting ", FromQt(start->text()));
            Result += tail + FromQt(duration->text()) + ".\n";
        }
    };
    side(LeftGroup, "Left sounds described as %s, ", LeftStartEdit, LeftDurationEdit);
    side(RightGroup, "Right sounds described as %s, ", RightStartEdit, RightDurationEdit);
}

// ---- TPainForm -----------------------------------------------------------------

TPainForm::TPainForm(HWND parent) : TShellForm(parent, 417, 170, std::string(), true) {
    auto side = [&](const char* title, int x, QLineEdit*& start, QLineEdit*& duration) {
        auto* box = new QGroupBox(QString::fromLatin1(title), GetDialog());
        box->setGeometry(x, 8, 193, 114);
        AddText(box, "When did it begin to hurt?", 8, 20, 180);
        start = AddEdit(box, 8, 38, 177);
        AddText(box, "How long did the pain persist?", 8, 64, 180);
        duration = AddEdit(box, 8, 82, 177);
    };
    side("Left Side", 8, LeftStartEdit, LeftDurationEdit);
    side("Right Side", 216, RightStartEdit, RightDurationEdit);
    Button1 = AddButton("Done", 171, 134, 75, 25, mrOk, true, [this] { Button1Click(); });
    Watch(*this, [this] { FormShow(); });
}

void TPainForm::FormShow() {
    // Both results start empty, so that AnswerYes adds no line for either joint when the form is
    // closed without Done.
    LeftResult.clear();
    RightResult.clear();
    for (QLineEdit* edit : {LeftStartEdit, LeftDurationEdit, RightStartEdit, RightDurationEdit}) {
        edit->clear();
    }
}

void TPainForm::Button1Click() {
    auto side = [](QLineEdit* start, QLineEdit* duration) {
        const std::string begin = FromQt(start->text());
        // Without a beginning the side counts as not painful and yields nothing, even if a
        // duration was typed.
        if (begin.empty()) {
            return std::string();
        }
        const std::string persist = FromQt(duration->text());
        // "last June" alone gives "pain beginning last June."; with "two weeks" it gives "pain
        // beginning last June, persisting two weeks." AnswerYes puts "Left joint" or "Right joint"
        // in front.
        return Fill("pain beginning %s", begin) + (persist.empty() ? ".\n" : Fill(", persisting %s.\n", persist));
    };
    LeftResult = side(LeftStartEdit, LeftDurationEdit);
    RightResult = side(RightStartEdit, RightDurationEdit);
}

// ---- TStartEndForm -------------------------------------------------------------

TStartEndForm::TStartEndForm(HWND parent) : TShellForm(parent, 289, 150, std::string(), true) {
    // The form has no caption of its own because several questions share it; the caller sets one
    // before each ShowModal.
    AddText(GetDialog(), "When did this first happen?", 16, 12, 257);
    StartEdit = AddEdit(GetDialog(), 16, 30, 257);
    AddText(GetDialog(), "How long did this persist?", 16, 60, 257);
    DurationEdit = AddEdit(GetDialog(), 16, 78, 257);
    Button1 = AddButton("Done", 107, 114, 75, 25, mrOk, true, [this] { Button1Click(); });
    Watch(*this, [this] { FormShow(); });
}

void TStartEndForm::FormShow() {
    Result.clear();
    StartEdit->clear();
    DurationEdit->clear();
}

// Builds the end of a sentence that the caller puts into its own format: "March" and "two days"
// give "starting March, persisting two days." The period and the line break are part of Result,
// which is why the formats using it have neither.
void TStartEndForm::Button1Click() {
    Result.clear();
    const std::string start = FromQt(StartEdit->text());
    const std::string duration = FromQt(DurationEdit->text());
    if (!start.empty()) {
        Result += Fill("starting %s", start);
    }
    Result += duration.empty() ? std::string(".\n") : Fill(", persisting %s.\n", duration);
}

// ---- TTreatmentForm ------------------------------------------------------------

TTreatmentForm::TTreatmentForm(HWND parent) : TShellForm(parent, 313, 290, "Previous Treatments", true) {
    // These captions are also output: Button1Click copies the text of each ticked box into the
    // narrative. Each entry of CheckBoxes needs a caption here, and "Other" must stay at index 7,
    // which the edit field and Button1Click use by number.
    const char* captions[] = {"Medication",          "Dentist ground teeth",       "Nite guard",
                              "Splint therapy",      "Chiropractic treatment",     "Joint or muscle injections",
                              "Jaw joint surgery",   "Other"};
    auto* box = new QGroupBox(QStringLiteral("Check all that apply"), GetDialog());
    box->setGeometry(8, 8, 297, 236);
    for (size_t i = 0; i < CheckBoxes.size(); ++i) {
        CheckBoxes[i] = new QCheckBox(QString::fromLatin1(captions[i]), box);
        CheckBoxes[i]->setGeometry(12, 22 + static_cast<int>(i) * 26, 180, 20);
    }
    // Placed on the row of box 7, at y = 22 + 7 * 26 = 204, next to its caption.
    Edit1 = AddEdit(box, 80, 22 + 7 * 26, 205);
    Edit1->hide();
    QObject::connect(CheckBoxes[7], &QCheckBox::clicked, [this](bool on) {
        if (on) {
            Edit1->show();
        }
    });
    Button1 = AddButton("Done", 119, 254, 75, 25, mrOk, true, [this] { Button1Click(); });
    Watch(*this, [this] { FormShow(); });
}

void TTreatmentForm::FormShow() {
    Result.clear();
    for (QCheckBox* box : CheckBoxes) {
        // setChecked emits no clicked signal, so this does not run the handler of the "Other" box.
        box->setChecked(false);
    }
    Edit1->clear();
}

void TTreatmentForm::Button1Click() {
    std::string items;
    for (size_t i = 0; i < CheckBoxes.size(); ++i) {
        if (!CheckBoxes[i]->isChecked()) {
            continue;
        }
        std::string item = FromQt(CheckBoxes[i]->text());
        // Typed text replaces the word "Other", but only while its box is ticked; with an empty
        // field the caption itself is listed. Ticking "Medication" and "Other" with "Massage"
        // gives "Previous treatments: Medication, Massage."
        if (i == 7 && !Edit1->text().isEmpty()) {
            item = FromQt(Edit1->text());
        }
        items += (items.empty() ? "" : ", ") + item;
    }
    Result = "Previous treatments: " + items + ".\n";
}

// One set of detail forms serves the whole questionnaire. StartEnd is used for both locked-jaw
// questions and both ears, and Input for both injury questions, so no form may carry state from
// one question to the next.
TQuestionnaireDetails::TQuestionnaireDetails(HWND parent)
    : JointNoise(parent), Pain(parent), StartEnd(parent), Treatment(parent), Input(parent) {}

// ---- TQuestionnaire ------------------------------------------------------------

namespace {

// Decides which controls BuildPages makes and how a click becomes an answer. Medication, EyeBoxes
// and EarBoxes do not go through AnswerYes: the first is read when Done is clicked, the others
// have handlers of their own in BuildPages.
enum class TKind { Text, Headache, JointNoise, Pain, StartEnd, Input, Treatment, Ortho, Medication, EyeBoxes, EarBoxes };

// A page's index links its tab, its name, its opening question and the page column of kQuestions,
// so a change of the pages must be made in all of them.
constexpr int kPageCount = 7;
const char* const kPageNames[kPageCount] = {"Jaw", "Pain", "Eating", "Eyes/Ears", "Sleep", "Injury", "Treatment"};

// The seven opening questions and their message-box captions.
const char* const kStepQuestions[kPageCount] = {
    "Do you have any symptoms related to your jaw?",
    "Do you have any headache or muscle pain?",
    "Do you have any symptoms related to chewing or digestion?",
    "Do you have any symptoms related to your eyes or ears?",
    "Do you have any symptoms related to sleeping?",
    "Have you had an injury to your head or neck?",
    "Have you had dental or jaw treatment?",
};

} // namespace

// Has the same fields as Row in the same order, and BuildPages fills it by position; a field added
// to one must be added to the other and to that initializer. Its pointers refer to string
// literals, so copies held by the click handlers stay valid.
struct TQuestionnaire::TQuestion {
    int page;
    int slot;
    const char* caption;
    const char* yesName;
    const char* noName;
    TKind kind;
    const char* text;          // the slot's text, or the format of a detail answer
    const char* detailCaption; // the caption of the detail form
};

namespace {

using TQ = TKind;

} // namespace

namespace {

// Row order sets the position of a box on its page; the slot sets the place of its answer in the
// narrative. The eye and ear questions take two slots each, left then right: 15 and 16, 18 and 19.
// Texts end with a line break since the slots are joined without a separator. StartEnd and Input
// need a "%s" in theirs. The names become keys in Controls and must be unique.
const struct Row {
    int page, slot;
    const char *caption, *yesName, *noName;
    TKind kind;
    const char *text, *detailCaption;
} kQuestions[] = {
    {0, 0, "Do you feel or hear noise in either jaw joint?", "RadioButton1", "RadioButton2", TQ::JointNoise, "", nullptr},
    {0, 1, "Have you had pain in either joint?", "RadioButton4", "RadioButton3", TQ::Pain, "", "Which joints have been painful?"},
    {0, 2, "Has your jaw ever locked open?", "RadioButton6", "RadioButton5", TQ::StartEnd, "Jaw locked open %s", "Jaw locked open"},
    {0, 3, "Has your jaw ever locked closed?", "RadioButton56", "RadioButton55", TQ::StartEnd, "Jaw locked closed %s", "Jaw locked closed"},
    {0, 4, "Do you have difficulty opening wide or yawning?", "RadioButton8", "RadioButton7", TQ::Text, "Difficulty opening wide or yawning reported.\n", nullptr},
    {0, 5, "Does your jaw ache when opening wide?", "RadioButton10", "RadioButton9", TQ::Text, "Jaw ache when opening wide reported.\n", nullptr},
    {0, 6, "Does your jaw have an obvious asymmetry?", "RadioButton14", "RadioButton12", TQ::Text, "An obvious jaw asymmetry reported.\n", nullptr},
    {1, 7, "Do you get headaches?", "HeadacheYes", "RadioButton11", TQ::Headache, "Headaches reported.\n", nullptr},
    {1, 8, "Do you get migraine headaches?", "MigraineYes", "RadioButton13", TQ::Headache, "Migraine headaches reported.\n", nullptr},
    {1, 9, "List any headache medications you take and how often:", nullptr, nullptr, TQ::Medication, "", nullptr},
    {1, 10, "Do you frequently have stiff or aching neck muscles?", "RadioButton16", "RadioButton15", TQ::Text, "Stiff or aching neck muscles reported.\n", nullptr},
    {1, 11, "Have you had chronic shoulder or back pain?", "RadioButton18", "RadioButton17", TQ::Text, "Chronic shoulder or back pain reported.\n", nullptr},
    {2, 12, "Does your jaw feel tired after eating?", "RadioButton20", "RadioButton19", TQ::Text, "Jaw fatigue after eating reported.\n", nullptr},
    {2, 13, "Do you avoid certain foods because of jaw pain or tiredness?", "RadioButton22", "RadioButton21", TQ::Text, "Foods avoidance because of jaw pain or tiredness reported.\n", nullptr},
    {2, 14, "Do you suffer from IBS (Irritable Bowel Syndrome)?", "RadioButton24", "RadioButton23", TQ::Text, "Irritable Bowel Syndrome reported.\n", nullptr},
    {3, 15, "Do you experience pain in, around or behind either eye?", "LeftEyePainCheckBox", "RightEyePainCheckBox", TQ::EyeBoxes, "", nullptr},
    {3, 17, "Does your nose feel stuffed up when you don't have a cold?", "RadioButton50", "RadioButton49", TQ::Text, "Nasal congestion reported.\n", nullptr},
    {3, 18, "Do you hear ringing, buzzing, or hissing sounds in either ear?", "LeftEarNoise", "RightEarNoise", TQ::EarBoxes, "", nullptr},
    {3, 20, "Do you suffer from hearing loss?", "RadioButton54", "RadioButton53", TQ::Text, "Hearing loss reported.\n", nullptr},
    {4, 21, "Do you frequently have trouble sleeping soundly?", "RadioButton26", "RadioButton25", TQ::Text, "Difficulty sleeping soundly reported.\n", nullptr},
    {4, 22, "Are your jaws tired when you awaken?", "RadioButton28", "RadioButton27", TQ::Text, "Jaws are tired upon awakening.\n", nullptr},
    {4, 23, "Are your teeth sore when you awaken?", "RadioButton30", "RadioButton29", TQ::Text, "Teeth are sore upon awakening.\n", nullptr},
    {4, 24, "Have you been diagnosed with sleep apnea?", "RadioButton32", "RadioButton31", TQ::Text, "A diagnosis of sleep apnea reported.\n", nullptr},
    {5, 25, "Have you ever had a severe blow to the head or jaw?", "RadioButton34", "RadioButton33", TQ::Input, "A blow to the head or jaw occurred %s.\n", "When did this happen?"},
    {5, 26, "Have you ever had a whiplash neck injury?", "RadioButton36", "RadioButton35", TQ::Input, "A whiplash injury occurred %s.\n", "When did this happen?"},
    {6, 27, "Have your wisdom teeth been extracted?", "RadioButton38", "RadioButton37", TQ::Text, "Wisdom teeth extraction reported.\n", nullptr},
    {6, 28, "Do you wear dentures or partials?", "RadioButton40", "RadioButton39", TQ::Text, "Dentures or partials reported.\n", nullptr},
    {6, 29, "Have you had orthodontic treatment?", "OrthoYes", "RadioButton41", TQ::Ortho, "Orthodontic treatment reported.\n", nullptr},
    {6, 30, "Have you had treatment that changed your bite?", "RadioButton44", "RadioButton43", TQ::Text, "Treatment that changed bite reported.\n", nullptr},
    {6, 31, "Have you been treated for jaw pain or jaw joint dysfunction?", "RadioButton46", "RadioButton45", TQ::Treatment, "", nullptr},
};

} // namespace

TQuestionnaire::TQuestionnaire(HWND parent)
    : TShellForm(parent, 382, 558, "TMJ Health Questionnaire", true),
      DetailForms(std::make_unique<TQuestionnaireDetails>(parent)) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    GetDialog()->setFont(font);
    Prompt = AddLabel(8, 8, 366, 30, true);
    // Must exist before BuildPages, which adds the tabs to it, and before SetPagesLocked, which
    // changes its tab bar.
    PageControl1 = new QTabWidget(GetDialog());
    PageControl1->setGeometry(8, 42, 366, 470);
    BuildPages();
    ContinueButton = AddButton("Next", 153, 522, 75, 25, mrNone, true, [this] { NextStep(); });
    // Shares its rectangle with the Next button. NextStep hides one and shows the other once the
    // opening questions are through.
    DoneButton = AddButton("Done", 153, 522, 75, 25, mrNone, false, [this] { DoneButtonClick(); });
    DoneButton->hide();
    SetPagesLocked(true);
    Watch(*this, [this] { FormShow(); });
}

TQuestionnaire::~TQuestionnaire() = default;

// Knows the names in kQuestions and "OrthoCheckBox"; any other name gives null. DoneButtonClick
// uses the results for "HeadacheYes" and "MigraineYes" without a check, so those names must stay
// in the table.
QAbstractButton* TQuestionnaire::Control(const std::string& name) const {
    auto it = Controls.find(name);
    return it == Controls.end() ? nullptr : it->second;
}

void TQuestionnaire::BuildPages() {
    for (int p = 0; p < kPageCount; ++p) {
        Pages[static_cast<size_t>(p)] = new QWidget;
        PageControl1->addTab(Pages[static_cast<size_t>(p)], QString::fromLatin1(kPageNames[p]));
    }
    // The top of the next box, kept for each page. A first box at 6 with height 48 moves it to 6 +
    // 48 + 6 = 60.
    std::array<int, kPageCount> y{};
    y.fill(6);
    for (const Row& row : kQuestions) {
        QWidget* page = Pages[static_cast<size_t>(row.page)];
        int& top = y[static_cast<size_t>(row.page)];
        auto* box = new QGroupBox(QString::fromLatin1(row.caption), page);
        const int height = row.kind == TKind::Medication ? 84 : (row.kind == TKind::Ortho ? 72 : 48);
        box->setGeometry(6, top, 348, height);
        top += height + 6;
        if (row.kind == TKind::Medication) {
            HeadMedEdit = new QPlainTextEdit(box);
            HeadMedEdit->setGeometry(8, 20, 332, 56);
            // Stays disabled until a headache question is answered with Yes.
            HeadMedEdit->setEnabled(false);
            // Leaves before the buttons are made: this row's names are null and could not serve as
            // keys in Controls.
            continue;
        }
        const bool boxes = row.kind == TKind::EyeBoxes || row.kind == TKind::EarBoxes;
        // Check boxes can both be ticked, for pain on both sides. Radio buttons in one group box
        // exclude each other, so there Yes and No cannot both be checked.
        QAbstractButton* yes = boxes ? static_cast<QAbstractButton*>(new QCheckBox(QStringLiteral("Left"), box))
                                     : new QRadioButton(QStringLiteral("Yes"), box);
        QAbstractButton* no = boxes ? static_cast<QAbstractButton*>(new QCheckBox(QStringLiteral("Right"), box))
                                    : new QRadioButton(QStringLiteral("No"), box);
        yes->setGeometry(16, 20, 80, 20);
        no->setGeometry(110, 20, 80, 20);
        Controls[row.yesName] = yes;
        Controls[row.noName] = no;
        const int slot = row.slot;
        if (boxes) {
            const bool ear = row.kind == TKind::EarBoxes;
            for (int side = 0; side < 2; ++side) {
                QAbstractButton* check = side == 0 ? yes : no;
                // The left box writes to the row's slot and the right one to the slot after it, so
                // the two sides are answered independently.
                const int s = slot + side;
                QObject::connect(check, &QAbstractButton::clicked, [this, ear, side, s](bool on) {
                    std::string& answer = Answers[static_cast<size_t>(s)];
                    // Unticking a box thus removes its sentence, and ticking it again starts
                    // afresh.
                    answer.clear();
                    if (!on) {
                        return;
                    }
                    if (!ear) {
                        answer = side == 0 ? "Left eye pain reported.\n" : "Right eye pain reported.\n";
                        return;
                    }
                    TStartEndForm& form = DetailForms->StartEnd;
                    form.SetCaption(side == 0 ? "Left ear sounds" : "Right ear sounds");
                    form.ShowModal();
                    answer = Fill(side == 0 ? "Left ear ringing, buzzing, or hissing sounds %s"
                                            : "Right ear ringing, buzzing, or hissing sounds %s",
                                  form.Result);
                });
            }
            continue;
        }
        // The handler keeps a copy, since this local is gone by the time the button is clicked.
        const TQuestion question{row.page, row.slot, row.caption, row.yesName, row.noName,
                                 row.kind, row.text,  row.detailCaption};
        // Clicking a Yes that is already checked emits clicked again, so the user can reopen a
        // detail form; the new answer replaces the old one.
        QObject::connect(yes, &QAbstractButton::clicked, [this, question, yes] {
            if (yes->isChecked()) {
                AnswerYes(question);
            }
        });
        QObject::connect(no, &QAbstractButton::clicked, [this, slot, kind = row.kind] {
            // An empty slot adds nothing to the narrative. After a No to a headache question the
            // medication field stays enabled with its text; DoneButtonClick decides whether that
            // text counts.
            Answers[static_cast<size_t>(slot)].clear();
            if (kind == TKind::Ortho) {
                OrthoCheckBox->setChecked(false);
                OrthoCheckBox->hide();
            }
        });
        // The handlers above use the OrthoCheckBox member, which is set by the time a click can
        // arrive. There is one such member, so the table can have only one Ortho row; the same
        // goes for Medication and HeadMedEdit.
        if (row.kind == TKind::Ortho) {
            OrthoCheckBox = new QCheckBox(QStringLiteral("Were teeth removed to make more room?"), box);
            OrthoCheckBox->setGeometry(16, 44, 320, 20);
            OrthoCheckBox->hide();
            Controls["OrthoCheckBox"] = OrthoCheckBox;
            QObject::connect(OrthoCheckBox, &QCheckBox::clicked, [this, slot](bool on) {
                // Writes the whole answer again in either state, so unticking brings back the
                // plain sentence.
                Answers[static_cast<size_t>(slot)] =
                    on ? "Orthodontic treatment reported. Teeth were removed to make more room.\n"
                       : "Orthodontic treatment reported.\n";
            });
        }
    }
}

// Fills the question's slot according to its kind. The detail forms run modally, so their results
// are ready when ShowModal returns. A joint-noise or pain form that yields nothing leaves the slot
// empty although Yes stays checked.
void TQuestionnaire::AnswerYes(const TQuestion& question) {
    std::string& answer = Answers[static_cast<size_t>(question.slot)];
    switch (question.kind) {
    case TKind::Text:
        answer = question.text;
        break;
    case TKind::Headache:
        answer = question.text;
        // Either headache question opens the medication field, which both share.
        HeadMedEdit->setEnabled(true);
        break;
    case TKind::JointNoise:
        DetailForms->JointNoise.ShowModal();
        answer = DetailForms->JointNoise.Result;
        break;
    case TKind::Pain: {
        TPainForm& form = DetailForms->Pain;
        form.SetCaption(question.detailCaption);
        form.ShowModal();
        answer.clear();
        if (!form.LeftResult.empty()) {
            answer += Fill("Left joint %s", form.LeftResult);
        }
        if (!form.RightResult.empty()) {
            answer += Fill("Right joint %s", form.RightResult);
        }
        break;
    }
    case TKind::StartEnd: {
        TStartEndForm& form = DetailForms->StartEnd;
        form.SetCaption(question.detailCaption);
        form.ShowModal();
        answer = Fill(question.text, form.Result);
        break;
    }
    case TKind::Input: {
        TInputForm& form = DetailForms->Input;
        // Cleared here because both injury questions use this form; otherwise the date typed for
        // one would appear in the other.
        form.Text.clear();
        form.SetCaption(question.detailCaption);
        form.ShowModal();
        // Text is the bare entry, so the format brings the period and the line break: "in spring"
        // gives "A whiplash injury occurred in spring."
        answer = Fill(question.text, form.Text);
        break;
    }
    case TKind::Treatment:
        DetailForms->Treatment.ShowModal();
        answer = DetailForms->Treatment.Result;
        break;
    case TKind::Ortho:
        OrthoCheckBox->show();
        answer = question.text;
        break;
    // BuildPages connects no handler that leads here for these kinds; the cases keep the switch
    // complete.
    case TKind::Medication:
    case TKind::EyeBoxes:
    case TKind::EarBoxes:
        break;
    }
}

void TQuestionnaire::SetPagesLocked(bool locked) {
    // While locked the tabs ignore the mouse: only the sequence changes pages.
    PageControl1->tabBar()->setAttribute(Qt::WA_TransparentForMouseEvents, locked);
    // Ignoring the mouse does not stop the keyboard, so the tab bar also refuses focus; otherwise
    // the arrow keys could change the page.
    PageControl1->tabBar()->setFocusPolicy(locked ? Qt::NoFocus : Qt::TabFocus);
}

void TQuestionnaire::FormShow() {
    Prompt->setText(QStringLiteral("Record answers, then click Next to continue"));
    // Starts the sequence, so the first opening question appears as soon as the form is shown.
    Step = 0;
    NextStep();
}

// Asks the opening questions from the current step until one is answered with Yes, then shows that
// page and waits for Next. Step is raised as it is read, so it already points past the question
// being asked. With No, No, Yes the third page, "Eating", is shown with Step at 3, and the next
// click goes on with "Eyes/Ears".
void TQuestionnaire::NextStep() {
    const int step = Step++;
    for (int s = step; s < kPageCount; s = Step++) {
        if (MessageBox(nullptr, kStepQuestions[s], kPageNames[s], MB_YESNO) == IDYES) {
            PageControl1->setCurrentIndex(s);
            return;
        }
    }
    // Reached when the questions have run out, by a No to the last one or by Next on the last
    // page. In both cases the final read of Step gave 7 and left it at 8, which is kPageCount + 1.
    if (Step == kPageCount + 1) {
        Prompt->setText(QStringLiteral("Review answers if desired, then click Done to submit"));
        ContinueButton->hide();
        DoneButton->show();
        DoneButton->setDefault(true);
        SetPagesLocked(false);
    }
}

void TQuestionnaire::DoneButtonClick() {
    // Done can be clicked more than once when the user declines to submit, so the narrative and
    // the medication slot are built anew each time.
    NarrativeText.clear();
    Answers[kMedicationSlot].clear();
    const bool headaches = Control("HeadacheYes")->isChecked() || Control("MigraineYes")->isChecked();
    const std::string medication = FromQt(HeadMedEdit->toPlainText());
    // The medication counts only if a headache question still stands at Yes, whatever text the
    // field holds.
    if (headaches && !medication.empty()) {
        Answers[kMedicationSlot] = Fill("Headache medications: %s.\n", medication);
    }
    // Slot order gives the order of the sentences, whatever order the questions were answered in.
    for (const std::string& answer : Answers) {
        NarrativeText += answer;
    }
    // The confirmation is asked only for an empty narrative. Answering No leaves the form open, so
    // the user can go back to the pages.
    if (!NarrativeText.empty() ||
        MessageBox(nullptr,
                   "You didn't answer Yes to any of the questions. Are you sure you want to submit the "
                   "questionnaire?",
                   "", MB_YESNO) == IDYES) {
        EndModal(mrOk);
    }
}

} // namespace calyra::reports

/*
 * Shows two patient records one above the other and turns the user's decision into a modal result.
 * The constructor fills both groups from the records; printable keys typed into the editable text
 * boxes go through KeyFilter to FilterKey, which picks the filter by box. Each button handler ends
 * the run with its own code, and only AddButtonClick first writes the boxes back into the imported
 * record.
 */
#include "app/patients/ConfirmImportForm.h"

#include "app/patients/FilteredKeyEntry.h"
#include "app/patients/PatientFieldRules.h"
#include "database/ShortDate.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class KeyFilter : public QObject {
public:
    explicit KeyFilter(TConfirmImportForm& form) : form_(form) {}

protected:
    // Printable keys are consumed here whatever FilterKey answers, so the line edit never inserts
    // them unfiltered. Keys without printable text, such as the arrows or Backspace, go on to the
    // box.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* box = qobject_cast<QLineEdit*>(watched);
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (box && !text.isEmpty() && text.at(0).isPrint()) {
                // The filters take one char at a time, so the text is converted to single-byte
                // Cp1252 first: "é" arrives as one char, not as two UTF-8 bytes.
                for (char c : win::Utf8ToCp1252(text.toStdString())) {
                    form_.FilterKey(box, c);
                }
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TConfirmImportForm& form_;
};

// The user's short date as a Qt date picture.
QString ShortDatePicture() {
    // A probe date is formatted and its numbers are swapped for Qt codes. Its parts share no digit
    // pairs, so no replacement touches another part: 11/22/2003 becomes 11/22/yyyy, 11/dd/yyyy,
    // then MM/dd/yyyy, while 22.11.2003 ends as dd.MM.yyyy.
    SYSTEMTIME probe{};
    probe.wYear = 2003;
    probe.wMonth = 11;
    probe.wDay = 22;
    std::string text;
    if (!FormatShortDate(probe, text)) {
        return QStringLiteral("MM/dd/yyyy");
    }
    QString picture = QString::fromStdString(text);
    picture.replace(QStringLiteral("2003"), QStringLiteral("yyyy"));
    picture.replace(QStringLiteral("22"), QStringLiteral("dd"));
    picture.replace(QStringLiteral("11"), QStringLiteral("MM"));
    return picture;
}

QDate BirthDate(const PatientRecord& record) {
    unsigned short year = 0, month = 0, day = 0;
    record.GetBirthDate(year, month, day);
    return QDate(year, month, day);
}

} // namespace

// Both records stay the caller's and must outlive the modal run, since AddButtonClick writes
// through the stored pointer. Either may be null; its boxes are then not filled.
TConfirmImportForm::TConfirmImportForm(HWND parent, const std::string& message,
                                       PatientRecord* imported, PatientRecord* existing)
    : TShellForm(parent, 434, 382, "Confirm Patient Copy", false), ImportedPatient(imported),
      ExistingPatient(existing) {
    QDialog* dialog = GetDialog();
    filter_ = std::make_unique<KeyFilter>(*this);

    Message = AddLabel(18, 10, 398, 36, true);
    QFont font = Message->font();
    font.setPixelSize(12);
    Message->setFont(font);
    Message->setStyleSheet(QStringLiteral("color: red;"));
    Message->setText(ToQt(message));

    auto label = [this](const char* text, int x, int y, int w) {
        AddLabel(x, y, w, 14, false)->setText(ToQt(text));
    };
    auto edit = [dialog](int x, int y, int w, bool editable) {
        auto* box = new QLineEdit(dialog);
        box->setGeometry(x, y, w, 21);
        box->setReadOnly(!editable);
        if (!editable) {
            box->setStyleSheet(QStringLiteral("background-color: silver;"));
        }
        return box;
    };
    auto date = [dialog](int x, int y, bool editable) {
        auto* box = new QDateEdit(dialog);
        box->setGeometry(x, y, 110, 21);
        box->setCalendarPopup(true);
        box->setDisplayFormat(ShortDatePicture());
        box->setEnabled(editable);
        return box;
    };
    // The box pointers are references, so each call sets its own row of members. All positions
    // hang on top: the gender box lies at 126 for the new patient (50 + 76) and at 236 for the
    // existing one (160 + 76).
    auto group = [&](const char* heading, int top, bool editable, QLineEdit*& first,
                     QLineEdit*& init, QLineEdit*& last, QDateEdit*& dob, QLineEdit*& gender,
                     QLineEdit*& id, PatientRecord* record) {
        label(heading, 18, top, 200);
        label("First", 18, top + 18, 120);
        first = edit(18, top + 34, 140, editable);
        label("Initial", 166, top + 18, 50);
        init = edit(166, top + 34, 40, editable);
        label("Last", 214, top + 18, 120);
        last = edit(214, top + 34, 200, editable);
        label("Date Of Birth", 18, top + 60, 120);
        dob = date(18, top + 76, editable);
        label("Gender", 136, top + 60, 60);
        gender = edit(136, top + 76, 40, editable);
        label("Patient ID", 184, top + 60, 120);
        id = edit(184, top + 76, 230, editable);
        if (record) {
            first->setText(ToQt(record->FirstName));
            init->setText(ToQt(record->Initial));
            last->setText(ToQt(record->LastName));
            dob->setDate(BirthDate(*record));
            gender->setText(ToQt(record->Sex));
            id->setText(ToQt(record->PatientId));
        }
    };
    group("New Patient", 50, true, SFName, SInit, SLName, SDOB, SGender, SID, ImportedPatient);
    group("Existing Patient", 160, false, DFName, DInit, DLName, DDOB, DGender, DID,
          ExistingPatient);
    // Installing a filter does not pass ownership; filter_ keeps the object alive for these boxes.
    for (QLineEdit* box : {SFName, SInit, SLName, SGender, SID}) {
        box->installEventFilter(filter_.get());
    }

    label("Select Copy to copy the new patient's data to the existing patient.", 18, 270, 400);
    label("Select Insert to insert the new patient.", 18, 286, 400);
    label("Select Skip to ignore the new patient.", 18, 302, 400);
    // The base method must be qualified because the member AddButton hides its name. The buttons
    // carry mrNone, and the real result comes from the click handlers.
    CopyButton = TShellForm::AddButton("Copy", 60, 336, 88, 28, mrNone, false,
                                       [this] { CopyButtonClick(); });
    AddButton = TShellForm::AddButton("Insert", 172, 336, 88, 28, mrNone, false,
                                      [this] { AddButtonClick(); });
    SkipButton = TShellForm::AddButton("Skip", 284, 336, 88, 28, mrNone, false,
                                       [this] { SkipButtonClick(); });
}

TConfirmImportForm::~TConfirmImportForm() = default;

// Neither record is changed here, and edits made in the boxes are not read; the copying is left to
// the caller.
void TConfirmImportForm::CopyButtonClick() {
    EndModal(IDYES);
}

void TConfirmImportForm::AddButtonClick() {
    // The record is updated before EndModal, so the caller finds the edited values once the run
    // returns IDRETRY.
    if (ImportedPatient) {
        PatientRecord& r = *ImportedPatient;
        r.FirstName = FromQt(SFName->text());
        r.Initial = FromQt(SInit->text());
        r.LastName = FromQt(SLName->text());
        const QDate date = SDOB->date();
        r.SetBirthDate(static_cast<unsigned short>(date.year()),
                       static_cast<unsigned short>(date.month()),
                       static_cast<unsigned short>(date.day()));
        r.Sex = FromQt(SGender->text());
        r.PatientId = FromQt(SID->text());
    }
    EndModal(IDRETRY);
}

void TConfirmImportForm::SkipButtonClick() {
    EndModal(IDCANCEL);
}

bool TConfirmImportForm::FilterKey(QLineEdit* box, char key) {
    // Stays 0 for a box outside the cases below; EnterFilteredKey is still called and its answer
    // returned.
    char accepted = 0;
    if (box == SFName || box == SInit || box == SLName) {
        accepted = calyra::FilterStrictNameKey(key);
    } else if (box == SGender) {
        accepted = calyra::FilterGenderKey(key);
    } else if (box == SID) {
        accepted = calyra::FilterIdKey(key);
    }
    return calyra::EnterFilteredKey(box, accepted);
}

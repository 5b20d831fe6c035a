/*
 * Asks for jaw measurements in two dialogs that work differently. The maximum opening dialog is an
 * OWL dialog built from a registered template; its text travels through a transfer buffer, and
 * MaxOpenFromText decides whether it may close. The quick scan form is built of Qt widgets:
 * FormShow copies its public fields into the edits, change handlers show or hide the side and
 * direction choices, and OKButtonClick checks everything before it writes any field back. In both,
 * a failed check keeps the dialog open.
 */
#include "app/acquisition/MeasurementDialogs.h"

#include "app/shell/ShowWatcher.h"

#include "app/acquisition/AcquisitionResources.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/DialogFocus.h"
#include "platform/owl/Validators.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <QVBoxLayout>

#include <QEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

using namespace OWL;

// ---------------------------------------------------------------------------
// Maximum opening

int MaxOpenFromText(const char* text) {
    // 0 stands for every text that cannot be used, null included, so a caller cannot tell it from
    // a typed \"0\".
    if (!text) {
        return 0;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Trailing spaces are allowed, but nothing after them: \"42 \" gives 42, while \"4 2\" and
    // \"42mm\" give 0.
    while (end && *end == ' ') {
        ++end;
    }
    if (end == text || (end && *end) || value < 0 || value > 99) {
        return 0;
    }
    return static_cast<int>(value);
}

// IDOK is taken over because Enter sends it from any control, and CmOk has to tell that from a
// press of the OK button.
const TResponseTable<TMaxOpenDialog> TMaxOpenDialog::ResponseTable{{&TDialog::ResponseTable},
                                                                   {OnCommand(IDOK, &TMaxOpenDialog::CmOk)}};

void TMaxOpenDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.caption = "Maximum Opening";
    dialog.cx = 196;
    dialog.cy = 76;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.items = {
        {"STATIC", "Patient's maximum opening distance  :", -1, 8, 10, 136, 10, WS_CHILD | WS_VISIBLE},
        {"EDIT", "", kEditId, 148, 8, 24, 13, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP},
        {"STATIC", "(Boley gauge measurement + overbite)", -1, 8, 26, 160, 10, WS_CHILD | WS_VISIBLE},
        {"BUTTON", "OK", IDOK, 40, 52, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 106, 52, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    };
    resources.AddDialog(kDialogId, dialog);
}

// The dialog keeps the pointer to `buffer`, so the buffer has to outlive it. The edit's length is
// taken from the buffer's Text, so the two stay in step when that array is resized.
TMaxOpenDialog::TMaxOpenDialog(TWindow* parent, TResId resId, TMaxOpenBuffer* buffer, TModule* module)
    : TDialog(parent, resId, AcquisitionModule(parent, module)),
      DistanceEdit(new TEdit(this, kEditId, sizeof(TMaxOpenBuffer::Text))), Buffer(buffer) {
    DistanceEdit->SetValidator(new TRangeValidator(kMinimum, kMaximum));
    DistanceEdit->EnableTransfer();
    SetTransferBuffer(Buffer);
}

void TMaxOpenDialog::CmOk() {
    QWidget* dialog = GetWidget();
    QWidget* focus = dialog ? dialog->focusWidget() : nullptr;
    auto holdsFocus = [focus](TWindow* control) {
        QWidget* widget = control ? control->GetWidget() : nullptr;
        // The focus may sit on a child widget inside the control, so ancestors count too.
        return widget && focus && (widget == focus || widget->isAncestorOf(focus));
    };
    // With no focused widget there is nothing to move on from, so the command counts as a press of
    // OK.
    bool okLike = !focus;
    for (int id : {static_cast<int>(IDOK), kOkLikeIds[0], kOkLikeIds[1]}) {
        okLike = okLike || holdsFocus(GetDlgItemWindow(id));
    }
    // Without a template there is no list of controls to step through, so the dialog closes at
    // once.
    if (okLike || !OWL::HasDialogTemplate(*this)) {
        CloseWindow(IDOK);
        return;
    }
    // Enter elsewhere goes on to the next control that takes the focus.
    OWL::FocusNextTemplateControl(*this,
                                  [&holdsFocus](TWindow& control) { return holdsFocus(&control); });
}

// The base class is asked first and its refusal stands. After that the text itself is read again:
// one that is no number comes back as 0 and is judged against the limits like any other value.
bool TMaxOpenDialog::CanClose() {
    if (!TDialog::CanClose()) {
        return false;
    }
    const int value = MaxOpenFromText(DistanceEdit->GetText().c_str());
    return value >= kMinimum && value <= kMaximum;
}

// ---------------------------------------------------------------------------
// Quick scan

namespace {

const char* const kCheckMaxOpening = "Check maximum opening distance measurement";
const char* const kCheckDeflection = "Check lateral deflection measurement";
const char* const kSelectSide = "Select deflection side";
const char* const kCheckLeft = "Check left excursion measurement";
const char* const kCheckRight = "Check right excursion measurement";
const char* const kCheckProtrusion = "Check protrusion measurement";
const char* const kSelectDirection = "Select protrusion direction";
const char* const kRefusedKey = "Only the digits 0 to 9 and '.' can be typed in a measurement";

// Two characters hold 99 at most and leave no room for a sign with two digits, but a text such as
// \".5\" still fits, which is why NumberOf looks for fractions.
constexpr int kEditLength = 2;

// An edit's number: false when it is empty, not a number or not a whole
// number (".5" is not taken as 0: the measurements are whole millimetres).
bool NumberOf(const QLineEdit* edit, int& value) {
    bool ok = false;
    const double number = edit->text().trimmed().toDouble(&ok);
    if (!ok || number != std::floor(number)) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// Lets an edit take only digits and '.'; a key or paste it refuses is
// told through `refused`, so that the user sees that it was not taken
// ("1e5" does not become "15" without a word).
class MeasurementKeys : public QValidator {
public:
    MeasurementKeys(QObject* parent, std::function<void()> refused)
        : QValidator(parent), Refused(std::move(refused)) {}

    State validate(QString& input, int&) const override {
        // all_of is true for an empty text, so a field can always be cleared. Invalid makes the
        // edit drop the change and keep its former text; Intermediate is never returned, because
        // no partial entry needs it.
        const bool taken = std::all_of(input.cbegin(), input.cend(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || c == u'.';
        });
        if (!taken) {
            Refused();
        }
        return taken ? Acceptable : Invalid;
    }

private:
    std::function<void()> Refused;
};

QLineEdit* AddEdit(QDialog* dialog, int x, int y, const std::function<void()>& refused) {
    auto* edit = new QLineEdit(dialog);
    edit->setGeometry(x, y, 40, 21);
    edit->setMaxLength(kEditLength);
    // The validator is a child of the edit and is deleted with it. It keeps its own copy of
    // `refused`.
    edit->setValidator(new MeasurementKeys(edit, refused));
    return edit;
}

// Makes a hidden box of radio buttons and hands its button group back through `buttons`. The
// height follows the number of items: two give 24 + 40 = 64, three give 84.
QGroupBox* AddGroup(QDialog* dialog, const char* title, std::initializer_list<const char*> items, int x, int y,
                    int w, QButtonGroup*& buttons) {
    auto* group = new QGroupBox(QString::fromLatin1(title), dialog);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(0);
    buttons = new QButtonGroup(group);
    int id = 0;
    for (const char* item : items) {
        auto* button = new QRadioButton(QString::fromLatin1(item), group);
        layout->addWidget(button);
        // Ids count from 0 in the order of `items`, and these ids are what the form stores: with
        // \"Right\", \"Straight\", \"Left\" a stored 2 means Left. Reordering the items changes
        // the meaning of stored values.
        buttons->addButton(button, id++);
    }
    group->setGeometry(x, y, w, 24 + 20 * static_cast<int>(items.size()));
    group->hide();
    return group;
}

int CheckedIndex(const QButtonGroup* buttons) {
    // Qt gives -1 when no button is checked, which is what the tests for a missing choice in
    // OKButtonClick rely on.
    return buttons->checkedId();
}

void SetCheckedIndex(QButtonGroup* buttons, int index) {
    // An index without a button, such as -1, gives null and leads to clearing the choice below.
    if (QAbstractButton* button = buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // No item selected.
    buttons->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is off
    // during this loop and must come back on afterwards, or two buttons could be checked together.
    for (QAbstractButton* button : buttons->buttons()) {
        button->setChecked(false);
    }
    buttons->setExclusive(true);
}

} // namespace

// The red message line holds two lines of text, so that the longest
// message is read whole; the buttons sit below it.
TQuickScanForm::TQuickScanForm(HWND owner) : TShellForm(owner, 322, 424, "Quick Scan Measurements", true) {
    QDialog* dialog = GetDialog();
    auto label = [this](int x, int y, int w, const char* text) {
        QLabel* l = AddLabel(x, y, w, 18, false);
        l->setText(ToQt(text));
        return l;
    };
    // Error is created further down, but this runs only when input is refused, after the
    // constructor has set it.
    const auto refused = [this] { KeyRefused(); };
    label(16, 16, 230, "Patient's maximum opening distance");
    MaxOpenEdit = AddEdit(dialog, 256, 14, refused);
    label(16, 36, 230, "(Boley gauge measurement + overbite)");
    label(16, 70, 230, "Lateral deflection at maximum opening");
    DeflectionEdit = AddEdit(dialog, 256, 68, refused);
    DeflectionGroup = AddGroup(dialog, "Deflection side", {"Right", "Left"}, 16, 94, 140, DeflectionButtons);
    label(16, 170, 230, "Left lateral excursion*");
    LeftExcursionEdit = AddEdit(dialog, 256, 168, refused);
    label(16, 200, 230, "Right lateral excursion*");
    RightExcursionEdit = AddEdit(dialog, 256, 198, refused);
    label(16, 230, 230, "Protrusion*");
    ProtrusionEdit = AddEdit(dialog, 256, 228, refused);
    ProtrusionGroup =
        AddGroup(dialog, "Protrusion Direction", {"Right", "Straight", "Left"}, 16, 254, 160, ProtrusionButtons);
    label(16, 340, 290, "*Required when requesting a report");
    Error = AddLabel(16, 356, 290, 32, true);
    Error->setStyleSheet(QStringLiteral("color: red"));
    Error->clear();
    // OK gets no closing result of its own, since OKButtonClick ends the form after the checks.
    // Cancel carries mrCancel and needs no handler.
    OKButton = AddButton("OK", 72, 392, 80, 25, mrNone, true, [this] { OKButtonClick(); });
    CancelButton = AddButton("Cancel", 170, 392, 80, 25, mrCancel, false);
    // textChanged also reports text set by the program, not only typing, so the choice follows the
    // field in both cases.
    QObject::connect(DeflectionEdit, &QLineEdit::textChanged, [this] { DeflectionEditChange(); });
    QObject::connect(ProtrusionEdit, &QLineEdit::textChanged, [this] { ProtrusionEditChange(); });
    // The fields are read when the form is shown, so values set after construction still reach the
    // edits.
    dialog->installEventFilter(new ShowWatcher(dialog, [this] { FormShow(); }));
}

int TQuickScanForm::DeflectionIndex() const { return CheckedIndex(DeflectionButtons); }
void TQuickScanForm::SetDeflectionIndex(int index) { SetCheckedIndex(DeflectionButtons, index); }
int TQuickScanForm::ProtrusionIndex() const { return CheckedIndex(ProtrusionButtons); }
void TQuickScanForm::SetProtrusionIndex(int index) { SetCheckedIndex(ProtrusionButtons, index); }
std::string TQuickScanForm::ErrorText() const { return FromQt(Error->text()); }

void TQuickScanForm::FormShow() {
    auto put = [](QLineEdit* edit, int value, int least) {
        // A value below `least` means not measured and leaves the edit empty. An opening of 0
        // shows nothing, while an excursion of 0 shows \"0\" and -1 shows nothing.
        edit->setText(value >= least ? QString::number(value) : QString());
    };
    put(MaxOpenEdit, MaxOpening, 1);
    put(DeflectionEdit, LateralDeflection, 0);
    put(LeftExcursionEdit, LeftExcursion, 0);
    put(RightExcursionEdit, RightExcursion, 0);
    put(ProtrusionEdit, Protrusion, 0);
    SetDeflectionIndex(DeflectionSide);
    SetProtrusionIndex(ProtrusionDirection);
    // setText sends no signal when the text stays the same, so both boxes are brought up to date
    // here explicitly.
    DeflectionEditChange();
    ProtrusionEditChange();
}

void TQuickScanForm::DeflectionEditChange() {
    int value = 0;
    // An empty field, a fraction or 0 hides the box. Hiding does not clear the choice, so it is
    // there again when a number of 1 or more returns.
    DeflectionGroup->setVisible(NumberOf(DeflectionEdit, value) && value >= 1);
}

void TQuickScanForm::ProtrusionEditChange() {
    int value = 0;
    ProtrusionGroup->setVisible(NumberOf(ProtrusionEdit, value) && value >= 1);
}

void TQuickScanForm::KeyRefused() {
    // The edit has already kept its former text. This message stays until OK is clicked, which
    // clears it or puts another in its place.
    Error->setText(ToQt(kRefusedKey));
    ::MessageBeep(MB_ICONEXCLAMATION);
}

// Checks the fields from top to bottom and stops at the first that fails, so one message shows at
// a time. Results gather in local variables and reach the public fields only at the end, so a
// failed check, even one followed by Cancel, leaves the fields as they were.
void TQuickScanForm::OKButtonClick() {
    Error->clear();
    auto fail = [this](const char* text) {
        Error->setText(ToQt(text));
        ::MessageBeep(MB_ICONEXCLAMATION);
    };
    int maxOpening = 0;
    // This field is required: an empty text fails in NumberOf. There is no upper test, because two
    // characters cannot exceed 99.
    if (!NumberOf(MaxOpenEdit, maxOpening) || maxOpening < 1) {
        fail(kCheckMaxOpening);
        return;
    }
    int deflection = 0;
    // Also required, but 0 is a valid answer; 15 passes and 16 fails.
    if (!NumberOf(DeflectionEdit, deflection) || deflection < 0 || deflection > 15) {
        fail(kCheckDeflection);
        return;
    }
    const int side = DeflectionIndex();
    // A side is needed only for a deflection other than 0. With 0 the choice may be missing, and
    // -1 is then stored as the side.
    if (deflection != 0 && side < 0) {
        fail(kSelectSide);
        return;
    }
    // An excursion left empty keeps the value the field had.
    int left = LeftExcursion;
    // The empty test comes first because NumberOf would refuse an empty text. \"18\" passes and
    // \"19\" fails.
    if (!LeftExcursionEdit->text().trimmed().isEmpty() &&
        (!NumberOf(LeftExcursionEdit, left) || left < 0 || left > 18)) {
        fail(kCheckLeft);
        return;
    }
    int right = RightExcursion;
    if (!RightExcursionEdit->text().trimmed().isEmpty() &&
        (!NumberOf(RightExcursionEdit, right) || right < 0 || right > 18)) {
        fail(kCheckRight);
        return;
    }
    int protrusion = Protrusion;
    int direction = ProtrusionDirection;
    // An empty protrusion keeps both the former number and the former direction, so the pair stays
    // together. A typed one replaces both.
    if (!ProtrusionEdit->text().trimmed().isEmpty()) {
        if (!NumberOf(ProtrusionEdit, protrusion) || protrusion < 0 || protrusion > 18) {
            fail(kCheckProtrusion);
            return;
        }
        direction = ProtrusionIndex();
        // A protrusion of 0 needs no direction, so `direction` may be -1 from here on.
        if (protrusion > 0 && direction < 0) {
            fail(kSelectDirection);
            return;
        }
    }
    // Every check has passed, so the fields change together, before EndModal hands control back to
    // the caller.
    MaxOpening = maxOpening;
    LateralDeflection = deflection;
    DeflectionSide = side;
    LeftExcursion = left;
    RightExcursion = right;
    Protrusion = protrusion;
    ProtrusionDirection = direction;
    EndModal(mrOk);
}

/*
 * Provides the common base of the database forms and three concrete ones, which choose a character
 * set, a way to connect at start-up and a name for a new database. ShowModal hands a form to the
 * installed driver if there is one, and otherwise to its RunDialog. Each form keeps its state in
 * plain members: widget signals update them, and the click methods turn them into the form's
 * result, so that logic does not depend on widgets. The driver is shared by the forms and guarded
 * by a mutex.
 */
#include "app/patients/DatabaseForms.h"

#include "platform/owl/KeptText.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <mutex>
#include <utility>

namespace calyra {

namespace {

// Guards formDriver, which is read by ShowModal and replaced by SetDatabaseFormDriver. An empty
// driver means that the Qt dialogs are used.
std::mutex driverMutex;
TDatabaseFormDriver formDriver;

// The layout of these lines matters: the first must stay the default entry, because index 0 is
// treated as no choice, and each other line must begin with the character set name, ended by a
// blank or the end of the text.
const char* const kCharSetItems[] = {
    "<Windows Default>",
    "NONE",
    "ISO8859_1 - Western Europe (Latin-1)",
    "ISO8859_2 - Central Europe (Czech/Hungarian/Polish)",
    "ISO8859_3 - Southern Europe (Maltese, Esperanto)",
    "ISO8859_4 - North European (Estonian, Latvian, Lithuanian, Greenlandic, Lappish)",
    "ISO8859_5 - Cyrillic (Russian, Ukrainian)",
    "ISO8859_6 - Arabic",
    "ISO8859_7 - Modern Greek",
    "ISO8859_8 - Hebrew",
    "ISO8859_9 - Turkish",
    "ISO8859_13 - Baltic, Lithuanian",
    "WIN1250 - Central Europe (Bosnian, Czech, Hungarian, Polish, Slovanian)",
    "WIN1251 - Cyrillic, Ukrainian",
    "WIN1252 - Western Europe, America (Latin-1 with Windows extensions)",
    "WIN1253 - Modern Greek",
    "WIN1254 - Turkish",
    "WIN1255 - Hebrew",
    "WIN1256 - Arabic",
    "WIN1257 - Baltic",
    "WIN1258 - Vienamese",
    "SJIS_0208 - Japanese",
    "GB_2312 - Simplified Chinese",
    "KSC_5601 - Korean",
    "BIG5 - Chinese",
    "TIS620 - Thai",
};

// The forms' texts are cp1252, Qt's are Unicode: converted here and only here.
QString ToQt(const std::string& text) { return QString::fromStdString(win::Cp1252ToUtf8(text)); }
QString ToQt(const char* text) { return ToQt(std::string(text)); }
std::string FromQt(const QString& text) { return win::Utf8ToCp1252(text.toStdString()); }

// A fixed-size dialog of the form's caption, client size and font.
void SetUpDialog(QDialog& dialog, const TDatabaseForm& form, bool closable) {
    dialog.setWindowTitle(ToQt(form.Caption));
    dialog.setFixedSize(form.ClientWidth, form.ClientHeight);
    QFont font(ToQt(form.FontName));
    dialog.setFont(font);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Forms that may not be closed keep only the title in their title bar. Escape still rejects
    // the dialog, so their RunDialog methods also have to loop.
    if (!closable)
        dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

int ModalResult(int qtResult) {
    return qtResult == QDialog::Accepted ? IDOK : IDCANCEL;
}

} // namespace

TDatabaseForm::TDatabaseForm(std::string caption, int width, int height, std::string font)
    : Caption(std::move(caption)), ClientWidth(width), ClientHeight(height),
      FontName(std::move(font)) {}

int TDatabaseForm::ShowModal() {
    TDatabaseFormDriver driver;
    {
        // The driver is copied under the lock but called after its release. A driver that opens
        // another form or installs a new driver would otherwise block on this non-recursive mutex.
        std::lock_guard<std::mutex> lock(driverMutex);
        driver = formDriver;
    }
    return driver ? driver(*this) : RunDialog();
}

TDatabaseFormDriver SetDatabaseFormDriver(TDatabaseFormDriver driver) {
    std::lock_guard<std::mutex> lock(driverMutex);
    // Returning the previous driver lets a caller put it back afterwards; passing an empty one
    // brings the Qt dialogs back.
    return std::exchange(formDriver, std::move(driver));
}

// ---- TCharSetForm -------------------------------------------------------

const char* const TCharSetForm::Prompt =
    "Choose a character set to be used with connections to the patient database.  If not "
    "specified, Calyra uses the Windows default character set. CAUTION: Setting this "
    "improperly may cause errors when storing text in the database.";

TCharSetForm::TCharSetForm(const std::string& charSet)
    : TDatabaseForm("Choose a Database Connection Charater Set", 737, 419, "Tahoma"),
      CharSet(charSet) {
    for (const char* item : kCharSetItems)
        CharSetListBox.Items.emplace_back(item);
    CharSetListBox.ItemIndex = 0;
    // Matches the name against the start of each line and takes the first hit. The order counts:
    // "ISO8859_1" also begins the "ISO8859_13" line, but its own line stands earlier. A name that
    // begins no line leaves the default entry selected, while CharSet keeps that name until a row
    // is picked.
    for (std::size_t i = 1; i < CharSetListBox.Items.size(); ++i) {
        if (CharSetListBox.Items[i].compare(0, charSet.size(), charSet) == 0) {
            CharSetListBox.ItemIndex = static_cast<int>(i);
            break;
        }
    }
}

void TCharSetForm::CharSetListBoxClick() {
    const int index = CharSetListBox.ItemIndex;
    if (index == 0) {
        // An empty CharSet stands for the Windows default.
        CharSet.clear();
    } else if (index > 0 && index < static_cast<int>(CharSetListBox.Items.size())) {
        const std::string& item = CharSetListBox.Items[static_cast<std::size_t>(index)];
        // Takes the text up to the first blank: "WIN1252 - Western Europe..." gives "WIN1252".
        // "NONE" has no blank, so find returns npos and substr takes the whole line.
        CharSet = item.substr(0, item.find(' '));
    }
}

int TCharSetForm::RunDialog() {
    QDialog dialog;
    SetUpDialog(dialog, *this, true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(ToQt(Prompt));
    label->setWordWrap(true);
    QFont labelFont(ToQt(FontName));
    labelFont.setPixelSize(13);
    label->setFont(labelFont);
    layout->addWidget(label);
    auto* list = new QListWidget;
    for (const std::string& item : CharSetListBox.Items)
        list->addItem(ToQt(item));
    // Selected before the signal is connected, so that showing the current choice does not run the
    // click method and overwrite CharSet.
    list->setCurrentRow(CharSetListBox.ItemIndex);
    // CharSet follows each change of row, before OK is pressed. After IDCANCEL it may hold a name
    // that was only looked at, so callers should use it only after IDOK.
    QObject::connect(list, &QListWidget::currentRowChanged, [this](int row) {
        CharSetListBox.ItemIndex = row;
        CharSetListBoxClick();
    });
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    return ModalResult(dialog.exec());
}

// ---- TClientConnectForm -------------------------------------------------

const char* const TClientConnectForm::Prompt =
    "The last time Calyra was run, a local database was used.";
const char* const TClientConnectForm::GroupCaption = "What would you like to do?";

TClientConnectForm::TClientConnectForm()
    : TDatabaseForm("Database Connection", 376, 214, "MS Sans Serif") {
    // The order is part of the result: Choice is the index, so 0 continues locally, 1 tries the
    // server and 2 runs the wizard.
    RadioGroup.Items = {"Continue using the local database", "Try connecting to the network server",
                        "Run the Database Wizard"};
    RadioGroup.ItemIndex = 0;
}

// Choice is taken over only here; until OK, a click on a radio button changes just
// RadioGroup.ItemIndex.
void TClientConnectForm::OKButtonClick() {
    Choice = RadioGroup.ItemIndex;
}

int TClientConnectForm::RunDialog() {
    QDialog dialog;
    SetUpDialog(dialog, *this, false);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(ToQt(Prompt)));
    auto* group = new QGroupBox(ToQt(GroupCaption));
    auto* groupLayout = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(&dialog);
    for (std::size_t i = 0; i < RadioGroup.Items.size(); ++i) {
        auto* radio = new QRadioButton(ToQt(RadioGroup.Items[i]));
        radio->setChecked(static_cast<int>(i) == RadioGroup.ItemIndex);
        // The button's id is its item index, which lets the idClicked handler store the id
        // directly as ItemIndex.
        buttons->addButton(radio, static_cast<int>(i));
        groupLayout->addWidget(radio);
    }
    QObject::connect(buttons, &QButtonGroup::idClicked,
                     [this](int id) { RadioGroup.ItemIndex = id; });
    layout->addWidget(group);
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, [this, &dialog] {
        OKButtonClick();
        dialog.accept();
    });
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // Without a cancel button the form is left only through OK: Escape
    // or the window manager's close shows it again.
    int result = QDialog::Rejected;
    while ((result = dialog.exec()) != QDialog::Accepted) {
    }
    // Only acceptance ends the loop, so this form's dialog returns IDOK.
    return ModalResult(result);
}

// ---- TConversionDoneForm ------------------------------------------------

const char* const TConversionDoneForm::Prompt = "Enter a name for this database";
const char* const TConversionDoneForm::ConnectText = "Connect to this database now";

// A null caption selects the default title. The connect argument sets both the box's first state
// and Connect, which therefore has a value even before OK.
TConversionDoneForm::TConversionDoneForm(const char* caption, bool connect)
    : TDatabaseForm(caption ? caption : "Conversion Finished", 344, 250, "MS Sans Serif"),
      ConnectCheckbox(connect), Connect(connect) {}

// Refuses only an empty name, and then leaves Connect and DatabaseName untouched. RunDialog uses
// the return value to decide between closing and putting the cursor back into the edit.
bool TConversionDoneForm::OKButtonClick() {
    if (DBNameEdit.empty()) {
        NameEditFocused = true;
        return false;
    }
    Connect = ConnectCheckbox;
    DatabaseName = DBNameEdit;
    return true;
}

int TConversionDoneForm::RunDialog() {
    OWL::TKeptTextDialog dialog;
    SetUpDialog(dialog, *this, false);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(ToQt(Prompt)));
    auto* edit = new QLineEdit(ToQt(DBNameEdit));
    QObject::connect(edit, &QLineEdit::textChanged,
                     [this](const QString& text) { DBNameEdit = FromQt(text); });
    layout->addWidget(edit);
    auto* check = new QCheckBox(ToQt(ConnectText));
    check->setChecked(ConnectCheckbox);
    QObject::connect(check, &QCheckBox::toggled, [this](bool on) { ConnectCheckbox = on; });
    layout->addWidget(check);
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, [this, &dialog, edit] {
        if (OKButtonClick())
            dialog.accept();
        else
            edit->setFocus();
    });
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    edit->setFocus();
    int result = QDialog::Rejected;
    // Escape ends exec with a rejection and the form is shown again. The dialog and its widgets
    // live outside the loop, so a name already typed is still there.
    while ((result = dialog.exec()) != QDialog::Accepted) {
    }
    return ModalResult(result);
}

} // namespace calyra

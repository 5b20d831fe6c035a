/*
 * Runs the patient selection dialog: a grid of patients, two one-row summaries for the current
 * patient, and buttons to add, edit, delete, print or choose an image. PatientQuery is the master,
 * and the four detail queries take their patient number from its current row, so moving in the
 * grid decides what they read and what ImageQuery updates. The constructor builds queries, then
 * controls, then connects and opens, master first. OK or a double click copies the choice into
 * SelectedPatients and the caller's PatientRecord. Column layout and the Show All state are kept
 * in the registry between uses.
 */
#include "app/patients/PatientSelectForm.h"

#include "app/patients/DatabaseLists.h"
#include "app/patients/FormSqlLog.h"
#include "app/patients/PatientEditForm.h"
#include "app/patients/PatientImageForms.h"
#include "app/patients/PatientListSql.h"
#include "app/patients/PatientReport.h"
#include "app/patients/RegistryKey.h"
#include "app/shell/PromptForms.h"
#include "database/PendingReports.h"
#include "platform/win/MessageBox.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using calyra::RegistryKey;
using IBO::TIB_Value;

// The first key holds one integer width under each field name, the second the field names by place
// as Col0, Col1 and so on, and the third the user's heading under Label.
constexpr const char* ColumnsKey = "Software\\Halvorstead\\Calyra\\PatientGridColumns";
constexpr const char* PositionsKey = "Software\\Halvorstead\\Calyra\\PatientGridColumnPositions";
constexpr const char* UserDefinedKey = "Software\\Halvorstead\\Calyra\\PatientUserDefined";
constexpr UINT VK_ESCAPE_KEY = 0x1B;

// Milliseconds of a clock that doesn't jump when the system time is set. The cast keeps the low
// bits only, so a 32-bit value wraps after about 49.7 days; callers should use differences, not
// compare two ticks by size.
unsigned TickNow() {
    return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Passes Esc of the form and its grid to FormKeyDown (a dialog would
// otherwise close on the first press).
class EscapeFilter : public QObject {
public:
    explicit EscapeFilter(TPatientSelectForm& form) : form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            form_.FormKeyDown(VK_ESCAPE_KEY);
            // Returning true ends the event here, so neither the grid nor the dialog handles this
            // Esc any further and one press is counted once.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TPatientSelectForm& form_;
};

std::string Text(const TIB_Value& value) {
    return value.IsNull() ? std::string() : value.AsString();
}

// Replaces the value of the first "name=value" entry with that name and leaves the list alone if
// there is none. With PATUSERDEFINED and "Chart", "PATUSERDEFINED=User Defined" becomes
// "PATUSERDEFINED=Chart". The equals sign belongs to the prefix, so a name that merely begins with
// the same letters doesn't match.
void ReplaceEntry(std::vector<std::string>& list, const std::string& name,
                  const std::string& value) {
    const std::string prefix = name + "=";
    for (std::string& entry : list) {
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            entry = prefix + value;
            return;
        }
    }
}

} // namespace

const char* const TPatientSelectForm::DeletePrompt =
    "This will permanently remove this patient's information (including trace, summary, and image "
    "files).";

TPatientSelectForm::TPatientSelectForm(HWND parent, const std::string& server,
                                       const std::string& databasePath, const std::string& userName,
                                       const std::string& password, bool remote, bool multiSelect,
                                       PatientRecord* patient, int ordering)
    : TShellForm(parent, 934, 518, "Patients", false), Server(server), DatabasePath(databasePath),
      UserName(userName), Password(password), RemoteDatabase(remote), Patient(patient) {
    // The order matters: the detail queries keep a pointer to PatientQuery, and the grids made in
    // BuildControls take references to the queries.
    BuildPatientQuery();
    BuildDetailQueries();
    PatientQuery->SetOrderingItemNo(ordering);

    bool showAll = false;
    const RegistryKey database = RegistryKey::Open(HKEY_CURRENT_USER, calyra::DatabaseKey, false);
    if (database.IsOpen()) {
        showAll = database.ReadInteger("ShowAll").value_or(0) != 0;
    }
    SqlLog = calyra::OpenFormSqlLog("patsel.txt", "Patient Select");
    LogEnabled = SqlLog != nullptr;
    // The connection gets a plain pointer while the form keeps ownership; it is null when no log
    // was opened.
    PatientsDBConnection.SqlLog = SqlLog.get();

    BuildControls(multiSelect);
    PatientsDBConnection.Protocol =
        !RemoteDatabase || !Server.empty() ? IBO::TIB_Protocol::TCP_IP : IBO::TIB_Protocol::Local;
    // Both handlers must be in place before Connect: the first supplies server, path and login,
    // the second loads the saved column layout before the list is opened.
    PatientsDBConnection.BeforeConnect = [this] { PatientsDBConnectionBeforeConnect(); };
    PatientsDBConnection.AfterConnect = [this] { PatientsDBConnectionAfterConnect(); };
    PatientQuery->SetParam("DISPLAY_INACTIVE", TIB_Value::Integer(showAll ? 1 : 0));
    // A database failure is shown and the form is still constructed, possibly with queries that
    // never opened. That is why the button handlers test Active() and RowNum() before they read a
    // row.
    try {
        PatientsDBConnection.Connect();
        PatientQuery->Open();
        PatientInfoQuery->Open();
        AnalysisQuery->Open();
        NotesQuery->Open();
        ImageQuery->Open();
        // A new check box is unchecked, so this runs only when Show All was saved as on.
        // setChecked doesn't emit clicked, hence the direct call of the handler.
        if (ShowAllCheckbox->isChecked() != showAll) {
            ShowAllCheckbox->setChecked(showAll);
            ShowAllCheckboxClick();
        }
    } catch (const IBPP::Exception& e) {
        MessageBox(nullptr, e.what(), "Database Error", MB_OK);
    }
}

TPatientSelectForm::~TPatientSelectForm() {
    // Comes first because it reads PatientQuery's lists and the check box, which must still exist.
    SaveColumnLayout();
    // The grids go before the queries they show.
    delete PatientGrid;
    delete PatientInfo_Grid;
    delete Analysis_Grid;
    try {
        FormClose();
    } catch (const IBPP::Exception&) {
        // The attachment ends with its handle.
    }
}

void TPatientSelectForm::BuildPatientQuery() {
    PatientQuery = std::make_unique<IBO::TIB_Query>(PatientsDBConnection);
    IBO::TIB_Query& q = *PatientQuery;
    q.SetSQL(calyra::PatientListSql);
    q.KeyLinks = {"PATNUM"};
    q.DefaultValues = {{"PATINACTIVE", TIB_Value::Integer(0)}};
    q.EditSQL = "update patient set patient.patimage = :patimage where patient.patnum = :patnum";
    q.DeletePrompt = DeletePrompt;
    // The last appointment is ordered by position: LASTDATE is the tenth column of PatientListSql,
    // counting both PATNUM columns. Adding or removing a column before it means changing the 10
    // here and in SetUpPatientListQuery.
    q.OrderingItems = {{"Last Name", "LNAME", "LNAME DESC"},
                       {"First Name", "FNAME", "FNAME DESC"},
                       {"Birth Date", "BIRTHDATE", "BIRTHDATE DESC"},
                       {"Gender", "GENDER", "GENDER DESC"},
                       {"Patient ID", "PATIENTID", "PATIENTID DESC"},
                       {"Last Appt.", "10", "10 DESC"},
                       {"User Defined", "PATUSERDEFINED", "PATUSERDEFINED DESC"}};
    // Ties a column to an ordering item counted from 1: LASTDATE gives 6, the "Last Appt." item,
    // which orders by "10". The report receives this item number too, so both lists of items must
    // keep the same order.
    q.OrderingLinks = {{"LNAME", 1},     {"FNAME", 2},    {"BIRTHDATE", 3},     {"GENDER", 4},
                       {"PATIENTID", 5}, {"LASTDATE", 6}, {"PATUSERDEFINED", 7}};
    // PATNUM is listed twice because the statement selects it twice, once from PATIENT and once
    // from the trace sub-select. The name is hidden below along with PATIMAGE; these columns serve
    // the code, not the user.
    q.FieldsIndex = {"LNAME",  "FNAME",    "INITIAL", "BIRTHDATE", "GENDER",         "PATIENTID",
                     "PATNUM", "PATIMAGE", "PATNUM",  "LASTDATE",  "PATUSERDEFINED", "PATINACTIVE"};
    q.FieldsDisplayWidth = {"LNAME=160",     "FNAME=110",          "INITIAL=39",
                            "BIRTHDATE=100", "GENDER=63",          "PATIENTID=172",
                            "LASTDATE=100",  "PATUSERDEFINED=172", "PATINACTIVE=43"};
    q.FieldsDisplayLabel = {"LNAME=Last Name",     "FNAME=First Name",
                            "INITIAL=Initial",     "BIRTHDATE=Birth Date",
                            "GENDER=Gender",       "PATIENTID=Patient ID",
                            "LASTDATE=Last Appt.", "PATUSERDEFINED=User Defined",
                            "PATINACTIVE=Inactive"};
    q.FieldsUpperCase = {"FNAME", "INITIAL", "LNAME", "GENDER", "PATIENTID"};
    q.FieldsBoolean = {"PATINACTIVE"};
    q.FieldsCentred = {"GENDER"};
    q.FieldsHidden = {"PATNUM", "PATIMAGE"};
}

void TPatientSelectForm::BuildDetailQueries() {
    // Makes a query that follows the patient list: PATNUM in its statement is linked to
    // PATIENT.PATNUM of the master's current row. PatientQuery must therefore exist already and
    // must not be replaced while a detail query points to it.
    auto detail = [this](const char* sql) {
        auto query = std::make_unique<IBO::TIB_Query>(PatientsDBConnection);
        query->SetSQL(sql);
        query->MasterSource = PatientQuery.get();
        query->MasterLinks = {{"PATNUM", "PATIENT.PATNUM"}};
        return query;
    };
    PatientInfoQuery = detail(calyra::PatientInfoSql);
    PatientInfoQuery->FieldsIndex = {"NUMVISITS", "LASTDATE",   "TRACECOUNT",
                                     "EGNCOUNT",  "EMGCOUNT",   "JVACOUNT",
                                     "MASTCOUNT", "TSCANCOUNT", "MATSCANCOUNT"};
    PatientInfoQuery->FieldsDisplayWidth = {"NUMVISITS=41", "LASTDATE=71",   "TRACECOUNT=44",
                                            "EGNCOUNT=37",  "EMGCOUNT=37",   "JVACOUNT=35",
                                            "MASTCOUNT=40", "TSCANCOUNT=46", "MATSCANCOUNT=46"};
    PatientInfoQuery->FieldsDisplayLabel = {
        "NUMVISITS=Visits", "LASTDATE=Last Visit", "TRACECOUNT=Traces",
        "EGNCOUNT=EGN",     "EMGCOUNT=EMG",        "JVACOUNT=JVA",
        "MASTCOUNT=Mast.",  "TSCANCOUNT=TScan",    "MATSCANCOUNT=MScan"};
    // Copies the list just set, so every summary column is centred. The copy doesn't follow later
    // changes to FieldsIndex.
    PatientInfoQuery->FieldsCentred = PatientInfoQuery->FieldsIndex;

    AnalysisQuery = detail(calyra::AnalysisCountSql);
    AnalysisQuery->FieldsIndex = {"EMGACOUNT", "EGNACOUNT",  "XYACOUNT",
                                  "JVAACOUNT", "MASTACOUNT", "RMSACOUNT"};
    AnalysisQuery->FieldsDisplayWidth = {"EMGACOUNT=36", "EGNACOUNT=36",  "XYACOUNT=36",
                                         "JVAACOUNT=35", "MASTACOUNT=40", "RMSACOUNT=37"};
    AnalysisQuery->FieldsDisplayLabel = {"EMGACOUNT=EMG", "EGNACOUNT=EGN",   "XYACOUNT=X/Y",
                                         "JVAACOUNT=JVA", "MASTACOUNT=Mast", "RMSACOUNT=RMS"};
    AnalysisQuery->FieldsCentred = AnalysisQuery->FieldsIndex;

    NotesQuery = detail(calyra::PatientNotesSql);
    ImageQuery = detail(calyra::PatientImageSql);
    ImageQuery->KeyLinks = {"PATIENT.PATNUM"};
    // Writes the image number back to the patient row, finding it by OLD_PATNUM. ImagesButtonClick
    // makes its change through this statement.
    ImageQuery->EditSQL =
        "UPDATE PATIENT SET PATIENT.PATIMAGE = :PATIMAGE WHERE PATNUM = :OLD_PATNUM";
}

void TPatientSelectForm::BuildControls(bool multiSelect) {
    QDialog* dialog = GetDialog();
    dialog->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    PatientGrid = new IBO::TIB_Grid(*PatientQuery, dialog);
    PatientGrid->setGeometry(8, 8, 918, 360);
    PatientGrid->SetIndicateSelected(multiSelect);
    // The headings in cream.
    PatientGrid->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: #FFFBF0; }"));
    QObject::connect(PatientGrid, &QAbstractItemView::doubleClicked,
                     [this] { PatientGridCellDblClick(); });
    QObject::connect(PatientGrid, &IBO::TIB_Grid::TitleRightClicked,
                     [this](int column) { PatientGridTitleClick(column, true); });

    // The summary statements are aggregates without GROUP BY, so each gives exactly one row, even
    // for a patient with no traces. The grid is sized for a heading and that row, without scroll
    // bars, focus or selection.
    auto summaryGrid = [dialog](IBO::TIB_Query& query, int x, int y, int w) {
        auto* grid = new IBO::TIB_Grid(query, dialog);
        grid->setGeometry(x, y, w, 44);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setSelectionMode(QAbstractItemView::NoSelection);
        grid->horizontalHeader()->setSectionsMovable(false);
        grid->setFocusPolicy(Qt::NoFocus);
        // No selection marks: the one row is drawn as any other.
        QPalette palette = grid->palette();
        palette.setColor(QPalette::Highlight, palette.color(QPalette::Base));
        palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
        grid->setPalette(palette);
        return grid;
    };
    auto* tracesLabel = AddLabel(8, 376, 120, 14, false);
    tracesLabel->setText(QStringLiteral("Traces"));
    PatientInfo_Grid = summaryGrid(*PatientInfoQuery, 8, 392, 410);
    auto* summariesLabel = AddLabel(430, 376, 120, 14, false);
    summariesLabel->setText(QStringLiteral("Summaries"));
    Analysis_Grid = summaryGrid(*AnalysisQuery, 430, 392, 226);

    ShowAllCheckbox = new QCheckBox(QStringLiteral("Show All"), dialog);
    ShowAllCheckbox->setGeometry(680, 392, 100, 20);
    // Uses clicked, which comes from the user and not from setChecked, so setting the box in code
    // needs its own call of the handler, as the constructor makes.
    QObject::connect(ShowAllCheckbox, &QCheckBox::clicked, [this] { ShowAllCheckboxClick(); });

    NewButton =
        AddButton("&Add Patient", 8, 470, 100, 28, mrNone, false, [this] { NewButtonClick(); });
    EditButton = AddButton("&Edit", 116, 470, 80, 28, mrNone, false, [this] { EditButtonClick(); });
    DeleteButton =
        AddButton("&Delete", 204, 470, 80, 28, mrNone, false, [this] { DeleteButtonClick(); });
    ImagesButton = AddButton("&Images", 292, 470, 80, 28, mrNone, false, [this] { ImagesButtonClick(); });
    // The list goes to a printer or a PDF file, so it can be printed
    // without a printer too.
    PrintButton = AddButton("&Print", 380, 470, 80, 28, mrNone, false, [this] { PrintButtonClick(); });
    // OK and Cancel carry a modal result and the other buttons carry mrNone; the handlers of these
    // two therefore only do their work and don't call EndModal.
    OkButton = AddButton("OK", 754, 470, 80, 28, mrOk, true, [this] { OkButtonClick(); });
    CancelButton =
        AddButton("Cancel", 846, 470, 80, 28, mrCancel, false, [this] { CancelButtonClick(); });

    keyFilter_ = std::make_unique<EscapeFilter>(*this);
    // The filter sits on the dialog and also on the grid, because the grid normally has the focus
    // and would see the key first. Esc pressed in a button or the check box travels up to the
    // dialog.
    dialog->installEventFilter(keyFilter_.get());
    PatientGrid->installEventFilter(keyFilter_.get());
    PatientGrid->setFocus();
}

void TPatientSelectForm::PatientsDBConnectionBeforeConnect() {
    PatientsDBConnection.Server = Server;
    PatientsDBConnection.DatabaseName = DatabasePath;
    PatientsDBConnection.Username = UserName;
    PatientsDBConnection.Password = Password;
}

void TPatientSelectForm::PatientsDBConnectionAfterConnect() {
    PatientQuery->DeleteSQL = "DELETE FROM PATIENT WHERE PATNUM = :OLD_PATNUM";
    // Runs between Connect and the first Open, so the saved widths, positions and heading are in
    // the query's lists when the rows arrive.
    LoadColumnLayout();
}

// Puts UserColumnLabel into the query's label list, then rebuilds the grid's model and announces
// the change for the headings from the first to the last column, so a visible grid shows the new
// text at once.
void TPatientSelectForm::SetUserColumnHeading() {
    ReplaceEntry(PatientQuery->FieldsDisplayLabel, "PATUSERDEFINED", UserColumnLabel);
    if (PatientGrid) {
        PatientGrid->Model().Rebuild();
        Q_EMIT PatientGrid->Model().headerDataChanged(Qt::Horizontal, 0,
                                                    PatientGrid->Model().columnCount() - 1);
    }
}

void TPatientSelectForm::LoadColumnLayout() {
    IBO::TIB_Query& q = *PatientQuery;
    const RegistryKey columns = RegistryKey::Open(HKEY_CURRENT_USER, ColumnsKey, false);
    if (columns.IsOpen()) {
        for (std::string& entry : q.FieldsDisplayWidth) {
            const std::string name = entry.substr(0, entry.find('='));
            const std::optional<int> width = columns.ReadInteger(name.c_str());
            // A missing value or a width below 1 keeps the built-in width, so a column can't be
            // loaded as invisible. A stored 200 for LNAME turns "LNAME=160" into "LNAME=200".
            if (width && *width >= 1) {
                entry = name + "=" + std::to_string(*width);
            }
        }
    }
    const RegistryKey positions = RegistryKey::Open(HKEY_CURRENT_USER, PositionsKey, false);
    if (positions.IsOpen()) {
        // Each place is replaced on its own: with "FNAME" in Col0, the first field LNAME becomes
        // FNAME. The result is a proper reordering only if the stored names form a whole set,
        // which SaveColumnLayout provides by writing every place. An empty or missing value keeps
        // the built-in field.
        for (size_t j = 0; j < q.FieldsIndex.size(); ++j) {
            const std::string name =
                positions.ReadString(("Col" + std::to_string(j)).c_str()).value_or("");
            if (!name.empty()) {
                q.FieldsIndex[j] = name;
            }
        }
    }
    const std::string label =
        RegistryKey::Create(HKEY_CURRENT_USER, UserDefinedKey).ReadString("Label").value_or("");
    if (!label.empty()) {
        UserColumnLabel = label;
        SetUserColumnHeading();
    }
}

void TPatientSelectForm::SaveColumnLayout() {
    const IBO::TIB_Query& q = *PatientQuery;
    // The old key is removed before writing, so widths of fields that are no longer in the list
    // don't stay behind. The positions below are treated the same way, where a shorter list would
    // otherwise leave old Col values at its end.
    RegDeleteTree(HKEY_CURRENT_USER, ColumnsKey);
    RegDeleteKey(HKEY_CURRENT_USER, ColumnsKey);
    {
        const RegistryKey columns = RegistryKey::Create(HKEY_CURRENT_USER, ColumnsKey);
        for (const std::string& entry : q.FieldsDisplayWidth) {
            const size_t eq = entry.find('=');
            // Splits at the first equals sign: in "LNAME=160" it is at index 5, so the name is the
            // first five characters and the number is read from index 6. An entry without the sign
            // is skipped.
            if (eq != std::string::npos) {
                columns.WriteInteger(entry.substr(0, eq).c_str(),
                                     std::atoi(entry.c_str() + eq + 1));
            }
        }
    }
    RegDeleteTree(HKEY_CURRENT_USER, PositionsKey);
    RegDeleteKey(HKEY_CURRENT_USER, PositionsKey);
    {
        const RegistryKey positions = RegistryKey::Create(HKEY_CURRENT_USER, PositionsKey);
        for (size_t i = 0; i < q.FieldsIndex.size(); ++i) {
            positions.WriteString(("Col" + std::to_string(i)).c_str(), q.FieldsIndex[i]);
        }
    }
    const RegistryKey database = RegistryKey::Open(HKEY_CURRENT_USER, calyra::DatabaseKey, true);
    // The key is opened, not created, so the Show All state is stored only where the database key
    // already exists.
    if (database.IsOpen()) {
        database.WriteInteger("ShowAll", ShowAllCheckbox && ShowAllCheckbox->isChecked() ? 1 : 0);
    }
}

// Adds the chosen patient numbers to SelectedPatients, then fills the caller's record from the row
// the query stands on. It appends without clearing, so a second call on the same form adds the
// numbers again.
void TPatientSelectForm::GetSelection() {
    IBO::TIB_Query& q = *PatientQuery;
    const std::vector<std::string> marks = q.SelectedBookmarks();
    // Without marks the current row is the choice; a RowNum() below 0 means there is none, and
    // nothing is added.
    if (marks.empty()) {
        if (q.Active() && q.RowNum() >= 0) {
            SelectedPatients.push_back(q.FieldByName("PATNUM").AsString());
        }
    } else {
        for (const std::string& mark : marks) {
            // Going to a mark moves the query. After the loop it stands on the last mark found, so
            // with several marked patients that one fills the record below. Marks that can't be
            // found are skipped.
            if (q.GotoBookmark(mark)) {
                SelectedPatients.push_back(q.FieldByName("PATNUM").AsString());
            }
        }
    }
    // The record is optional: a caller that passed null gets only SelectedPatients.
    if (!Patient || !q.Active() || q.RowNum() < 0) {
        return;
    }
    try {
        const TIB_Value birth = q.FieldByName("BIRTHDATE");
        // A null birth date leaves the record's earlier date as it was, whereas null text fields
        // are set to empty strings.
        if (!birth.IsNull()) {
            int year = 0, month = 0, day = 0;
            birth.AsDate().GetDate(year, month, day);
            Patient->SetBirthDate(static_cast<unsigned short>(year),
                                  static_cast<unsigned short>(month),
                                  static_cast<unsigned short>(day));
        }
        Patient->FirstName = Text(q.FieldByName("FNAME"));
        Patient->LastName = Text(q.FieldByName("LNAME"));
        Patient->Sex = Text(q.FieldByName("GENDER"));
        Patient->PatNum = static_cast<int>(q.FieldByName("PATNUM").AsInteger());
        Patient->Initial = Text(q.FieldByName("INITIAL"));
        Patient->PatientId = Text(q.FieldByName("PATIENTID"));
        Patient->UserDefined = Text(q.FieldByName("PATUSERDEFINED"));
        Patient->PatImage = static_cast<int>(q.FieldByName("PATIMAGE").AsInteger());
        // The notes come from a detail query, so they belong to the row chosen above. If it isn't
        // open, the record's notes are emptied.
        Patient->Notes =
            NotesQuery->Active() ? Text(NotesQuery->FieldByName("PATNOTES")) : std::string();
    } catch (const IBPP::Exception&) {
        // The fields read so far keep their new values.
    }
}

void TPatientSelectForm::OkButtonClick() {
    GetSelection();
    // Keeps the order in use, negative when descending, for the caller to read from OrderingChosen
    // after the dialog closes.
    OrderingChosen = PatientQuery->OrderingItemNo();
}

void TPatientSelectForm::PatientGridCellDblClick() {
    GetSelection();
    OrderingChosen = PatientQuery->OrderingItemNo();
    // A double click has no button with a modal result behind it, so the dialog is ended here.
    EndModal(mrOk);
}

void TPatientSelectForm::CancelButtonClick() {
    PatientQuery->Cancel();
    NotesQuery->Cancel();
}

void TPatientSelectForm::FormKeyDown(UINT key) {
    FormKeyDown(key, TickNow());
}

// Closes the dialog on two Esc presses less than 1000 ms apart. Presses at 5000 and 5600 differ by
// 600 and close it. Presses at 5000 and 7000 don't, and the second isn't kept as a new first: a
// press at 7300 starts a new pair. The tick is a parameter so the timing can be given from
// outside.
void TPatientSelectForm::FormKeyDown(UINT key, unsigned tick) {
    if (key != VK_ESCAPE_KEY) {
        return;
    }
    if (LastEscapeTick == 0) {
        // Zero in LastEscapeTick means that no press is waiting, so a real tick of 0 is stored as
        // 1.
        LastEscapeTick = tick == 0 ? 1 : tick;
        return;
    }
    const unsigned first = LastEscapeTick;
    LastEscapeTick = 0;
    // Unsigned subtraction stays right when the counter wraps between the presses: a first tick
    // 100 below the wrap and a second at 200 give 300.
    if (tick - first < 1000) {
        PatientQuery->Cancel();
        EndModal(mrCancel);
    }
}

void TPatientSelectForm::ShowAllCheckboxClick() {
    try {
        PatientQuery->SetParam("DISPLAY_INACTIVE",
                               TIB_Value::Integer(ShowAllCheckbox->isChecked() ? 1 : 0));
    } catch (const IBPP::Exception& e) {
        MessageBox(nullptr, e.what(), "Database Error", MB_OK);
    }
}

// A left click is passed on to the grid's own title handling. A right click asks for the
// user-defined column's heading, whichever column was hit, since the number isn't used on that
// path.
void TPatientSelectForm::PatientGridTitleClick(int column, bool rightButton) {
    if (!rightButton) {
        PatientGrid->TitleClick(column);
        return;
    }
    TTextForm form(nullptr, "Change Label", "Enter a new label for the user defined column.");
    // Cancelling or entering nothing keeps the present heading; an empty label is therefore never
    // stored from here.
    if (form.ShowModal() != mrOk || form.Text.empty()) {
        return;
    }
    RegistryKey::Create(HKEY_CURRENT_USER, UserDefinedKey).WriteString("Label", form.Text);
    UserColumnLabel = form.Text;
    SetUserColumnHeading();
}

// Opens the edit form, with an empty number for a new patient, and reloads the list only after OK.
// The notes have their own query and are refreshed on request.
void TPatientSelectForm::RunEditForm(const std::string& patientNumber, bool refreshNotes) {
    try {
        TPatientEditForm form(nullptr, patientNumber, Server, DatabasePath, UserName, Password,
                              RemoteDatabase, LogEnabled);
        const int result = form.ShowModal();
        const std::string saved = form.SavedPatientNumber;
        if (result == mrOk) {
            PatientQuery->Refresh();
            if (refreshNotes) {
                NotesQuery->Refresh();
            }
            if (!saved.empty()) {
                // The refreshed list may hold the patient at another place, or for the first time,
                // so the row is found again by its number.
                PatientQuery->Locate("PATNUM", TIB_Value::Integer(std::atoll(saved.c_str())));
            }
        }
    } catch (const IBPP::Exception& e) {
        MessageBox(nullptr, e.what(), "Database Error", MB_OK | MB_ICONHAND);
    }
    PatientGrid->setFocus();
}

void TPatientSelectForm::NewButtonClick() {
    RunEditForm(std::string(), false);
}

void TPatientSelectForm::EditButtonClick() {
    if (!PatientQuery->Active() || PatientQuery->RowNum() < 0) {
        PatientGrid->setFocus();
        return;
    }
    RunEditForm(PatientQuery->FieldByName("PATNUM").AsString(), true);
}

calyra::TDatabaseLogin TPatientSelectForm::Login() const {
    calyra::TDatabaseLogin login;
    login.Server = Server;
    login.DatabasePath = DatabasePath;
    login.UserName = UserName;
    login.Password = Password;
    login.RemoteDatabase = RemoteDatabase;
    return login;
}

void TPatientSelectForm::ImagesButtonClick() {
    if (!PatientQuery->Active() || PatientQuery->RowNum() < 0) {
        PatientGrid->setFocus();
        return;
    }
    std::string name = PatientQuery->FieldByName("FNAME").AsString() + " ";
    const IBO::TIB_Value initial = PatientQuery->FieldByName("INITIAL");
    // A null initial is left out altogether; otherwise the name would have a lone full stop
    // between its two parts.
    if (!initial.IsNull()) {
        name += initial.AsString() + ". ";
    }
    name += PatientQuery->FieldByName("LNAME").AsString();
    const int number = static_cast<int>(PatientQuery->FieldByName("PATNUM").AsInteger());

    int result = mrCancel;
    int chosen = 0;
    {
        calyra::TPatientImageForm images(number, name, Login());
        result = images.ShowModal();
        chosen = images.ChosenImage;
    }
    PatientGrid->setFocus();
    // Only OK with an image number above 0 changes anything; chosen starts at 0, so no choice
    // leaves the patient's image as it is.
    if (result != mrOk || chosen <= 0) {
        return;
    }
    try {
        // ImageQuery is linked to the current patient, so the edit goes to the row whose images
        // were shown. The list has its own copy of PATIMAGE, which GetSelection reads, and needs
        // the refresh to see the new number. On failure the open edit is cancelled.
        ImageQuery->Edit();
        ImageQuery->SetFieldValue("PATIMAGE", IBO::TIB_Value::Text(std::to_string(chosen)));
        ImageQuery->Post();
        PatientQuery->Refresh();
    } catch (const IBPP::Exception& e) {
        ImageQuery->Cancel();
        MessageBox(nullptr, e.what(), "Database Error", MB_OK | MB_ICONHAND);
    }
}

void TPatientSelectForm::PrintButtonClick() {
    try {
        // The report connects separately and gets the grid's order, filter and heading, so
        // printing doesn't move the grid's row or marks. A failed connection leaves the
        // constructor as an exception and is shown below.
        calyra::TPatientReport report(Login(), PatientQuery->OrderingItemNo(), ShowAllCheckbox->isChecked(), UserColumnLabel);
        report.Run();
    } catch (const IBPP::Exception& e) {
        MessageBox(nullptr, e.what(), "Database Error", MB_OK | MB_ICONHAND);
    }
}

void TPatientSelectForm::DeleteButtonClick() {
    try {
        if (PatientQuery->Active() && !PatientQuery->IsEmpty()) {
            // The patient's report requests go with the patient: the
            // question says how many billed reports are still to come.
            const int patnum = static_cast<int>(PatientQuery->FieldByName("PATNUM").AsInteger());
            // Built afresh from the constant text each time, so the note about one patient's
            // requests isn't carried into the question for the next. It has to be set before
            // Delete.
            PatientQuery->DeletePrompt =
                std::string(DeletePrompt) +
                clyrdb::PendingReportsNote(clyrdb::PendingRequestsOfPatient(PatientsDBConnection.Database(), patnum),
                                   "patient");
            PatientQuery->Delete();
        }
    } catch (const IBPP::Exception& e) {
        MessageBox(nullptr, e.what(), "Database Error", MB_OK | MB_ICONHAND);
    }
    PatientGrid->setFocus();
}

void TPatientSelectForm::FormClose() {
    // The connection is dropped last, after its queries. An exception from one Close skips the
    // steps after it; the destructor catches it.
    AnalysisQuery->Close();
    PatientInfoQuery->Close();
    PatientQuery->Close();
    NotesQuery->Close();
    ImageQuery->Close();
    PatientsDBConnection.Disconnect();
}

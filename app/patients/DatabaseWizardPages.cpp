// The pages of the database wizard with their controls, and the handlers
// of those controls: the browse dialogs, the grids of known databases and
// backups, the alias editor, the server ping, the report options and the
// default user button.

#include "app/patients/DatabaseWizard.h"

#include "app/patients/AliasFile.h"
#include "app/patients/DatabaseConfig.h"
#include "app/patients/FirebirdServer.h"
#include "app/patients/FolderDialogs.h"
#include "app/patients/RegistryKey.h"
#include "platform/owl/FileDialog.h"
#include "platform/owl/KeptText.h"
#include "platform/owl/QtText.h"
#include "platform/win/Cp1252.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <thread>

namespace calyra {

namespace {

namespace fs = std::filesystem;

// Builds the wizard's controls once and connects them to handlers, which copy values between
// grids, edit boxes and result fields. Control flows from a Qt signal or an event hook to a public
// handler, so a caller can run the same handler directly. Text lives in two forms, program text in
// code page 1252 and file names in the file system's spelling, and each cell or box must be read
// the way it was written. The alias editor shares AliasRow, counted from 1, between its signals
// and buttons. The ping runs on its own thread, since a name lookup has no time limit here.
constexpr const char* kFdbFilter = "Calyra database files (*.FDB)|*.FDB";
constexpr const char* kFbkFilter = "Calyra database backup files (*.FBK)|*.FBK";
constexpr const char* kOldFilter = "old Calyra database files (PATIENTS.DB)|PATIENTS.DB";
constexpr const char* kNewDatabaseTitle = "Choose a Folder and Database File Name";
constexpr int kGridRowHeight = 20;

// Program text is code page 1252 while Qt holds Unicode, so the conversion goes through UTF-8.
// File names do not take this way; they go through OWL::QtFileName and OWL::FileSystemName
// instead.
QString ToQt(const std::string& text) {
    return QString::fromStdString(win::Cp1252ToUtf8(text));
}

std::string FromQt(const QString& text) {
    return win::Utf8ToCp1252(text.toStdString());
}

std::string Upper(std::string text) {
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char would give for accented letters above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string Text(const QLineEdit* edit) {
    return FromQt(edit->text());
}

// Reads a cell written by SetCell; one written by SetPathCell must be read with PathCell, or the
// name may come back in another spelling. A row of -1 or a cell without an item gives an empty
// string, so callers can pass currentRow() unchecked.
std::string Cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? FromQt(item->text()) : std::string();
}

void SetCell(QTableWidget& grid, int row, int column, const std::string& text) {
    // The grid takes ownership of the new item and deletes the one it replaces, so a pointer to
    // the cell's former item must not be kept across this call.
    grid.setItem(row, column, new QTableWidgetItem(ToQt(text)));
}

// Cells that hold a file name, kept in the file system's spelling.
std::string PathCell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? OWL::FileSystemName(item->text()) : std::string();
}

void SetPathCell(QTableWidget& grid, int row, int column, const std::string& path) {
    grid.setItem(row, column, new QTableWidgetItem(OWL::QtFileName(path)));
}

// The folder a browse dialog starts in for an edit's text: the text itself
// when it is a folder, else the folder of the file it names.
std::string FolderOf(const std::string& text) {
    // The error_code overload keeps a missing or unreadable path from throwing; such a path simply
    // counts as no folder. So "/data/X.FDB" gives "/data", and so does "/data/Backup" as long as
    // that folder does not exist. A bare file name gives an empty string.
    std::error_code error;
    if (fs::is_directory(text, error)) {
        return text;
    }
    return fs::path(text).parent_path().string();
}

// The file name and extension of a path.
std::string NameOf(const std::string& text) {
    return fs::path(text).filename().string();
}

// Appends `extension` to a chosen file whose upper-cased form holds none.
std::string WithExtension(const std::string& file, const char* extension) {
    // The extension must be passed in capitals, because it is looked for in the capitalised name.
    // "new" becomes "new.FDB", while "new.fdb" is returned as the user wrote it.
    return Upper(file).find(extension) == std::string::npos ? file + extension : file;
}

// Watches a widget's key presses and focus for the wizard.
class EventHook : public QObject {
public:
    using Handler = std::function<bool(QEvent*)>;
    // The hook belongs to its parent QObject and is deleted with it, so the handler may refer to
    // anything that lives at least as long as that parent.
    EventHook(QObject* parent, Handler handler) : QObject(parent), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A handler that returns true ends the event here: neither the base class nor the watched
        // widget sees it. Handlers that only observe must return false.
        return handler_(event) || QObject::eventFilter(watched, event);
    }

private:
    Handler handler_;
};

// The path cells of the alias editor: edited with an ellipsis button that
// opens the file dialog for the row.
class AliasPathDelegate : public QStyledItemDelegate {
public:
    AliasPathDelegate(QObject* parent, std::function<void()> browse)
        : QStyledItemDelegate(parent), browse_(std::move(browse)) {}

    // Column 1 gets a small composite editor, a line edit beside a button; other columns keep the
    // standard editor. Because the editor is then a plain QWidget, setEditorData and setModelData
    // have to look up the line edit inside it themselves.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() != 1) {
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
        auto* editor = new QWidget(parent);
        auto* layout = new QHBoxLayout(editor);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* edit = new QLineEdit(editor);
        edit->setFrame(false);
        layout->addWidget(edit);
        auto* button = new QToolButton(editor);
        button->setText(QStringLiteral("..."));
        layout->addWidget(button);
        // The view gives the focus to the outer widget; the proxy passes it on, so that the user
        // can type into the line edit at once.
        editor->setFocusProxy(edit);
        // createEditor is const, but the signals emitted below are not, so the lambda needs a
        // non-const pointer to the delegate.
        auto* self = const_cast<AliasPathDelegate*>(this);
        // The editor is the context object of this connection, so the connection ends with the
        // editor. The order inside matters: the text is committed, the editor is closed, and only
        // then does the dialog open, which reads the committed path as its proposal and may write
        // a new one into the cell.
        QObject::connect(button, &QToolButton::clicked, editor, [self, editor] {
            // The edit's text goes back into the cell before the dialog
            // may replace it.
            Q_EMIT self->commitData(editor);
            Q_EMIT self->closeEditor(editor);
            self->browse_();
        });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // Both conditions are needed: the column tells whether createEditor built the composite
        // editor, and the lookup yields the line edit within it. Anything else falls through to
        // the standard behaviour.
        if (auto* edit = editor->findChild<QLineEdit*>(); edit && index.column() == 1) {
            edit->setText(index.data().toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* edit = editor->findChild<QLineEdit*>(); edit && index.column() == 1) {
            // QTableWidgetItem keeps one value for its display and edit roles, so the path stored
            // here is the one that PathCell later reads through text().
            model->setData(index, edit->text());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    std::function<void()> browse_;
};

// ---- the server ping ----

struct PingState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    TServerPing result;
};

// A TCP connection to the first address of `host` that accepts one on
// `service` before `deadline`.
TServerPing ConnectOnce(const std::string& host, const std::string& service,
                        std::chrono::steady_clock::time_point deadline) {
    addrinfo hints{};
    // Leaving the family open makes the lookup return both IPv4 and IPv6 addresses, which the loop
    // below tries in the order received.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    // The lookup blocks for as long as the resolver takes and knows nothing of the deadline; that
    // is why this function runs on a detached thread. The service may be a port number as text or
    // a service name known to the system.
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses) != 0 || !addresses) {
        return {};
    }
    TServerPing result;
    // The loop ends with the first address that both connects and can be written as text. A socket
    // that fails to open moves on to the next address, and each opened socket is closed within its
    // own round.
    for (const addrinfo* address = addresses; address && !result.Replied;
         address = address->ai_next) {
        const int socket =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (socket < 0) {
            continue;
        }
        ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
        bool connected = ::connect(socket, address->ai_addr, address->ai_addrlen) == 0;
        // On a non-blocking socket EINPROGRESS means the connection is under way; any other error
        // counts as a refusal by this address.
        if (!connected && errno == EINPROGRESS) {
            // Each address gets what is left until the shared deadline, not a time-out of its own.
            // With 1000 ms in all, a first address that refuses after 200 ms leaves about 800 ms
            // for the next. The count must be checked before poll, since a negative time-out would
            // make it wait without end.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{socket, POLLOUT, 0};
            if (left.count() > 0 && ::poll(&wait, 1, static_cast<int>(left.count())) == 1) {
                // A socket also becomes ready when the connection fails, so poll returning 1
                // proves nothing by itself. SO_ERROR holds the outcome, and only zero means
                // connected.
                int error = 0;
                socklen_t size = sizeof error;
                connected =
                    ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
            }
        }
        if (connected) {
            char text[NI_MAXHOST] = {};
            // NI_NUMERICHOST writes the address in digits and avoids a reverse name lookup, which
            // could block past the deadline.
            if (::getnameinfo(address->ai_addr, address->ai_addrlen, text, sizeof text, nullptr, 0,
                              NI_NUMERICHOST) == 0) {
                result.Replied = true;
                result.Address = text;
            }
        }
        ::close(socket);
    }
    ::freeaddrinfo(addresses);
    return result;
}

} // namespace

// Splits the server text at the first slash. "DBHOST/3051" gives host "DBHOST" and service "3051";
// "DBHOST" and "DBHOST/" both use the default port. A text that is empty or begins with a slash
// has no host and returns at once without a reply.
TServerPing PingFirebirdServer(const std::string& server, int timeoutMs) {
    const std::size_t slash = server.find('/');
    const std::string host = server.substr(0, slash);
    std::string service = slash == std::string::npos ? std::string() : server.substr(slash + 1);
    if (service.empty()) {
        service = std::to_string(FirebirdServerPort);
    }
    if (host.empty()) {
        return {};
    }
    // The deadline is fixed before the thread starts, so the lookup and the connection use up the
    // same time budget. A negative time-out is treated as zero.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // The lookup and the connection run on a thread of their own, so that a
    // name server that does not answer holds the caller no longer than the
    // time-out; the thread keeps the shared state alive until it ends.
    auto state = std::make_shared<PingState>();
    // Host, service and deadline are captured by value because this function may return, and its
    // locals vanish, while the thread is still in the lookup. For the same reason the thread is
    // detached: joining it would wait for the lookup after all.
    std::thread([state, host, service, deadline] {
        TServerPing result = ConnectOnce(host, service, deadline);
        // The lock is taken only after the connection attempt; holding it during the attempt would
        // keep the waiting caller from returning at its deadline.
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->result = std::move(result);
        state->finished = true;
        state->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(state->mutex);
    // The predicate covers a thread that finished before the wait began as well as spurious
    // wake-ups. On a time-out the result is not read; the thread may still store one later, which
    // nobody looks at.
    if (!state->done.wait_until(lock, deadline, [&] { return state->finished; })) {
        return {};
    }
    return state->result;
}

// ---- the registry lists in grids ----

void FillDatabaseGrids(HKEY root, const std::string& key, QTableWidget& first,
                       QTableWidget& second, bool namesArePaths) {
    const RegistryKey list = RegistryKey::Create(root, key);
    if (!list.IsOpen()) {
        return;
    }
    // Both grids are filled at the same row numbers, counted from the end of the first grid. A
    // second grid that is shorter is lengthened below.
    int row = first.rowCount();
    for (const std::string& entry : list.SubKeyNames()) {
        const RegistryKey values = RegistryKey::Open(list.Handle(), entry, false);
        if (!values.IsOpen()) {
            continue;
        }
        const std::string name = values.ReadString("Name").value_or("");
        const std::string path = values.ReadString("Path").value_or("");
        // A skipped entry takes up no row, since `row` advances only after a complete one. Of
        // three entries whose second has no path, the first and third land in adjacent rows.
        if (name.empty() || path.empty()) {
            continue;
        }
        for (QTableWidget* grid : {&first, &second}) {
            grid->setRowCount(std::max(grid->rowCount(), row + 1));
            if (namesArePaths) {
                // The choice here decides how column 0 must be read later: PathCell for the backup
                // lists, Cell for the database lists. The click handlers of the grids rely on it.
                SetPathCell(*grid, row, 0, name);
            } else {
                SetCell(*grid, row, 0, name);
            }
            SetPathCell(*grid, row, 1, path);
        }
        ++row;
    }
    for (QTableWidget* grid : {&first, &second}) {
        grid->setRowCount(std::max(row, 1));
        // Row 0 is preselected only when the grid has no current row, so an existing choice
        // survives. Because the grid normally lacks the focus at this point, the selection
        // handlers do not run; the Enter handlers pick the row up later.
        if (grid->currentRow() < 0) {
            grid->setCurrentCell(0, 0);
        }
    }
}

// ---- TRadioGroup ----

TRadioGroup::TRadioGroup(QWidget* parent, const std::string& caption,
                         const std::vector<std::string>& items, int columns)
    : QGroupBox(ToQt(caption), parent), Buttons(new QButtonGroup(this)),
      Columns(std::max(columns, 1)) {
    for (const std::string& item : items) {
        AddItem(item);
    }
    // idClicked comes only from a user's click, or a simulated one. SetItemIndex checks a button
    // without it, so setting the group from code never runs OnClick. The member is read at each
    // click and may therefore be assigned or changed after construction.
    QObject::connect(Buttons, &QButtonGroup::idClicked, this, [this] {
        if (OnClick) {
            OnClick();
        }
    });
}

int TRadioGroup::ItemIndex() const {
    // QButtonGroup answers -1 when nothing is checked. That cannot be mistaken for an item, since
    // AddItem numbers the buttons from 0.
    return Buttons->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = Buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while all
    // are cleared and then restored. An index without a button, such as -1, leads here and leaves
    // the group without a choice.
    Buttons->setExclusive(false);
    for (QAbstractButton* button : Buttons->buttons()) {
        button->setChecked(false);
    }
    Buttons->setExclusive(true);
}

int TRadioGroup::Count() const {
    return static_cast<int>(Buttons->buttons().size());
}

std::string TRadioGroup::Item(int index) const {
    const QAbstractButton* button = Buttons->button(index);
    return button ? FromQt(button->text()) : std::string();
}

void TRadioGroup::AddItem(const std::string& text) {
    auto* button = new QRadioButton(ToQt(text), this);
    // Count() is evaluated before the button joins the group, so the first item gets id 0 and each
    // later one the next number. Item, SetItemIndex and Arrange all depend on ids being equal to
    // positions.
    Buttons->addButton(button, Count());
    button->show();
    Arrange();
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    Arrange();
}

// Rows of 20 pixels (closer when the group is short), in columns of equal
// width, below the caption.
void TRadioGroup::Arrange() {
    // Items run down each column first. For the day group, 400 by 110 pixels with 8 items in 2
    // columns, rows is (8 + 1) / 2 = 4, the height is 86 / 4 = 21 cut to 20, and the column width
    // is 384 / 2 = 192. Item 7 then lies in column 1, row 3, at x = 202 and y = 80.
    const int count = Count();
    const int rows = (count + Columns - 1) / Columns;
    if (rows == 0) {
        return;
    }
    const int top = 20;
    // The floor of 16 also covers a group that has not got its size yet, where the division gives
    // zero or less. The next resize event arranges the buttons again.
    const int rowHeight = std::max(16, std::min(20, (height() - top - 4) / rows));
    const int columnWidth = (width() - 16) / Columns;
    for (int i = 0; i < count; ++i) {
        Buttons->button(i)->setGeometry(10 + (i / rows) * columnWidth, top + (i % rows) * rowHeight,
                                        columnWidth - 4, rowHeight);
    }
}

// ---- the pages ----

QWidget* TDB_Wizard::AddPage(const char* name, const char* caption) {
    // The page has no parent until addTab hands it to PageControl, which then owns it. Its tab
    // starts hidden, because the wizard shows one page at a time through ActivatePage.
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    const int index = PageControl->addTab(page, ToQt(caption));
    PageControl->setTabVisible(index, false);
    return page;
}

QTableWidget* TDB_Wizard::AddGrid(QWidget* page, int x, int y, int w, int h, int firstWidth,
                                  int secondWidth) {
    auto* grid = new QTableWidget(0, 2, page);
    grid->setGeometry(x, y, w, h);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    grid->verticalHeader()->setMinimumSectionSize(kGridRowHeight);
    grid->setColumnWidth(0, firstWidth);
    grid->setColumnWidth(1, secondWidth);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Grids are for choosing whole rows and cannot be edited. The alias editor starts from the
    // same grid and reverses the selection and edit settings afterwards.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return grid;
}

// Creates every page, then the buttons, then the event hooks. The order counts at the end: the
// form's key preview is installed on the controls that exist at that moment, so a control added
// after that loop would not be previewed.
void TDB_Wizard::BuildPages() {
    QDialog* dialog = GetDialog();
    PageControl = new QTabWidget(dialog);
    PageControl->setGeometry(4, 4, 744, 292);
    PageControl->setTabPosition(QTabWidget::South);
    PageControl->setFocusPolicy(Qt::NoFocus);
    PageControl->tabBar()->setFocusPolicy(Qt::NoFocus);

    auto label = [this](QWidget* page, const char* text, int x, int y, int w, int h = 16) {
        QLabel* l = new QLabel(ToQt(text), page);
        l->setGeometry(x, y, w, h);
        // Labels of the standard height hold one line and do not wrap; a taller label is taken to
        // be a paragraph.
        l->setWordWrap(h > 16);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    auto edit = [](QWidget* page, int x, int y, int w) {
        auto* e = new QLineEdit(page);
        e->setGeometry(x, y, w, 21);
        return e;
    };
    // A box for a file name, kept in the file system's spelling.
    auto pathEdit = [&edit](QWidget* page, int x, int y, int w) {
        QLineEdit* e = edit(page, x, y, w);
        OWL::KeepAsFileSystemName(*e);
        return e;
    };
    auto button = [](QWidget* page, const char* text, int x, int y, std::function<void()> click,
                     int w = 75) {
        auto* b = new QPushButton(ToQt(text), page);
        b->setGeometry(x, y, w, 25);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press whichever of them Qt picked.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, std::move(click));
        return b;
    };
    // A page holding a heading, a prompt, a path edit and its browse button.
    auto pathPage = [&](QWidget* page, const char* heading, const char* prompt,
                        QLineEdit*& pathBox, QPushButton*& browse, std::function<void()> click) {
        label(page, heading, 24, 16, 690);
        label(page, prompt, 24, 56, 690);
        pathBox = pathEdit(page, 24, 76, 600);
        browse = button(page, "Browse", 636, 74, std::move(click));
    };

    StartPage = AddPage("StartPage", "Start");
    auto* bevel = new QFrame(StartPage);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(8, 6, 722, 254);
    QLabel* welcome = label(StartPage, "Welcome to the Patient Database Wizard", 24, 16, 500, 20);
    QFont bold = welcome->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    welcome->setFont(bold);
    label(StartPage, "Choose a task from the list. ", 24, 44, 300);
    label(StartPage, "Select Next to continue.", 24, 62, 300);
    // StartItemTask turns an item's position into a task, so items must not be added or moved here
    // without changing that function too. The same holds for MaintenanceGroup and
    // MaintenanceItemTask.
    TaskRadioGroup =
        new TRadioGroup(StartPage, "",
                        {"None", "Create a new (empty) database", "Change to a different database",
                         "Import from another database", "Database backup/maintenance",
                         "Database Report", "Database Password"});
    TaskRadioGroup->setGeometry(24, 84, 330, 172);
    TaskRadioGroup->SetItemIndex(0);
    label(StartPage, "Current Database", 380, 84, 300);
    DBName = new QPlainTextEdit(StartPage);
    DBName->setGeometry(380, 102, 340, 60);
    DBName->setReadOnly(true);
    DBName->setFocusPolicy(Qt::NoFocus);

    ConnectPage = AddPage("ConnectPage", "Connect");
    label(ConnectPage,
          "Change the current database connection. Choose the desired type of connection and "
          "click Next to continue.",
          24, 16, 690, 32);
    ConnectGroup = new TRadioGroup(
        ConnectPage, "",
        {"Connect to a local database", "Connect to a database on a network server"});
    ConnectGroup->setGeometry(24, 60, 400, 70);
    ConnectGroup->SetItemIndex(0);

    MaintenancePage = AddPage("MaintenancePage", "Maintenance");
    label(MaintenancePage, "Choose a database maintenance task and click Next to continue.", 24, 16,
          690);
    MaintenanceGroup = new TRadioGroup(
        MaintenancePage, "",
        {"Backup the current database", "Restore the current database",
         "Repair the current database", "Delete a backup file", "Delete a database",
         "Manage Aliases", "Convert an old (pre-Version 5) database", "Database Location"});
    MaintenanceGroup->setGeometry(24, 44, 400, 190);
    MaintenanceGroup->SetItemIndex(0);

    CreatePage = AddPage("CreatePage", "Create");
    pathPage(CreatePage, "Create an empty database.",
             "Choose a folder and filename for the new database (filename must end with .FDB)",
             CreateDatabaseEdit, CreateBrowseButton, [this] { CreateBrowseButtonClick(); });

    ConnectLocalPage = AddPage("ConnectLocalPage", "Local");
    label(ConnectLocalPage, "Connect to an existing patient database on your computer.", 24, 10,
          690);
    label(ConnectLocalPage, "Enter a new connection", 24, 34, 300);
    label(ConnectLocalPage, "Path", 24, 58, 40);
    LocalDBPathEdit = pathEdit(ConnectLocalPage, 70, 56, 540);
    LocalBrowseButton =
        button(ConnectLocalPage, "Browse", 620, 54, [this] { LocalBrowseButtonClick(); });
    label(ConnectLocalPage, "Name", 24, 86, 40);
    LocalDBNameEdit = edit(ConnectLocalPage, 70, 84, 240);
    label(ConnectLocalPage, "or choose a previous connection", 24, 114, 300);
    LocalDBGrid = AddGrid(ConnectLocalPage, 24, 132, 700, 122, 167, 578);
    // AddGrid fixes the column widths; this grid alone lets the user drag them. Its columns take
    // 167 + 578 = 745 pixels in a grid 700 wide.
    LocalDBGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    ConnectNetworkPage = AddPage("ConnectNetworkPage", "Network");
    label(ConnectNetworkPage, "Connect to a patient database on your network.", 24, 8, 690);
    label(ConnectNetworkPage, "Enter the network server name  (for example, MYNETWORKSERVER)", 24,
          32, 690);
    ServerNameEdit = edit(ConnectNetworkPage, 24, 50, 260);
    PingButton = button(
        ConnectNetworkPage, "Ping Server", 296, 48, [this] { PingButtonClick(); }, 90);
    PingStatus = label(ConnectNetworkPage, "", 396, 53, 330);
    label(ConnectNetworkPage, "Enter the database alias (for example, CALYRA)", 24, 82, 690);
    ServerAliasEdit = pathEdit(ConnectNetworkPage, 24, 100, 260);
    label(ConnectNetworkPage,
          "Or, enter the server's database file path. (for example, "
          "C:\\Users\\Public\\Documents\\Calyra\\Database\\calyra.fdb",
          24, 132, 700);
    ServerFileEdit = pathEdit(ConnectNetworkPage, 24, 150, 600);
    label(ConnectNetworkPage, "(Requires administrator privileges)", 24, 176, 300);
    ConnectNetworkPrompt = label(ConnectNetworkPage, "", 24, 204, 690);
    ConnectNetworkPrompt->setStyleSheet(QStringLiteral("color: red;"));

    ConvertPage1 = AddPage("ConvertPage1", "Convert");
    pathPage(ConvertPage1,
             "Convert an old patient database to the new (Version 5 or later) format.",
             "Select the location of the old database (PATIENTS.DB).", OldDBPathEdit,
             BrowseOldButton, [this] { BrowseOldButtonClick(); });

    ConvertPage2 = AddPage("ConvertPage2", "New Database");
    pathPage(ConvertPage2, "Select the location for the new database.",
             "Enter a folder and filename for the new database (filename must end with .FDB)",
             NewDBPathEdit, BrowseNewButton, [this] { BrowseNewButtonClick(); });

    BackupPage = AddPage("BackupPage", "Backup");
    pathPage(BackupPage, "Make a backup copy of the current database.",
             "Select a name for the backup", BackupEdit, BackupBrowseButton,
             [this] { BackupBrowseButtonClick(); });

    RestorePage = AddPage("RestorePage", "Restore");
    label(RestorePage, "Restore the current database from a backup copy.", 24, 10, 690);
    RestoreGrid = AddGrid(RestorePage, 24, 32, 700, 150, 379, 400);
    label(RestorePage, "Backup file to restore", 24, 192, 300);
    RestoreEdit = pathEdit(RestorePage, 24, 210, 600);
    RestoreBrowseButton =
        button(RestorePage, "Browse", 636, 208, [this] { RestoreBrowseButtonClick(); });

    DeletePage = AddPage("DeletePage", "Delete");
    label(DeletePage, "Select a database to delete", 24, 10, 690);
    DeleteGrid = AddGrid(DeletePage, 24, 32, 700, 200, 227, 499);

    ImportPage = AddPage("ImportPage", "Import");
    label(ImportPage,
          "Import data from another database. Patients, traces, summaries, and images will be "
          "inserted into the current database.",
          24, 16, 690, 32);
    label(ImportPage, "Select a database to import", 24, 56, 690);
    ImportPath = pathEdit(ImportPage, 24, 76, 600);
    ImportBrowseButton =
        button(ImportPage, "Browse", 636, 74, [this] { ImportBrowseButtonClick(); });

    DeleteBackupPage = AddPage("DeleteBackupPage", "Delete Backup");
    label(DeleteBackupPage, "Select a backup file to delete", 24, 10, 690);
    DeleteBackupGrid = AddGrid(DeleteBackupPage, 24, 32, 700, 200, 415, 530);

    AliasPage = AddPage("AliasPage", "Aliases");
    label(AliasPage,
          "An Alias is a short name for a database. Clients can use the alias when connecting "
          "instead of the Database Path.",
          24, 10, 690, 32);
    AliasListEditor = AddGrid(AliasPage, 24, 48, 640, 200, 122, 497);
    AliasListEditor->setHorizontalHeaderLabels(
        {QStringLiteral("Alias"), QStringLiteral("Database Path")});
    // Undoes AddGrid's row selection and edit lock: aliases are edited cell by cell, so a single
    // cell has to be selectable.
    AliasListEditor->setSelectionBehavior(QAbstractItemView::SelectItems);
    AliasListEditor->setEditTriggers(QAbstractItemView::AllEditTriggers);
    AliasListEditor->setItemDelegate(
        new AliasPathDelegate(AliasListEditor, [this] { AliasListEditorEditButtonClick(); }));
    AddAliasButton = button(
        AliasPage, "Add", 672, 48, [this] { AddAliasButtonClick(); }, 60);
    RemoveAliasButton = button(
        AliasPage, "Remove", 672, 80, [this] { RemoveAliasButtonClick(); }, 60);

    FinishPage = AddPage("FinishPage", "Finish");
    FinishPrompt = label(FinishPage, "Click Finish to continue", 24, 24, 690, 220);

    LocalCopyPage = AddPage("LocalCopyPage", "Local Copy");
    pathPage(LocalCopyPage, "Make a local copy of the remote server database.",
             "Choose a folder and filename for the new database (filename must end with .FDB)",
             LocalCopyEdit, LocalCopyBrowseButton, [this] { LocalCopyBrowseButtonClick(); });

    BackupServicePage = AddPage("BackupServicePage", "Backup Service");
    label(BackupServicePage,
          "The backup service will automatically create a backup of your database at the day "
          "and time you select.",
          24, 10, 690, 32);
    ServiceActiveCheckBox =
        new QCheckBox(QStringLiteral("Backup service active"), BackupServicePage);
    ServiceActiveCheckBox->setGeometry(24, 46, 300, 20);
    // The order follows the schedule's day numbers, which start at 1: Sunday is item 0 and day 1,
    // Saturday item 6 and day 7, "Every day" item 7 and day 8.
    DayGroupBox = new TRadioGroup(
        BackupServicePage, "Choose day of week",
        {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Every day"},
        2);
    DayGroupBox->setGeometry(24, 74, 400, 110);
    label(BackupServicePage, "Time of Day", 450, 78, 200);
    TimeOfDayEdit = edit(BackupServicePage, 450, 96, 60);
    // In a Qt input mask a 0 permits a digit without demanding one, so the box may stay partly
    // blank, and 99:99 fits the mask as well. The mask shapes the typing but does not prove a
    // valid time.
    TimeOfDayEdit->setInputMask(QStringLiteral("00:00;_"));
    TimeOfDayEdit->setMaxLength(5);
    TimeOfDayEdit->clear();
    label(BackupServicePage, "Number of backups to keep in history", 450, 130, 260);
    BackupHistoryEdit = edit(BackupServicePage, 450, 148, 60);
    BackupHistoryEdit->setText(QStringLiteral("10"));

    LocationPage = AddPage("LocationPage", "Location");
    pathPage(LocationPage, "Change the default location for database storage",
             "Database folder (must be on a local drive)", LocationEdit, LocationBrowseButton,
             [this] { LocationBrowseButtonClick(); });

    ReportPage = AddPage("ReportPage", "Report");
    QLabel* reportHeading = label(ReportPage, "Database Report", 24, 8, 300, 20);
    reportHeading->setFont(bold);
    label(ReportPage, "Display a report for the current database", 24, 32, 400);
    ReportFormatGroup = new TRadioGroup(ReportPage, "Choose report format",
                                        {"List Traces", "List Summaries", "Totals"});
    ReportFormatGroup->setGeometry(24, 56, 190, 90);
    ReportFormatGroup->SetItemIndex(0);
    ReportFormatGroup->OnClick = [this] { ReportFormatGroupClick(); };
    label(ReportPage, "Patient ID (Optional)", 236, 58, 190);
    ReportPatID = edit(ReportPage, 236, 76, 180);
    // textEdited comes only from the user's typing and not from setText, so the capitalised text
    // does not call this handler again. setText moves the cursor to the end, which is why its
    // position is saved and put back; otherwise typing in the middle of an ID would jump.
    QObject::connect(ReportPatID, &QLineEdit::textEdited, ReportPatID, [this](const QString& text) {
        const int cursor = ReportPatID->cursorPosition();
        ReportPatID->setText(text.toUpper());
        ReportPatID->setCursorPosition(cursor);
    });
    ReportFilterType = new QCheckBox(QStringLiteral("Filter by type"), ReportPage);
    ReportFilterType->setGeometry(236, 110, 180, 20);
    QObject::connect(ReportFilterType, &QCheckBox::clicked, [this] { ReportFilterTypeClick(); });
    TraceTypeList = new QComboBox(ReportPage);
    TraceTypeList->setGeometry(236, 132, 180, 22);
    for (const char* kind : {"JVA", "EMG", "EGN", "Mastication", "TScan", "MatScan"}) {
        TraceTypeList->addItem(QString::fromLatin1(kind));
    }
    // A combo box selects its first item by itself when items are added to an empty list, so the
    // selection has to be cleared after filling it.
    TraceTypeList->setCurrentIndex(-1);
    TraceTypeList->setEnabled(false);
    ReportDateCheckbox = new QCheckBox(QStringLiteral("Filter by date"), ReportPage);
    ReportDateCheckbox->setGeometry(440, 58, 200, 20);
    QObject::connect(ReportDateCheckbox, &QCheckBox::clicked,
                     [this] { ReportDateCheckboxClick(); });
    ReportDateGroupbox = new QGroupBox(QStringLiteral("Optional date range"), ReportPage);
    ReportDateGroupbox->setGeometry(440, 82, 280, 100);
    label(ReportDateGroupbox, "Starting date", 12, 28, 90);
    ReportDate1 = new QDateEdit(ReportDateGroupbox);
    ReportDate1->setGeometry(110, 24, 150, 22);
    ReportDate1->setCalendarPopup(true);
    label(ReportDateGroupbox, "Ending date", 12, 62, 90);
    ReportDate2 = new QDateEdit(ReportDateGroupbox);
    ReportDate2->setGeometry(110, 58, 150, 22);
    ReportDate2->setCalendarPopup(true);
    ReportDateGroupbox->setEnabled(false);
    ReportDate1->setEnabled(false);
    ReportDate2->setEnabled(false);

    PasswordPage = AddPage("PasswordPage", "Password");
    label(PasswordPage,
          "Enter the database user and password.  (Hint:don't change these unless absolutley "
          "necessary.)",
          24, 16, 690, 32);
    label(PasswordPage, "Username", 24, 60, 80);
    DBUsernameEdit = edit(PasswordPage, 110, 58, 200);
    label(PasswordPage, "Password", 24, 92, 80);
    DBPasswordEdit = edit(PasswordPage, 110, 90, 200);
    DBPasswordEdit->setEchoMode(QLineEdit::Password);
    DBPasswordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    DefaultPasswordButton =
        button(PasswordPage, "Default", 322, 88, [this] { DefaultPasswordButtonClick(); });

    // The five buttons under the pages; StartNextButton takes the place of
    // NextButton on the start page.
    CancelButton = AddButton("Cancel", 20, 306, 80, 27, mrCancel, false);
    BackButton =
        AddButton("<---  Back", 470, 306, 80, 27, mrNone, false, [this] { BackButtonClick(); });
    NextButton =
        AddButton("Next --->", 560, 306, 80, 27, mrNone, false, [this] { NextButtonClick(); });
    StartNextButton =
        AddButton("Next --->", 560, 306, 80, 27, mrNone, false, [this] { StartNextButtonClick(); });
    FinishButton =
        AddButton("Finish", 650, 306, 80, 27, mrOk, false, [this] { FinishButtonClick(); });

    ConnectGrids();
    ConnectAliasEditor();

    // The form previews the keys of all its controls.
    auto* preview = new EventHook(dialog, [this](QEvent* event) {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        return FormKeyDown(key->key(), key->modifiers());
    });
    dialog->installEventFilter(preview);
    // A key press goes first to the focused control, so a hook on the dialog alone would miss the
    // keys that a control handles itself. findChildren searches all levels, pages and their grids
    // included.
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
        control->installEventFilter(preview);
    }
    // The tabs ignore the arrow keys (but Down) and Tab, and a change of the
    // page by its tab is refused: only the wizard's logic changes pages.
    PageControl->tabBar()->installEventFilter(new EventHook(PageControl, [](QEvent* event) {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right ||
               key == Qt::Key_Tab;
    }));
    QObject::connect(PageControl, &QTabWidget::currentChanged, PageControl, [this] {
        // PageControlChanging always answers false, so a switch that did not come from the wizard
        // is turned back to CurrentPage. ChangingPage marks the wizard's own switch, so that the
        // signal it causes is ignored.
        if (!ChangingPage && CurrentPage && PageControl->currentWidget() != CurrentPage &&
            !PageControlChanging()) {
            ChangingPage = true;
            PageControl->setCurrentWidget(CurrentPage);
            ChangingPage = false;
        }
    });
}

// ---- grids ----

void TDB_Wizard::ConnectGrids() {
    // A grid's click follows the current row as the user moves it with the
    // mouse or the keys; rows set by the wizard itself do not count.
    auto onUserMove = [](QTableWidget* grid, std::function<void()> click) {
        // cellClicked is needed beside currentCellChanged because clicking the row that is already
        // current changes no cell. Another row may run the handler by both signals, which does no
        // harm since the handlers only copy the row's values.
        QObject::connect(grid, &QTableWidget::cellClicked, grid, [click] { click(); });
        QObject::connect(grid, &QTableWidget::currentCellChanged, grid, [grid, click] {
            // The focus tells a user's move from one made by code, such as FillDatabaseGrids
            // selecting row 0.
            if (grid->hasFocus()) {
                click();
            }
        });
    };
    onUserMove(LocalDBGrid, [this] { LocalDBGridClick(); });
    onUserMove(DeleteGrid, [this] { DeleteGridClick(); });
    onUserMove(RestoreGrid, [this] { RestoreGridClick(); });
    onUserMove(DeleteBackupGrid, [this] { DeleteBackupGridClick(); });

    auto onEnter = [](QTableWidget* grid, std::function<void()> enter) {
        grid->installEventFilter(new EventHook(grid, [enter](QEvent* event) {
            // The handler runs before the grid itself sees the focus event, and returning false
            // lets the grid go on with its normal handling.
            if (event->type() == QEvent::FocusIn) {
                enter();
            }
            return false;
        }));
    };
    onEnter(DeleteGrid, [this] { DeleteGridEnter(); });
    onEnter(RestoreGrid, [this] { RestoreGridEnter(); });
    onEnter(DeleteBackupGrid, [this] { DeleteBackupGridEnter(); });

    LocalDBGrid->installEventFilter(new EventHook(LocalDBGrid, [this](QEvent* event) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            LocalDBGridKeyDown(Qt::Key_Delete);
            return true;
        }
        return false;
    }));
}

// Copies the current row into the two boxes, which hold the values the user may still change.
// Column 0 is read as program text and column 1 as a file name, just as FillDatabaseGrids wrote
// them for database lists. Without a current row both boxes are emptied.
void TDB_Wizard::LocalDBGridClick() {
    const int row = LocalDBGrid->currentRow();
    LocalDBNameEdit->setText(ToQt(Cell(LocalDBGrid, row, 0)));
    LocalDBPathEdit->setText(OWL::QtFileName(PathCell(LocalDBGrid, row, 1)));
}

// Changes the grid only; the registry list it was filled from is not touched. Removing the current
// row makes Qt select another one, and with the focus in the grid this refills the boxes through
// LocalDBGridClick.
void TDB_Wizard::LocalDBGridKeyDown(int key) {
    const int row = LocalDBGrid->currentRow();
    if (key != Qt::Key_Delete || row < 0) {
        return;
    }
    // The grid keeps one row under its heading: the last one is emptied.
    if (LocalDBGrid->rowCount() > 1) {
        LocalDBGrid->removeRow(row);
    } else {
        SetCell(*LocalDBGrid, row, 0, "");
        SetPathCell(*LocalDBGrid, row, 1, "");
    }
}

// Records the choice in SelectedName and SelectedPath. With no current row, or on the empty row of
// an empty list, both become empty strings, so an earlier choice does not linger.
void TDB_Wizard::DeleteGridClick() {
    const int row = DeleteGrid->currentRow();
    SelectedName = Cell(DeleteGrid, row, 0);
    SelectedPath = PathCell(DeleteGrid, row, 1);
}

void TDB_Wizard::DeleteGridEnter() {
    // Tabbing into the grid moves no cell, so a preselected row 0 would look chosen while
    // SelectedName and SelectedPath were still unset. Taking over the row on focus closes that
    // gap, and the restore and backup grids do the same.
    DeleteGridClick();
}

void TDB_Wizard::RestoreGridClick() {
    // In the backup lists column 0 holds a file name, so it is read with PathCell. The box takes
    // the value, replacing what was typed there; this also happens when the grid merely receives
    // the focus.
    RestoreEdit->setText(OWL::QtFileName(PathCell(RestoreGrid, RestoreGrid->currentRow(), 0)));
}

void TDB_Wizard::RestoreGridEnter() {
    RestoreGridClick();
}

void TDB_Wizard::DeleteBackupGridClick() {
    // Only column 0 is kept. It goes through PathCell because this list's names are file names,
    // whose spelling has to match the disk when the file is looked for.
    SelectedBackup = PathCell(DeleteBackupGrid, DeleteBackupGrid->currentRow(), 0);
}

void TDB_Wizard::DeleteBackupGridEnter() {
    DeleteBackupGridClick();
}

// ---- browse buttons ----

std::optional<std::string> TDB_Wizard::BrowseFile(bool save, const char* title, const char* filter,
                                                  const std::string& startFolder,
                                                  const std::string& proposed, bool mustExist) {
    OWL::TOpenSaveDialog::TData data(OWL::OFN_HIDEREADONLY, filter, nullptr, startFolder.c_str(),
                                     nullptr, 0, 1);
    // The proposed name is set after the structure is built, as the constructor call leaves the
    // file name out. After Execute the same field carries the user's choice.
    data.SetFileName(proposed.c_str());
    // A name that need not exist yet is chosen the way a save dialog lets
    // the user type one; opening requires an existing file.
    const auto kind =
        save || !mustExist ? OWL::TOpenSaveDialog::TKind::Save : OWL::TOpenSaveDialog::TKind::Open;
    OWL::TOpenSaveDialog dialog(nullptr, data, kind, title);
    // Cancelling and confirming without a name are treated alike, so callers need only test
    // whether a value came back and leave their box unchanged otherwise.
    if (dialog.Execute() != IDOK || data.FileName.empty()) {
        return std::nullopt;
    }
    return data.FileName;
}

// The start folder of a browse button over `edit`: `folder` (also put into
// the empty edit), else the edit's own folder.
static std::string StartFolder(QLineEdit* edit, const std::string& folder) {
    // Filling the empty box is a side effect that stays even when the user then cancels the
    // dialog. A caller that needs the box's old text must read it before calling this.
    if (edit->text().isEmpty()) {
        edit->setText(OWL::QtFileName(folder));
        return folder;
    }
    return FolderOf(OWL::FileSystemName(edit->text()));
}

void TDB_Wizard::BrowseNewDatabase(QLineEdit* editor, const char* proposed) {
    // ResultLocation is the starting point for an empty box only; otherwise the folder of the path
    // already entered is used. The file need not exist, so BrowseFile opens the dialog in its save
    // form and the user can type a new name.
    const std::string start = StartFolder(editor, ResultLocation);
    if (const auto file =
            BrowseFile(false, kNewDatabaseTitle, kFdbFilter, start, proposed, false)) {
        editor->setText(OWL::QtFileName(WithExtension(*file, ".FDB")));
    }
}

void TDB_Wizard::BrowseOldButtonClick() {
    const std::string start = StartFolder(OldDBPathEdit, OldDataFolder);
    if (const auto file =
            BrowseFile(false, "Select Database File", kOldFilter, start, "PATIENTS.DB", true)) {
        OldDBPathEdit->setText(OWL::QtFileName(*file));
    }
}

void TDB_Wizard::BrowseNewButtonClick() {
    BrowseNewDatabase(NewDBPathEdit, "CALYRA.FDB");
}

void TDB_Wizard::CreateBrowseButtonClick() {
    BrowseNewDatabase(CreateDatabaseEdit, "CALYRA.FDB");
}

void TDB_Wizard::LocalCopyBrowseButtonClick() {
    BrowseNewDatabase(LocalCopyEdit, "LOCAL.FDB");
}

void TDB_Wizard::BackupBrowseButtonClick() {
    // The name has to be taken before StartFolder runs. On an empty box StartFolder writes the
    // folder, for example "/data/Backup" when ResultLocation is "/data/", and NameOf would then
    // propose "Backup" as the file name.
    const std::string proposed = NameOf(OWL::FileSystemName(BackupEdit->text()));
    const std::string start = StartFolder(BackupEdit, ResultLocation + "Backup");
    if (const auto file =
            BrowseFile(true, "Enter a Backup File Name", kFbkFilter, start, proposed, false)) {
        BackupEdit->setText(OWL::QtFileName(WithExtension(*file, ".FBK")));
    }
}

void TDB_Wizard::RestoreBrowseButtonClick() {
    // Read before StartFolder for the same reason as in BackupBrowseButtonClick. No extension is
    // added to the choice, because an existing file is picked.
    const std::string proposed = NameOf(OWL::FileSystemName(RestoreEdit->text()));
    const std::string start = StartFolder(RestoreEdit, ResultLocation + "Backup");
    if (const auto file =
            BrowseFile(false, "Select a Backup File", kFbkFilter, start, proposed, true)) {
        RestoreEdit->setText(OWL::QtFileName(*file));
    }
}

void TDB_Wizard::LocalBrowseButtonClick() {
    const std::string proposed = NameOf(OWL::FileSystemName(LocalDBPathEdit->text()));
    const std::string start = StartFolder(LocalDBPathEdit, ResultLocation);
    if (const auto file = BrowseFile(false, "Select a Patient Database File", kFdbFilter, start,
                                     proposed, true)) {
        // The name belonged to the connection entered before, so it is cleared once another file
        // is chosen. A cancelled dialog leaves both boxes as they were.
        LocalDBNameEdit->clear();
        LocalDBPathEdit->setText(OWL::QtFileName(*file));
    }
}

void TDB_Wizard::ImportBrowseButtonClick() {
    const std::string text = OWL::FileSystemName(ImportPath->text());
    // StartFolder is not used here, so an empty box stays empty and the dialog gets no start
    // folder.
    const std::string start = text.empty() ? std::string() : FolderOf(text);
    if (const auto file =
            BrowseFile(false, "Select a database file to import", kFdbFilter, start, "", true)) {
        ImportPath->setText(OWL::QtFileName(*file));
    }
}

void TDB_Wizard::LocationBrowseButtonClick() {
    // The chosen folder goes into the box only. ResultLocation keeps its value, so the other
    // browse buttons still start from the former folder.
    const std::string folder = BrowseForFolder(GetDialog(), ResultLocation,
                                               "Change the default location for database storage");
    if (!folder.empty()) {
        LocationEdit->setText(OWL::QtFileName(folder));
    }
}

// ---- alias editor ----

void TDB_Wizard::ConnectAliasEditor() {
    // Qt counts rows from 0 and the editor from 1, hence the addition. When no cell is current Qt
    // reports -1, which turns into 0, the value for no row.
    QObject::connect(AliasListEditor, &QTableWidget::currentCellChanged, AliasListEditor,
                     [this](int row) { AliasListEditorSelectCell(row + 1); });
    // Names are unique (ignoring case): a name typed a second time goes
    // back to the row's former name. The accepted name is kept with the
    // item.
    QObject::connect(
        AliasListEditor, &QTableWidget::itemChanged, AliasListEditor,
        [this](QTableWidgetItem* item) {
            if (item->column() != 0) {
                return;
            }
            // setText and setData below would emit itemChanged again; the blocker keeps this
            // handler from calling itself.
            const QSignalBlocker block(AliasListEditor);
            const int row = item->row() + 1;
            const QString text = item->text();
            bool taken = false;
            for (int other = 1; other <= AliasRowCount(); ++other) {
                // Empty names never count as taken, so several rows may be blank. With rows
                // "CLINIC" and "LAB", typing "clinic" into the second finds the first row and puts
                // "LAB" back; typing "Lab" there is accepted, because a row is not compared with
                // itself.
                taken = taken || (other != row && !text.isEmpty() &&
                                  OWL::QtFileName(AliasName(other)).compare(text, Qt::CaseInsensitive) == 0);
            }
            if (taken) {
                item->setText(item->data(Qt::UserRole).toString());
            } else {
                // Keeps the accepted name in the item's user role, where the next refused edit
                // finds it. Without this step a refusal would bring back an outdated name.
                item->setData(Qt::UserRole, text);
            }
        });
}

int TDB_Wizard::AliasRowCount() const {
    return AliasListEditor->rowCount();
}

std::string TDB_Wizard::AliasName(int row) const {
    // Row 0 is the heading and gives an empty string, and so does a row past the end, since the
    // grid has no item there.
    return row >= 1 ? PathCell(AliasListEditor, row - 1, 0) : std::string();
}

std::string TDB_Wizard::AliasPath(int row) const {
    return row >= 1 ? PathCell(AliasListEditor, row - 1, 1) : std::string();
}

bool TDB_Wizard::SetAliasName(int row, const std::string& name) {
    if (row < 1 || row > AliasRowCount()) {
        return false;
    }
    QTableWidgetItem* item = AliasListEditor->item(row - 1, 0);
    if (!item) {
        item = new QTableWidgetItem;
        AliasListEditor->setItem(row - 1, 0, item);
    }
    // setText emits itemChanged at once, so the uniqueness check connected in ConnectAliasEditor
    // has already run when this call returns. The comparison that follows therefore sees either
    // the new name or the restored former one. With the editor's signals blocked, a duplicate
    // would get through.
    item->setText(OWL::QtFileName(name));
    return AliasName(row) == name;
}

void TDB_Wizard::SetAliasPath(int row, const std::string& path) {
    if (row >= 1 && row <= AliasRowCount()) {
        SetPathCell(*AliasListEditor, row - 1, 1, path);
    }
}

// Appends a row of empty cells.
static void AppendAliasRow(QTableWidget& editor) {
    const int row = editor.rowCount();
    editor.insertRow(row);
    auto* name = new QTableWidgetItem;
    // The former name of a new row is blank, so a duplicate typed as its first name leaves the row
    // blank again.
    name->setData(Qt::UserRole, QString());
    editor.setItem(row, 0, name);
    editor.setItem(row, 1, new QTableWidgetItem);
}

void TDB_Wizard::LoadAliases() {
    AliasListEditor->setRowCount(0);
    if (AliasNames) {
        for (std::size_t i = 0; i < AliasNames->size(); ++i) {
            AppendAliasRow(*AliasListEditor);
            const int row = AliasRowCount();
            SetAliasName(row, (*AliasNames)[i]);
            // A path list that is missing or shorter than the name list gives empty paths for the
            // remaining names.
            SetAliasPath(row, AliasPaths && i < AliasPaths->size() ? (*AliasPaths)[i] : "");
        }
    }
    // The editor needs at least one row to type into, as Add works only from a row that has a
    // name.
    if (AliasRowCount() == 0) {
        AppendAliasRow(*AliasListEditor);
    }
    AliasListEditor->setCurrentCell(0, 0);
    AliasRow = 1;
}

void TDB_Wizard::AliasListEditorSelectCell(int row) {
    AliasRow = row;
}

void TDB_Wizard::AliasListEditorEditButtonClick() {
    // AliasRow is 0 when no cell is current, for example after the last row was removed and
    // replaced by a blank one; the first row is meant then. A row without an alias gets no dialog.
    const int row = AliasRow == 0 ? 1 : AliasRow;
    if (AliasName(row).empty()) {
        return;
    }
    if (const auto file = BrowseFile(false, "Select Database File", kFdbFilter, ResultLocation,
                                     AliasPath(row), true)) {
        SetAliasPath(row, *file);
    }
}

void TDB_Wizard::AddAliasButtonClick() {
    // Refuses a new row while the current one has no name, which keeps repeated clicks from piling
    // up blank rows. AliasRow 0 also ends here, since AliasName(0) is empty.
    if (AliasName(AliasRow).empty()) {
        return;
    }
    AppendAliasRow(*AliasListEditor);
    AliasListEditor->setFocus(Qt::OtherFocusReason);
    AliasListEditor->setCurrentCell(AliasRowCount() - 1, 0);
    AliasRow = AliasRowCount();
}

void TDB_Wizard::RemoveAliasButtonClick() {
    if (AliasRow < 1 || AliasRow > AliasRowCount()) {
        return;
    }
    AliasListEditor->removeRow(AliasRow - 1);
    // The editor keeps one row to type into.
    if (AliasRowCount() == 0) {
        AppendAliasRow(*AliasListEditor);
    }
    // Removing the current row makes Qt move to a neighbour while the old row still exists, so the
    // select handler may have stored a number one too high. Removing row 2 of 3 first reports 3;
    // read again afterwards, the current row is 2.
    AliasRow = AliasListEditor->currentRow() + 1;
}

// Goes from top to bottom and stops at the first row that fails. The focus goes to the editor as a
// whole; the current cell is not moved to the faulty row.
bool TDB_Wizard::ValidateAliases() {
    for (int row = 1; row <= AliasRowCount(); ++row) {
        // A row needs both an alias and a path, or neither; and the alias
        // file must be able to hold them as typed, or the edit would be
        // lost when the file is written.
        if (AliasName(row).empty() != AliasPath(row).empty() ||
            !AliasReadsBack(AliasName(row), AliasPath(row))) {
            FocusControl(AliasListEditor);
            return false;
        }
    }
    return true;
}

void TDB_Wizard::StoreAliases() {
    // The lists belong to the caller and may be absent. Unless both are there nothing is written,
    // and AliasesChanged keeps its value.
    if (!AliasNames || !AliasPaths) {
        return;
    }
    // Both lists are emptied and refilled in one pass, so that entry i of one still belongs to
    // entry i of the other. The rows go in as they stand, which is why ValidateAliases has to come
    // first.
    AliasNames->clear();
    AliasPaths->clear();
    for (int row = 1; row <= AliasRowCount(); ++row) {
        AliasNames->push_back(AliasName(row));
        AliasPaths->push_back(AliasPath(row));
    }
    AliasesChanged = true;
}

// ---- ping, report options, default user ----

void TDB_Wizard::PingButtonClick() {
    PingStatus->clear();
    // The ping holds up the event loop for as much as a second, and clear() alone only schedules a
    // repaint. Without the immediate one, the old answer would stay visible during the new
    // attempt.
    PingStatus->repaint();
    const std::string server = Text(ServerNameEdit);
    if (server.empty()) {
        return;
    }
    const TServerPing ping = PingFirebirdServer(server, 1000);
    PingStatus->setText(ToQt(ping.Replied ? "Success: reply from " + ping.Address
                                          : std::string("Server not responding")));
}

void TDB_Wizard::ConnectNetworkPageShow() {
    // Removes the answer of an earlier ping, which may have been for another server name.
    PingStatus->clear();
}

// Totals take no filters, so the filter controls are switched off and the list of kinds stays as
// it is. The other two formats rebuild the list, because they offer different kinds: "TScan" and
// "MatScan" exist for traces only, "XY" for summaries only. An earlier choice of kind is lost by
// this.
void TDB_Wizard::ReportFormatGroupClick() {
    const bool totals = ReportFormatGroup->ItemIndex() == 2;
    for (QWidget* control : std::initializer_list<QWidget*>{
             ReportPatID, ReportFilterType, TraceTypeList, ReportDateCheckbox, ReportDateGroupbox,
             ReportDate1, ReportDate2}) {
        control->setEnabled(!totals);
    }
    if (totals) {
        return;
    }
    TraceTypeList->clear();
    TraceTypeList->setCurrentIndex(-1);
    const bool traces = ReportFormatGroup->ItemIndex() == 0;
    const std::vector<const char*> kinds =
        traces ? std::vector<const char*>{"JVA", "EMG", "EGN", "Mastication", "TScan", "MatScan"}
               : std::vector<const char*>{"JVA", "EMG", "EGN", "XY", "Mastication"};
    for (const char* kind : kinds) {
        TraceTypeList->addItem(QString::fromLatin1(kind));
    }
    // Filling the emptied list has selected its first item, so the selection is cleared again and
    // no kind counts as chosen until the user picks one.
    TraceTypeList->setCurrentIndex(-1);
}

void TDB_Wizard::ReportFilterTypeClick() {
    TraceTypeList->setEnabled(ReportFilterType->isChecked());
}

void TDB_Wizard::ReportDateCheckboxClick() {
    const bool on = ReportDateCheckbox->isChecked();
    // Enabling a group box does not enable a child that was disabled explicitly, as BuildPages
    // does with both dates. All three therefore have to be switched together.
    ReportDateGroupbox->setEnabled(on);
    ReportDate1->setEnabled(on);
    ReportDate2->setEnabled(on);
}

void TDB_Wizard::DefaultPasswordButtonClick() {
    // The default user of the database; no password is filled in: the
    // embedded engine needs none, and a server's password is the
    // practice's own.
    DBUsernameEdit->setText(QString::fromLatin1(DefaultDatabaseUser));
    DBPasswordEdit->clear();
}

} // namespace calyra

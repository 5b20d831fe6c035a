/*
 * Shows the rows of a TIB_Query in a Qt table and carries the user's moves, typing and column
 * changes back to it. The model maps its columns to query fields and follows the query's
 * DataReset, RowsFetched and RowsPrepended signals; the view then places the current row, the
 * marks and the scroll position. The model connects to the query before the view does, so the
 * view's own handlers find new rows already inserted. The flags applying_, searching_ and
 * keepViewOnPrepend_ keep signals that the grid causes itself from being taken for the user's.
 */
#include "platform/ibo/IB_Grid.h"

#include "platform/ibo/IB_SqlText.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

namespace IBO {
namespace {

// Query text is code page 1252 and Qt's is UTF-16; both directions go through UTF-8.
QString ToQt(const std::string& text) {
    return QString::fromUtf8(win::Cp1252ToUtf8(text));
}

std::string FromQt(const QString& text) {
    return win::Utf8ToCp1252(text.toUtf8().toStdString());
}

// The spelling must match exactly. Callers pass field names in upper case, so the list's entries
// have to be in upper case as well.
bool Listed(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The value after "NAME=" in a list of NAME=value entries; empty if none.
std::string EntryValue(const std::vector<std::string>& list, const std::string& name) {
    // The "=" belongs to the prefix so that "NAME" does not match an entry such as "NAME2=80".
    const std::string prefix = name + "=";
    for (const std::string& entry : list) {
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            return entry.substr(prefix.size());
        }
    }
    return {};
}

// Replaces the value in place, so the entry keeps its position in the list; a name without an
// entry is appended.
void SetEntry(std::vector<std::string>& list, const std::string& name, const std::string& value) {
    const std::string prefix = name + "=";
    for (std::string& entry : list) {
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            entry = prefix + value;
            return;
        }
    }
    list.push_back(prefix + value);
}

std::string UpperCp1252(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char matters for bytes from 0x80 up, which are negative where char
        // is signed.
        c = static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------- model

TIB_GridModel::TIB_GridModel(TIB_Query& query, QObject* parent)
    : QAbstractTableModel(parent), query_(query) {
    connect(&query_, &TIB_Query::DataReset, this, [this] {
        // Columns and row count change together between begin and end, so that no view reads new
        // columns against the old row count.
        beginResetModel();
        Rebuild();
        rows_ = query_.FetchedCount();
        endResetModel();
    });
    connect(&query_, &TIB_Query::RowsFetched, this, &TIB_GridModel::OnRowsFetched);
    connect(&query_, &TIB_Query::RowsPrepended, this, &TIB_GridModel::OnRowsPrepended);
    // The query may be open already when the model is made. No reset is announced here, since no
    // view can be attached yet.
    Rebuild();
    rows_ = query_.FetchedCount();
}

// Takes the fields named in FieldsIndex first, then the remaining ones in query order. With fields
// A, B, C, the index list C, A and B hidden, fields_ becomes 2, 0.
void TIB_GridModel::Rebuild() {
    fields_.clear();
    std::vector<bool> used(static_cast<size_t>(query_.FieldCount()), false);
    auto take = [&](const std::string& name) {
        // The first unused column of that name (a name may appear twice).
        for (int f = 0; f < query_.FieldCount(); ++f) {
            if (!used[static_cast<size_t>(f)] && query_.FieldName(f) == detail::UpperName(name)) {
                // Marked before the hidden test, so a hidden column counts as dealt with and the
                // second pass skips it.
                used[static_cast<size_t>(f)] = true;
                if (!Listed(query_.FieldsHidden, query_.FieldName(f))) {
                    fields_.push_back(f);
                }
                return;
            }
        }
    };
    for (const std::string& name : query_.FieldsIndex) {
        take(name);
    }
    for (int f = 0; f < query_.FieldCount(); ++f) {
        if (!used[static_cast<size_t>(f)]) {
            take(query_.FieldName(f));
        }
    }
}

void TIB_GridModel::OnRowsFetched(int first, int last) {
    // Opening a query fetches its first page before DataReset is sent. With 50 old rows still
    // shown, that page arrives as first = 0 and is ignored here; the reset that follows sets the
    // count.
    if (first < rows_) {
        return;
    }
    beginInsertRows(QModelIndex(), first, last);
    // Qt expects the count to change between the begin and end calls.
    rows_ = last + 1;
    endInsertRows();
}

void TIB_GridModel::OnRowsPrepended(int count) {
    // Qt moves its persistent indexes, the current one among them, down by count. The query has
    // already moved its own row number by the same amount, so the two still agree.
    beginInsertRows(QModelIndex(), 0, count - 1);
    rows_ += count;
    endInsertRows();
}

int TIB_GridModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows: Qt asks with a valid parent for trees, and the answer has to be
    // 0.
    return parent.isValid() ? 0 : rows_;
}

int TIB_GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

int TIB_GridModel::FieldOf(int column) const {
    // The answer -1 also covers the -1 that a header returns for a point outside its sections.
    return column >= 0 && column < static_cast<int>(fields_.size())
               ? fields_[static_cast<size_t>(column)]
               : -1;
}

QVariant TIB_GridModel::data(const QModelIndex& index, int role) const {
    const int field = FieldOf(index.column());
    if (!index.isValid() || field < 0) {
        return {};
    }
    const std::string& name = query_.FieldName(field);
    const TIB_Value& value = query_.Value(index.row(), field);
    const bool boolean = Listed(query_.FieldsBoolean, name);
    switch (role) {
    case Qt::EditRole:
        // The editor gets the stored text, not the upper-case form shown in the cell, so opening
        // and closing it does not change the case of the data.
        return boolean ? QVariant() : ToQt(value.AsString());
    case Qt::DisplayRole:
        if (boolean) {
            // A check-box column has no text; its value goes out under CheckStateRole alone.
            return {};
        }
        return ToQt(Listed(query_.FieldsUpperCase, name) ? UpperCp1252(value.AsString())
                                                         : value.AsString());
    case Qt::CheckStateRole:
        if (boolean) {
            return value.AsBoolean() ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::TextAlignmentRole:
        return Listed(query_.FieldsCentred, name) || boolean
                   ? QVariant(Qt::AlignCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TIB_GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const int field = FieldOf(section);
    if (field < 0) {
        return {};
    }
    const std::string& name = query_.FieldName(field);
    const std::string label = EntryValue(query_.FieldsDisplayLabel, name);
    // A missing entry and an entry with nothing after the "=" both fall back to the field name.
    return ToQt(label.empty() ? name : label);
}

Qt::ItemFlags TIB_GridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (IsEditable(index.column())) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

void TIB_GridModel::SetEditableField(const std::string& field, TCellEdited edited) {
    editableField_ = detail::UpperName(field);
    edited_ = std::move(edited);
}

bool TIB_GridModel::IsEditable(int column) const {
    const int field = FieldOf(column);
    // Without a handler no cell is editable, since typed text would have nowhere to go.
    return field >= 0 && edited_ && !editableField_.empty() &&
           query_.FieldName(field) == editableField_;
}

// The model stores nothing itself: it moves the query to the cell's row and hands the text to the
// handler. False means that the handler was not called.
bool TIB_GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !IsEditable(index.column()) ||
        index.row() >= rows_) {
        return false;
    }
    // The row keeps code page 1252 text: a character without a byte there
    // would be stored as '?'. The user is told and the stored text stays.
    if (!win::FitsCp1252(value.toString().toStdString())) {
        win::SayTextIsOutsideCp1252();
        return false;
    }
    const std::string text = FromQt(value.toString());
    // Compared after the conversion, in the form in which the query holds the text.
    if (text == query_.Value(index.row(), FieldOf(index.column())).AsString()) {
        return false; // unchanged: nothing to write
    }
    // The handler works on the query's current row, so that row has to be this cell's before it
    // runs. The move also cancels an edit pending on another row.
    if (query_.RowNum() != index.row() && !query_.SetRowNum(index.row())) {
        return false;
    }
    // Keep a copy: writing the row may reset this model and its handler's owner.
    const TCellEdited edited = edited_;
    edited(text);
    return true;
}

bool TIB_GridModel::canFetchMore(const QModelIndex& parent) const {
    // Concerns the end of the list only. Rows before the fetched ones are outside Qt's protocol,
    // and the grid asks for those itself.
    return !parent.isValid() && query_.Active() && !query_.AllFetched();
}

void TIB_GridModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid()) {
        // Nothing is inserted here: the query's RowsFetched signal leads to OnRowsFetched, which
        // does it.
        query_.FetchPage();
    }
}

// ---------------------------------------------------------------- grid

TIB_Grid::TIB_Grid(TIB_Query& query, QWidget* parent)
    : QTableView(parent), query_(query), model_(query, this) {
    // Set before the connections below, so that the view's own slots for resets and inserted rows
    // run ahead of the handlers here. The view does not take ownership; model_ is a member and is
    // destroyed before the base class deletes its children.
    setModel(&model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the form's next control instead of the next cell.
    setTabKeyNavigation(false);
    // A cell is one line, cut at the column's edge: a long text broken at
    // its first space or hyphen would show only its first word and "…" in
    // the row's height.
    setWordWrap(false);
    verticalHeader()->hide();
    // VisibleRows divides by this height, so it relies on the rows all having it.
    verticalHeader()->setDefaultSectionSize(18);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { TitleClick(logical); });
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& at) {
                Q_EMIT TitleRightClicked(horizontalHeader()->logicalIndexAt(at));
            });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { StoreWidths(); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { StoreOrder(); });
    connect(&model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { ShowMarks(first, last); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        // The order counts: the columns are laid out first, then the marks are painted, and the
        // current row is placed last. The query has set its row number before it announces a
        // reset, so RowNum is already the final one.
        ApplyLayout();
        ShowMarks(0, model_.rowCount() - 1);
        if (searching_) {
            resetWhileSearching_ = true; // placed when the search has its answer
            return;
        }
        // ShowCurrentRow may put rows in front, and the scroll correction for those would work
        // against the placement being made here.
        keepViewOnPrepend_ = false;
        ShowCurrentRow(query_.RowNum());
        keepViewOnPrepend_ = true;
    });
    connect(&query_, &TIB_Query::CurrentRowChanged, this, [this](int row) {
        if (!searching_) {
            ShowCurrentRow(row);
        }
    });
    connect(&query_, &TIB_Query::RowsPrepended, this, [this](int count) { KeepRowsInView(count); });
    // Rows before the fetched ones are fetched once the view has settled,
    // never in the middle of the view's own scrolling.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // A drag of the scroll bar sends many value changes; the flag folds them into one queued
        // call. Qt drops that call if the grid is destroyed first.
        if (!query_.AtStart() && !prefetchQueued_) {
            prefetchQueued_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    prefetchQueued_ = false;
                    FetchPriorNearTop();
                },
                Qt::QueuedConnection);
        }
    });
    // Covers a query that was open before the grid existed and will send no signal for it.
    ApplyLayout();
    ShowCurrentRow(query_.RowNum());
}

void TIB_Grid::SetIndicateSelected(bool on) {
    indicateSelected_ = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                        : QAbstractItemView::SingleSelection);
}

void TIB_Grid::ApplyLayout() {
    // Moving and resizing sections fires the same signals as the user's mouse; the flag keeps
    // StoreWidths and StoreOrder from writing a half-applied layout into the query.
    applying_ = true;
    QHeaderView* header = horizontalHeader();
    // Model columns are already in the order of the index list.
    for (int column = 0; column < model_.columnCount(); ++column) {
        const int visual = header->visualIndex(column);
        if (visual != column) {
            // The columns before this one already stand in their places, so the section comes from
            // further right and the settled ones do not move.
            header->moveSection(visual, column);
        }
        const std::string& name = query_.FieldName(model_.FieldOf(column));
        // A missing or non-numeric width gives 0 and leaves the section as it is.
        const int width = std::atoi(EntryValue(query_.FieldsDisplayWidth, name).c_str());
        if (width > 0) {
            header->resizeSection(column, width);
        }
    }
    applying_ = false;
}

void TIB_Grid::StoreWidths() {
    if (applying_) {
        return;
    }
    for (int column = 0; column < model_.columnCount(); ++column) {
        const std::string& name = query_.FieldName(model_.FieldOf(column));
        // One resize writes the widths of all shown columns, as entries of the form "NAME=120".
        SetEntry(query_.FieldsDisplayWidth, name,
                 std::to_string(horizontalHeader()->sectionSize(column)));
    }
}

// Puts the shown names, in their visual order, into the slots that shown names had before. With
// the index list A, B, C, D, B hidden and D dragged to the front, shown is D, A, C and the list
// becomes D, B, A, C.
void TIB_Grid::StoreOrder() {
    if (applying_) {
        return;
    }
    // The shown columns in their new order; hidden ones keep their places.
    std::vector<std::string> shown;
    for (int visual = 0; visual < model_.columnCount(); ++visual) {
        shown.push_back(query_.FieldName(model_.FieldOf(horizontalHeader()->logicalIndex(visual))));
    }
    std::vector<std::string>& index = query_.FieldsIndex;
    // An empty list stands for the query's own order; it is written out first so that there are
    // slots to fill.
    if (index.empty()) {
        for (int f = 0; f < query_.FieldCount(); ++f) {
            index.push_back(query_.FieldName(f));
        }
    }
    size_t next = 0;
    for (std::string& entry : index) {
        if (next < shown.size() && Listed(shown, detail::UpperName(entry)) &&
            !Listed(query_.FieldsHidden, detail::UpperName(entry))) {
            entry = shown[next++];
        }
    }
}

int TIB_Grid::VisibleRows() const {
    const int height = std::max(verticalHeader()->defaultSectionSize(), 1);
    // The added row is the one cut by the lower edge: 185 pixels at 18 per row give 10 + 1 = 11.
    // The result is never below 2.
    return std::max(viewport()->height() / height, 1) + 1;
}

// Expects `row` to be the query's current row, because each fetch renumbers the rows and the new
// number is read back from RowNum. Row 3 with `above` 20 asks for 17 rows and, if they exist,
// becomes row 20.
int TIB_Grid::FillAbove(int row, int above) {
    // Only the rows wanted: the view waits for them.
    while (row >= 0 && row < above && !query_.AtStart()) {
        if (!query_.FetchPrior(above - row)) {
            break;
        }
        row = query_.RowNum();
    }
    return row;
}

void TIB_Grid::KeepRowsInView(int count) {
    if (!keepViewOnPrepend_) {
        return;
    }
    // The scroll bar's range has to include the new rows first, or setValue would be cut off at
    // the old maximum.
    updateGeometries();
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + count);
}

void TIB_Grid::FetchPriorNearTop() {
    if (query_.AtStart() || !query_.Active() || searching_ || !keepViewOnPrepend_) {
        return;
    }
    // Per-row scrolling: the value is the number of the top row. Once
    // fewer than a view of rows are left above the top, a page before them
    // is fetched (and the view stays on the rows it shows), so scrolling up
    // never stops at the first fetched row.
    while (verticalScrollBar()->value() < VisibleRows() && query_.FetchPriorPage()) {
    }
}

void TIB_Grid::ShowMarks(int first, int last) {
    if (!indicateSelected_ || first > last) {
        return;
    }
    const std::vector<std::string> marks = query_.SelectedBookmarks();
    if (marks.empty()) {
        return;
    }
    // The rows are gathered into one selection so that it is applied in one step. The change comes
    // back through selectionChanged, where SetSelected ignores bookmarks it already holds.
    QItemSelection shown;
    for (int row = first; row <= last; ++row) {
        if (Listed(marks, query_.BookmarkOf(row))) {
            shown.select(model_.index(row, 0), model_.index(row, model_.columnCount() - 1));
        }
    }
    if (!shown.isEmpty()) {
        selectionModel()->select(shown, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TIB_Grid::ShowCurrentRow(int row) {
    if (row < 0 || row >= model_.rowCount()) {
        return;
    }
    // The number may grow here, so the index is made only afterwards.
    row = FillAbove(row, 2 * VisibleRows());
    const QModelIndex target = model_.index(row, 0);
    // An unchanged row keeps the user's current column. With multi-row marks on, only the current
    // cell moves and the selection stays, because the selection is the marks.
    if (currentIndex().row() != row) {
        const QItemSelectionModel::SelectionFlags flags =
            indicateSelected_ ? QItemSelectionModel::NoUpdate
                              : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        selectionModel()->setCurrentIndex(target, flags);
    }
    scrollTo(target);
}

void TIB_Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Ends the circle between grid and query: a row that came from the query equals RowNum and is
    // not sent back.
    if (current.isValid() && current.row() != query_.RowNum()) {
        query_.SetRowNum(current.row());
    }
}

// Copies changes of the selection into the query's bookmarks. A model reset clears Qt's selection
// without this call, so the marks outlive it and ShowMarks can paint them again.
void TIB_Grid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    if (!indicateSelected_) {
        return;
    }
    for (const QModelIndex& index : deselected.indexes()) {
        // A selected row comes with one index for each of its columns; the one in column 0 stands
        // for the row.
        if (index.column() == 0) {
            query_.SetSelected(query_.BookmarkOf(index.row()), false);
        }
    }
    for (const QModelIndex& index : selected.indexes()) {
        if (index.column() == 0) {
            query_.SetSelected(query_.BookmarkOf(index.row()), true);
        }
    }
}

void TIB_Grid::SearchKey(char c) {
    searchBuffer_ += c;
    Search();
}

void TIB_Grid::Search() {
    const std::string column = query_.OrderingColumn();
    // Taken before the search moves the row: it tells where the view stood.
    const std::string before = query_.FieldByName(column).AsString();
    const bool descending = query_.OrderingItemNo() < 0;
    searching_ = true;
    resetWhileSearching_ = false;
    const int found = query_.SearchIncremental(searchBuffer_);
    searching_ = false;
    if (!resetWhileSearching_) {
        // The answer was among the rows of the same list, so ordinary scrolling to it is enough.
        ShowCurrentRow(query_.RowNum());
        return;
    }
    if (found < 0) {
        return;
    }
    // The list was read anew from the text. A view that moved on from the
    // rows it showed would show the answer at its bottom (with the rows
    // before it above) when it lies further down, at its top when it lies
    // further up: the view is placed the same way.
    const std::string now = query_.FieldByName(column).AsString();
    const int order = TIB_Query::CompareSearchText(now, before);
    // In a descending list a greater text stands further up: going from "M" to "T" moves up there,
    // but down in an ascending list.
    const bool up = descending ? order > 0 : order < 0;
    keepViewOnPrepend_ = false; // the view is placed anew
    // A view of rows over the view's top: scrolling up from the answer does
    // not fetch at once.
    const int row = FillAbove(query_.RowNum(), 2 * VisibleRows());
    if (row >= 0) {
        const QModelIndex target = model_.index(row, 0);
        const QItemSelectionModel::SelectionFlags flags =
            indicateSelected_ ? QItemSelectionModel::NoUpdate
                              : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        selectionModel()->setCurrentIndex(target, flags);
        // Rows may just have been put in front; the scroll range must know them before the view is
        // positioned.
        updateGeometries();
        if (up) {
            scrollTo(target, QAbstractItemView::PositionAtTop);
        } else {
            // Starting from the top, EnsureVisible scrolls down just far enough, which leaves the
            // answer at the lower edge.
            verticalScrollBar()->setValue(0);
            scrollTo(target, QAbstractItemView::EnsureVisible);
        }
    }
    keepViewOnPrepend_ = true;
}

void TIB_Grid::TitleClick(int column) {
    const int field = model_.FieldOf(column);
    if (field < 0) {
        return;
    }
    const auto link = query_.OrderingLinks.find(query_.FieldName(field));
    if (link == query_.OrderingLinks.end()) {
        return;
    }
    // The typed text belonged to the column of the old ordering.
    searchBuffer_.clear();
    const int item = link->second;
    // With item 2 linked, the first click gives 2, the next -2 and a third 2 again; a negative
    // number means descending.
    query_.SetOrderingItemNo(query_.OrderingItemNo() == item ? -item : item);
}

void TIB_Grid::SetEditableField(const std::string& field, TIB_GridModel::TCellEdited edited) {
    model_.SetEditableField(field, std::move(edited));
    // The triggers hold for the whole view; the model's flags limit editing to the one field.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
}

void TIB_Grid::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable && model_.IsEditable(currentIndex().column())) {
        // Typing into an editable cell opens its editor with the key.
        searchBuffer_.clear();
        QTableView::keyPressEvent(event);
        return;
    }
    if (printable) {
        // A key event can carry more than one character; each is searched in turn.
        for (char c : FromQt(text)) {
            SearchKey(c);
        }
        event->accept();
        return;
    }
    // A modifier pressed on its own (Shift before a capital letter) is part
    // of typing the text, not a move away from it: the search goes on.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        QTableView::keyPressEvent(event);
        return;
    default:
        break;
    }
    if (event->key() == Qt::Key_Backspace && !searchBuffer_.empty()) {
        // Code page 1252 has one byte per character, so this removes exactly one. When the buffer
        // becomes empty the current row stays where it is.
        searchBuffer_.pop_back();
        if (!searchBuffer_.empty()) {
            Search();
        }
        event->accept();
        return;
    }
    // Any other key ends the search, and the next character typed starts a new text.
    searchBuffer_.clear();
    if (event->key() == Qt::Key_Home && (event->modifiers() & Qt::ControlModifier) &&
        !query_.AtStart()) {
        // The list's first row, however far before the fetched rows.
        query_.First();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp) {
        // The rows a move up reaches are fetched before the view moves.
        const int reach = 2 * VisibleRows();
        // Both the current row and the top of the view need rows over them, and they can be far
        // apart after scrolling with the mouse; hence one fetch for the row and one loop for the
        // view.
        FillAbove(query_.RowNum(), reach);
        while (verticalScrollBar()->value() < reach && query_.FetchPriorPage()) {
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace IBO

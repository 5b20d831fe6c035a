/*
 * Runs a select statement and keeps the fetched rows in memory, paging more in at either end on
 * request. A list read from its top needs cursor_ alone; a list read from a value in its ordering
 * column has priorCursor_ for the rows before it, in the same read-only snapshot while that
 * transaction is open. Row numbers are positions among the fetched rows, so rows put in front
 * shift them. Writes run in transactions of their own, after which the list is reopened. Steps
 * that reopen and then look for a row block signals and announce the result once, DataReset before
 * CurrentRowChanged.
 */
#include "platform/ibo/IB_Query.h"

#include "platform/ibo/IB_SqlText.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <array>

namespace IBO {
namespace {

// A name without its "TABLE." prefix, in upper case.
std::string BareName(const std::string& name) {
    // The last dot counts: "C.NAME" gives "NAME".
    const size_t dot = name.rfind('.');
    return detail::UpperName(dot == std::string::npos ? name : name.substr(dot + 1));
}

// The sort key of each code page 1252 byte: the Unicode code point of its
// upper-case letter.
const std::array<char32_t, 256>& UpperKeys() {
    // Built on the first call and kept; C++ makes the initialisation of a local static happen once
    // even with several threads.
    static const std::array<char32_t, 256> keys = [] {
        std::array<char32_t, 256> made{};
        for (int c = 0; c < 256; ++c) {
            made[static_cast<size_t>(c)] =
                win::Cp1252ToCodePoint(win::Cp1252ToUpper(static_cast<unsigned char>(c)));
        }
        return made;
    }();
    return keys;
}

// Compares code page 1252 texts by the Unicode order of their upper-case
// letters (the order of the database's UTF8 collation for upper-case text),
// at most `limit` characters of each.
int CompareNoCase(const std::string& a, const std::string& b, size_t limit) {
    // With the length of b as limit this is a prefix test: "Meyer" against "ME" with limit 2 gives
    // 0, while "M" gives -1 because it is shorter than the prefix.
    const std::array<char32_t, 256>& keys = UpperKeys();
    const size_t n = std::min({a.size(), b.size(), limit});
    for (size_t i = 0; i < n; ++i) {
        const char32_t ca = keys[static_cast<unsigned char>(a[i])];
        const char32_t cb = keys[static_cast<unsigned char>(b[i])];
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    // Lengths count only up to the limit, so characters beyond it make no difference. With npos as
    // limit the texts are compared whole.
    const size_t la = std::min(a.size(), limit);
    const size_t lb = std::min(b.size(), limit);
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

std::string UpperText(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(c)));
    }
    return text;
}

// A name the statement can compare in a condition: a column, with or
// without its table's alias.
bool IsColumnName(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    // True where a name part must begin: there a digit, a dot or the end of the text is refused.
    // "C.NAME" passes; "C.", "1", "NAME DESC" and "UPPER(NAME)" do not.
    bool start = true;
    for (const char c : text) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = (c >= '0' && c <= '9') || c == '$';
        if (c == '.' && !start) {
            start = true;
        } else if (letter || (digit && !start)) {
            start = false;
        } else {
            return false;
        }
    }
    return !start;
}

// The parameter that carries the value a list is read from.
constexpr const char* SeekParam = "IB_SEEK_FROM";

bool DefaultConfirm(const std::string& prompt) {
    return MessageBox(nullptr, prompt.c_str(), "Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Value returns references, so its answer for a missing cell must be an object that outlives the
// call.
const TIB_Value NullValue;

} // namespace

TIB_Query::TIB_Query(TIB_Connection& connection, QObject* parent)
    : QObject(parent), connection_(connection) {}

TIB_Query::~TIB_Query() {
    try {
        // The commit inside may throw, and an exception leaving a destructor would end the
        // program.
        ReleaseCursor();
    } catch (const IBPP::Exception&) {
        // The cursor's transaction ends with its handle.
    }
}

void TIB_Query::SetSQL(const std::string& sql) {
    // Closed first, since the rows and field names belong to the old statement. Parameters and
    // ordering are kept.
    Close();
    sql_ = sql;
}

void TIB_Query::SetParam(const std::string& name, const TIB_Value& value) {
    const std::string key = detail::UpperName(name);
    auto it = params_.find(key);
    // Setting the same value again costs no new query. A changed value runs an open query at once,
    // so several parameters are cheaper to set before Open.
    if (it != params_.end() && it->second == value) {
        return;
    }
    params_[key] = value;
    if (Active()) {
        Execute();
    }
}

TIB_Value TIB_Query::Param(const std::string& name) const {
    auto it = params_.find(detail::UpperName(name));
    return it == params_.end() ? TIB_Value() : it->second;
}

void TIB_Query::SetOrderingItemNo(int item) {
    if (item == orderingItemNo_) {
        return;
    }
    orderingItemNo_ = item;
    if (Active()) {
        // Refresh rather than Execute, so that the current row is looked up again by its key in
        // the new order.
        Refresh();
    }
}

// The reverse of OrderingLinks: finds the column whose item number is the current one, whatever
// its direction. Empty when no column is linked to it.
std::string TIB_Query::OrderingColumn() const {
    const int item = std::abs(orderingItemNo_);
    for (const auto& [column, linked] : OrderingLinks) {
        if (linked == item) {
            return column;
        }
    }
    return {};
}

// Builds the statement from the SQL, the master links, `condition` and an ordering, and returns in
// `params` the parameter names by position. A null `order` takes the current ordering item, an
// empty text leaves ORDER BY out, and another text is used as it is.
std::string TIB_Query::StatementText(std::vector<std::string>& params,
                                     const std::string& condition,
                                     const std::string* order) const {
    std::string sql = sql_;
    if (MasterSource != nullptr) {
        const detail::ParsedSql own = detail::ParseParameters(sql_);
        for (const auto& [detailName, masterName] : MasterLinks) {
            const std::string name = detail::UpperName(detailName);
            const bool isParam =
                std::find(own.params.begin(), own.params.end(), BareName(name)) != own.params.end();
            // A link whose detail name is already a parameter of the SQL only supplies that
            // parameter's value. Otherwise a condition is added: ORDERS.CUST_ID linked to
            // CUSTOMERS.ID gives "ORDERS.CUST_ID = ?MASTERLINK_ID".
            if (!isParam) {
                sql = detail::AddCondition(sql,
                                           detailName + " = ?MASTERLINK_" + BareName(masterName));
            }
        }
    }
    if (!condition.empty()) {
        sql = detail::AddCondition(sql, condition);
    }
    const int item = std::abs(orderingItemNo_);
    if (order != nullptr) {
        if (!order->empty()) {
            sql += " ORDER BY " + *order;
        }
    } else if (item >= 1 && item <= static_cast<int>(OrderingItems.size())) {
        const TIB_OrderingItem& ordering = OrderingItems[static_cast<size_t>(item - 1)];
        sql += " ORDER BY " + (orderingItemNo_ > 0 ? ordering.ascending : ordering.descending);
    }
    // Parsed last, because the added conditions bring named parameters of their own and the
    // positions must fit the final text.
    detail::ParsedSql parsed = detail::ParseParameters(sql);
    params = std::move(parsed.params);
    return parsed.text;
}

// The order of the lookups is the rule: the seek value first, then the master's current row, then
// values from SetParam. A linked master therefore outranks a value set by hand.
TIB_Value TIB_Query::ParamValue(const std::string& name) const {
    if (name == SeekParam) {
        return seekFrom_;
    }
    if (MasterSource != nullptr) {
        for (const auto& [detailName, masterName] : MasterLinks) {
            if (name == BareName(detailName) || name == "MASTERLINK_" + BareName(masterName)) {
                return MasterSource->FieldByName(masterName);
            }
        }
    }
    auto it = params_.find(name);
    return it == params_.end() ? TIB_Value() : it->second;
}

void TIB_Query::ReleaseCursor() {
    // The statements go before the transaction they run in, and the transaction is committed
    // before its handle is dropped.
    cursor_.clear();
    priorCursor_.clear();
    if (cursorTr_.intf() != nullptr && cursorTr_->Started()) {
        cursorTr_->Commit();
    }
    cursorTr_.clear();
}

void TIB_Query::EndTransactionIfIdle() {
    // While rows before the fetched ones may still be wanted, the transaction stays open even with
    // both cursors gone, so that the next prior cursor reads the same snapshot.
    if (cursor_.intf() == nullptr && priorCursor_.intf() == nullptr && atStart_) {
        ReleaseCursor();
    }
}

// Forgets which rows were found to be in search order. Needed whenever row 0 becomes another row.
void TIB_Query::ResetOrderedRun() {
    orderedField_ = -1;
    orderedRows_ = 0;
    orderedRunBroken_ = false;
}

void TIB_Query::Execute() {
    OpenRows({});
    Q_EMIT DataReset();
    Q_EMIT CurrentRowChanged(rowNum_);
}

// Reads the rows from `from` on. Column and value are kept because OpenPriorCursor needs them for
// the other part of the list: `>=` here, `<` and IS NULL there, so that no row is missed or read
// twice. DataReset is left to the caller.
void TIB_Query::ExecuteFrom(const std::string& column, const TIB_Value& from) {
    seekColumn_ = column;
    seekFrom_ = from;
    OpenRows(column + " >= ?" + SeekParam);
}

// Replaces the whole list; an edit in progress is dropped. An empty condition reads from the top.
// Callers send DataReset themselves, though the first page already sends RowsFetched unless
// signals are blocked.
void TIB_Query::OpenRows(const std::string& condition) {
    ReleaseCursor();
    rows_.clear();
    rowNum_ = -1;
    buffer_.clear();
    modified_ = false;
    lastSearchRow_ = -1;
    ResetOrderedRun();
    state_ = TIB_DatasetState::Browse;
    // Without a condition nothing can lie before the first fetched row.
    atStart_ = condition.empty();
    priorPhase_ = 0;

    std::vector<std::string> names;
    const std::string text = StatementText(names, condition);
    IBPP::Database db = connection_.Database();
    // Read-only with snapshot isolation: later pages show the data as it was when the list was
    // opened.
    cursorTr_ = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilConcurrency);
    cursorTr_->Start();
    connection_.LogStatement(text);
    cursor_ = IBPP::StatementFactory(db, cursorTr_, text);
    for (size_t i = 0; i < names.size(); ++i) {
        // IBPP numbers parameters and columns from 1.
        ParamValue(names[i]).SetParameter(cursor_, static_cast<int>(i + 1));
    }
    cursor_->Execute();
    fieldNames_.clear();
    textFields_.clear();
    for (int c = 1; c <= cursor_->Columns(); ++c) {
        fieldNames_.push_back(detail::UpperName(cursor_->ColumnAlias(c)));
        // Remembered for SeekColumn, which allows only character columns.
        textFields_.push_back(cursor_->ColumnType(c) == IBPP::sdString);
    }
    // The field names have to be in place by now, because ReadRow relies on the field count. A
    // list shorter than a page also ends its cursor here.
    FetchPage();
    rowNum_ = rows_.empty() ? -1 : 0;
}

void TIB_Query::OpenPriorCursor() {
    IBPP::Database db = connection_.Database();
    // Usually the list's transaction is still running and is shared; a new one is started only
    // when there is none.
    if (cursorTr_.intf() == nullptr || !cursorTr_->Started()) {
        cursorTr_ = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilConcurrency);
        cursorTr_->Start();
    }
    // Nearest first: the values before the one read from, descending, then
    // the rows without a value (which an ascending list puts first).
    const std::string descending = seekColumn_ + " DESC";
    const std::string none;
    std::vector<std::string> names;
    const std::string text =
        priorPhase_ == 0
            ? StatementText(names, seekColumn_ + " < ?" + SeekParam, &descending)
            : StatementText(names, seekColumn_ + " IS NULL", &none);
    connection_.LogStatement(text);
    priorCursor_ = IBPP::StatementFactory(db, cursorTr_, text);
    for (size_t i = 0; i < names.size(); ++i) {
        ParamValue(names[i]).SetParameter(priorCursor_, static_cast<int>(i + 1));
    }
    priorCursor_->Execute();
}

// Puts up to `rows` rows in front of the fetched ones. Phase 0 reads the smaller values and phase
// 1 the nulls; when both are used up atStart_ becomes true. False means that nothing was added.
bool TIB_Query::FetchPrior(int rows) {
    if (atStart_ || !Active()) {
        return false;
    }
    std::vector<std::vector<TIB_Value>> nearestFirst;
    while (static_cast<int>(nearestFirst.size()) < std::max(rows, 1) && !atStart_) {
        if (priorCursor_.intf() == nullptr) {
            OpenPriorCursor();
        }
        if (priorCursor_->Fetch()) {
            nearestFirst.push_back(ReadRow(priorCursor_));
            continue;
        }
        priorCursor_.clear();
        // The first exhausted cursor takes the phase from 0 to 1 and the loop opens the query for
        // nulls; the second takes it to 2, which is the start of the list.
        if (++priorPhase_ > 1) {
            atStart_ = true;
        }
    }
    // Done before the count is tested, so that the transaction also ends when the last attempt
    // finds nothing.
    EndTransactionIfIdle();
    const int count = static_cast<int>(nearestFirst.size());
    if (count == 0) {
        return false;
    }
    // Reversed on the way in: rows fetched as L, K, J end up as J, K, L in front of M.
    rows_.insert(rows_.begin(), std::make_move_iterator(nearestFirst.rbegin()),
                 std::make_move_iterator(nearestFirst.rend()));
    // The current row stays the same record under a new number. RowsPrepended is sent after this,
    // so its listeners read the new number; CurrentRowChanged is not sent.
    if (rowNum_ >= 0) {
        rowNum_ += count;
    }
    if (lastSearchRow_ >= 0) {
        lastSearchRow_ += count;
    }
    ResetOrderedRun();
    Q_EMIT RowsPrepended(count);
    return true;
}

std::vector<TIB_Value> TIB_Query::ReadRow(IBPP::Statement& st) {
    const int columns = FieldCount();
    std::vector<TIB_Value> row;
    row.reserve(static_cast<size_t>(columns));
    for (int c = 1; c <= columns; ++c) {
        // A blob is loaded whole while its transaction is open, so the row does not depend on the
        // cursor afterwards. A null blob takes the other branch and has no content to load.
        if (st->ColumnType(c) == IBPP::sdBlob && !st->IsNull(c)) {
            IBPP::Blob blob;
            st->Get(c, blob);
            std::string content;
            blob->Load(content);
            row.push_back(TIB_Value::Text(std::move(content)));
        } else {
            row.push_back(TIB_Value::FromColumn(st, c));
        }
    }
    return row;
}

std::string TIB_Query::SeekColumn() const {
    // Only an ascending ordering: ignoring case, a row that begins with the
    // text (or comes after it) never has a smaller character code than the
    // upper-case text, so no such row is ordered before it in the list;
    // in a descending list lower-case names would be.
    const int item = orderingItemNo_;
    // Descending orderings have negative numbers, so this test refuses them too.
    if (item < 1 || item > static_cast<int>(OrderingItems.size())) {
        return {};
    }
    const std::string& column = OrderingItems[static_cast<size_t>(item - 1)].ascending;
    const std::string linked = OrderingColumn();
    // The ordering has to be one plain column and the one being searched: "C.NAME" fits a link
    // from NAME, an expression or a list of columns does not.
    if (!IsColumnName(column) || linked.empty() || BareName(column) != BareName(linked)) {
        return {};
    }
    const int field = FieldIndex(linked);
    // Field names and types are known only while the query is open, so a closed query has no seek
    // column.
    if (field < 0 || !textFields_[static_cast<size_t>(field)]) {
        return {};
    }
    return column;
}

void TIB_Query::Open() {
    // The master is connected once and not again at each Open; a changed master first loses its
    // old connections.
    if (MasterSource != nullptr && connectedMaster_ != MasterSource) {
        disconnect(masterReset_);
        disconnect(masterRow_);
        masterReset_ =
            connect(MasterSource, &TIB_Query::DataReset, this, &TIB_Query::MasterChanged);
        masterRow_ =
            connect(MasterSource, &TIB_Query::CurrentRowChanged, this, &TIB_Query::MasterChanged);
        connectedMaster_ = MasterSource;
    }
    Execute();
}

void TIB_Query::MasterChanged() {
    // A detail that was closed stays closed when its master moves.
    if (Active()) {
        Execute();
    }
}

// The signals go out after everything is cleared, so listeners find an empty list. Closing a
// closed query sends none.
void TIB_Query::Close() {
    if (!Active()) {
        return;
    }
    ReleaseCursor();
    rows_.clear();
    fieldNames_.clear();
    textFields_.clear();
    rowNum_ = -1;
    atStart_ = true;
    ResetOrderedRun();
    buffer_.clear();
    modified_ = false;
    state_ = TIB_DatasetState::Inactive;
    Q_EMIT DataReset();
    Q_EMIT CurrentRowChanged(-1);
}

bool TIB_Query::FetchPage() {
    if (cursor_.intf() == nullptr) {
        return false;
    }
    const int first = FetchedCount();
    // A page size of 0 or less still fetches one row, so that loops over FetchPage move on.
    for (int n = 0; n < std::max(PageSize, 1); ++n) {
        if (!cursor_->Fetch()) {
            // The empty cursor handle marks the end of the list for later calls.
            cursor_.clear();
            EndTransactionIfIdle();
            break;
        }
        rows_.push_back(ReadRow(cursor_));
    }
    // A short last page still counts as success: 120 rows with a page size of 50 arrive as 50, 50
    // and 20, and the fourth call returns false.
    if (FetchedCount() > first) {
        Q_EMIT RowsFetched(first, FetchedCount() - 1);
        return true;
    }
    return false;
}

// Fetches pages until `row` is in memory; false when the list ends before it or `row` is negative.
bool TIB_Query::FetchTo(int row) {
    while (row >= FetchedCount()) {
        if (!FetchPage()) {
            return false;
        }
    }
    return row >= 0;
}

void TIB_Query::FetchAll() {
    // Rows put in front renumber those already fetched, so row numbers held from before this call
    // no longer fit. The current row is adjusted.
    while (FetchPriorPage()) {
    }
    while (FetchPage()) {
    }
}

int TIB_Query::RecordCount() {
    // Counts by reading the whole list into memory.
    FetchAll();
    return FetchedCount();
}

bool TIB_Query::IsEmpty() {
    // A list read from a value after its last row has nothing ahead but may have rows before it.
    return !FetchTo(0) && !FetchPriorPage();
}

const TIB_Value& TIB_Query::Value(int row, int field) const {
    if (row < 0 || row >= FetchedCount() || field < 0 || field >= FieldCount()) {
        return NullValue;
    }
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(field)];
}

// Case and a table prefix do not matter. Of two columns with the same name the first is found; -1
// means none.
int TIB_Query::FieldIndex(const std::string& name) const {
    const std::string bare = BareName(name);
    for (int i = 0; i < FieldCount(); ++i) {
        if (fieldNames_[static_cast<size_t>(i)] == bare) {
            return i;
        }
    }
    return -1;
}

bool TIB_Query::SetRowNum(int row) {
    if (row < 0 || !FetchTo(row)) {
        return false;
    }
    if (row != rowNum_) {
        // Leaving the row drops an edit that was not posted. Setting the same row again keeps it.
        if (state_ == TIB_DatasetState::Edit || state_ == TIB_DatasetState::Insert) {
            Cancel();
        }
        rowNum_ = row;
        Q_EMIT CurrentRowChanged(rowNum_);
    }
    return true;
}

bool TIB_Query::First() {
    if (Active() && !atStart_) {
        // Reading anew from the top costs one page, where fetching backwards would bring in every
        // row before the present ones.
        Execute();
    }
    return SetRowNum(0);
}

TIB_Value TIB_Query::FieldByName(const std::string& name) const {
    const int field = FieldIndex(name);
    if (field < 0) {
        return {};
    }
    // During an edit the buffer answers, so callers see values that are not posted yet.
    if (state_ == TIB_DatasetState::Edit || state_ == TIB_DatasetState::Insert) {
        return buffer_[static_cast<size_t>(field)];
    }
    return Value(rowNum_, field);
}

std::vector<TIB_Value> TIB_Query::KeyOf(const std::vector<TIB_Value>& row) const {
    std::vector<TIB_Value> key;
    for (const std::string& column : KeyLinks) {
        const int field = FieldIndex(column);
        // A key column that the query lacks gives a null, which keeps one entry per key link and
        // so keeps keys comparable.
        key.push_back(field >= 0 ? row[static_cast<size_t>(field)] : TIB_Value());
    }
    return key;
}

std::string TIB_Query::BookmarkOf(int row) const {
    if (row < 0 || row >= FetchedCount()) {
        return {};
    }
    if (KeyLinks.empty()) {
        // Without a key the bookmark is only the row's number, so it fits as long as the rows keep
        // their numbers.
        return "#" + std::to_string(row);
    }
    std::string bookmark;
    for (const TIB_Value& value : KeyOf(rows_[static_cast<size_t>(row)])) {
        bookmark += value.AsString();
        // The separator ends each part: "1", "23" and "12", "3" would otherwise give the same
        // bookmark.
        bookmark += '\x1f';
    }
    return bookmark;
}

bool TIB_Query::GotoBookmark(const std::string& bookmark) {
    if (bookmark.empty()) {
        return false;
    }
    const int row = FindRow([&](int candidate) { return BookmarkOf(candidate) == bookmark; });
    return row >= 0 && SetRowNum(row);
}

// Tries the fetched rows and those after them, fetching as needed, then those before. A miss has
// read the whole list, and the number returned counts from the rows as they stand afterwards.
int TIB_Query::FindRow(const std::function<bool(int row)>& matches) {
    for (int row = 0; FetchTo(row); ++row) {
        if (matches(row)) {
            return row;
        }
    }
    // Then the rows before the fetched ones, nearest first.
    while (!atStart_) {
        const int before = FetchedCount();
        if (!FetchPriorPage()) {
            break;
        }
        // The new rows lie at the front: with 50 rows before the fetch and 80 after it, rows 29
        // down to 0 are tried.
        for (int row = FetchedCount() - before - 1; row >= 0; --row) {
            if (matches(row)) {
                return row;
            }
        }
    }
    return -1;
}

int TIB_Query::RowOfKey(const std::vector<TIB_Value>& key) {
    return FindRow(
        [&](int row) { return KeyOf(rows_[static_cast<size_t>(row)]) == key; });
}

// Keeps each bookmark once, in the order of marking; repeated calls change nothing.
void TIB_Query::SetSelected(const std::string& bookmark, bool selected) {
    auto it = std::find(selected_.begin(), selected_.end(), bookmark);
    if (selected && it == selected_.end()) {
        selected_.push_back(bookmark);
    } else if (!selected && it != selected_.end()) {
        selected_.erase(it);
    }
}

bool TIB_Query::Locate(const std::string& field, const TIB_Value& value, bool partial) {
    const int column = FieldIndex(field);
    if (column < 0) {
        return false;
    }
    const std::string wanted = value.AsString();
    // The first row of the list: the rows before the fetched ones count.
    while (FetchPriorPage()) {
    }
    for (int row = 0; FetchTo(row); ++row) {
        const TIB_Value& candidate = rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
        const bool match =
            partial ? CompareNoCase(candidate.AsString(), wanted, wanted.size()) == 0 &&
                          candidate.AsString().size() >= wanted.size()
                    : (candidate == value ||
                       (!candidate.IsNull() && !value.IsNull() && candidate.AsString() == wanted));
        if (match) {
            return SetRowNum(row);
        }
    }
    return false;
}

void TIB_Query::Refresh() {
    if (!Active()) {
        return;
    }
    // Row, key and ordering value are copied now, because reopening clears the rows.
    const int oldRow = rowNum_;
    const std::vector<TIB_Value> key = rowNum_ >= 0 && !KeyLinks.empty()
                                           ? KeyOf(rows_[static_cast<size_t>(rowNum_)])
                                           : std::vector<TIB_Value>();
    const int field = FieldIndex(OrderingColumn());
    const TIB_Value at = field >= 0 ? Value(rowNum_, field) : TIB_Value();
    // Nobody should see the row numbers that pass by during the search for the old row; one pair
    // of signals follows at the end.
    QSignalBlocker quiet(this);
    const int place = ReopenNear(at);
    int row = key.empty() ? -1 : RowOfKey(key);
    if (row < 0 && place >= 0) {
        row = place; // gone: the row now at its place
    } else if (row < 0 && oldRow >= 0) {
        FetchTo(oldRow);
        // A shorter list takes its last row instead.
        row = std::min(oldRow, FetchedCount() - 1);
    }
    rowNum_ = FetchedCount() > 0 ? std::max(row, 0) : -1;
    quiet.unblock();
    Q_EMIT DataReset();
    Q_EMIT CurrentRowChanged(rowNum_);
}

// Reopens the list at `at` when it was already being read from the middle and its ordering allows
// it. The result is the row at that place, or -1 when the list was read from the top and the
// caller has to use its old row number.
int TIB_Query::ReopenNear(const TIB_Value& at) {
    const std::string column = SeekColumn();
    if (atStart_ || column.empty() || at.IsNull()) {
        OpenRows({});
        return -1;
    }
    ExecuteFrom(column, at);
    if (FetchedCount() > 0) {
        return 0;
    }
    FetchPriorPage(); // nothing from there on: the last row is at its place
    return FetchedCount() - 1;
}

// Gives the text without copying where the cell holds text; other values are written into
// `scratch`. The reference lasts until the rows change or `scratch` is used again, which is why
// comparing two cells takes two scratch strings.
const std::string& TIB_Query::CellText(int row, int field, std::string& scratch) const {
    const TIB_Value& cell = rows_[static_cast<size_t>(row)][static_cast<size_t>(field)];
    if (const std::string* text = cell.TextPointer()) {
        return *text;
    }
    scratch = cell.AsString();
    return scratch;
}

// Keeps the rule that rows 0 to orderedRows_ - 1 stand in the order of CompareNoCase, which the
// halving in SearchIncremental needs. Later calls go on from where the last one stopped, so a row
// already found in order is not compared again until a reset or a change of field or direction.
void TIB_Query::ExtendOrderedRun(int field, bool descending) {
    if (field != orderedField_ || descending != orderedDescending_) {
        orderedField_ = field;
        orderedDescending_ = descending;
        orderedRows_ = 0;
        orderedRunBroken_ = false;
    }
    if (orderedRunBroken_) {
        return;
    }
    const int fetched = FetchedCount();
    if (orderedRows_ == 0 && fetched > 0) {
        orderedRows_ = 1;
    }
    std::string previousScratch;
    std::string currentScratch;
    for (; orderedRows_ < fetched; ++orderedRows_) {
        const std::string& previous = CellText(orderedRows_ - 1, field, previousScratch);
        const std::string& current = CellText(orderedRows_, field, currentScratch);
        const int order = CompareNoCase(previous, current, std::string::npos);
        // The database may order differently: "Zoe" before "adam" is right in a case-sensitive
        // order but ends the run here, since Z comes after A.
        if (descending ? order < 0 : order > 0) {
            orderedRunBroken_ = true; // the rows after this are searched one by one
            return;
        }
    }
}

int TIB_Query::CompareSearchText(const std::string& a, const std::string& b) {
    return CompareNoCase(a, b, std::string::npos);
}

// Moves to the answer for `text` and returns its row, or -1 when there is none. Without an
// ordering column the first field is searched.
int TIB_Query::SearchIncremental(const std::string& text) {
    std::string column = OrderingColumn();
    int field = column.empty() ? 0 : FieldIndex(column);
    if (field < 0 || FieldCount() == 0) {
        return -1;
    }
    const bool descending = orderingItemNo_ < 0;
    // In an ascending list by a text column the answer is never before the
    // upper-case text in the column's own order (see SeekColumn), so the
    // list can be read anew from there: one index seek instead of every
    // row before it.
    const std::string seekColumn = SeekColumn();
    bool sought = false;
    QSignalBlocker quiet(this);
    // The blocker starts released; readFromText turns it on when needed, and its destructor
    // restores the signals even after an exception.
    quiet.unblock();
    auto readFromText = [&] {
        quiet.reblock();
        if (text.empty()) {
            OpenRows({});
        } else {
            // Upper-case letters have the smaller codes: for "me" the list is read from "ME", and
            // "Me" and "me" both come after that.
            ExecuteFrom(seekColumn, TIB_Value::Text(UpperText(text)));
        }
        sought = true;
    };
    // Rows before the answer for a shorter text neither begin with it nor
    // come after it in the ordering, so they cannot answer a longer one.
    int row = 0;
    if (lastSearchRow_ >= 0 && !lastSearch_.empty() &&
        text.compare(0, lastSearch_.size(), lastSearch_) == 0) {
        // When "M" was answered by row 40, "ME" starts at row 40. Reopening the list clears this
        // memory, and rows put in front shift it.
        row = lastSearchRow_;
    } else if (!atStart_ && !seekColumn.empty()) {
        readFromText(); // rows before the fetched ones might answer
    }
    // Reading from the text can find nothing ahead; the page before it then supplies rows. They
    // are all before the text, so the loop below ends on the last of them.
    if (!FetchTo(0) && !(sought && FetchPriorPage())) {
        return -1;
    }
    // The answer is the first row from `row` on that begins with the text
    // or comes after it in the ordering. Over rows that stand in the
    // search's own order (by CompareNoCase) that test is false, then true,
    // so it is found by halving; rows out of that order are tried one by
    // one. When every fetched row is before the text the list is read anew
    // from the text (or, where it cannot be, further pages are fetched).
    std::string scratch;
    auto reached = [&](int candidate) {
        const int prefix = CompareNoCase(CellText(candidate, field, scratch), text, text.size());
        // Ascending with "ME": "MAYER" gives -1 and is passed over, "MEYER" gives 0 and "MILLER"
        // gives 1, so the first of these two in the list is the answer.
        return descending ? prefix <= 0 : prefix >= 0;
    };
    for (;;) {
        ExtendOrderedRun(field, descending);
        if (row < orderedRows_) {
            int low = row;
            // The end value orderedRows_ means that no row of the run answers. A run of 50 rows
            // takes about six tests.
            int high = orderedRows_;
            while (low < high) {
                const int middle = low + (high - low) / 2;
                if (reached(middle)) {
                    high = middle;
                } else {
                    low = middle + 1;
                }
            }
            if (low < orderedRows_) {
                row = low;
                break;
            }
            row = orderedRows_; // every ordered row from `row` on is before the text
        }
        if (row >= FetchedCount()) {
            // Done at most once per search, since `sought` is set by it. With all rows fetched
            // there is nothing further on that reading anew could find.
            if (!sought && !seekColumn.empty() && !AllFetched()) {
                readFromText();
                // The rows are new ones, so the old position means nothing.
                row = 0;
                if (FetchedCount() == 0) {
                    // After every row: the last row, read from before.
                    FetchPriorPage();
                    row = FetchedCount() - 1;
                    break;
                }
                continue;
            }
            if (!FetchPage()) {
                row = FetchedCount() - 1; // past the end: the last row is nearest
                break;
            }
            continue; // the new page may carry the ordered rows on
        }
        if (reached(row)) {
            break;
        }
        ++row;
    }
    lastSearch_ = text;
    lastSearchRow_ = row;
    if (!sought) {
        SetRowNum(row);
        return row;
    }
    // The row number is set before the reset is announced, so the grid reads the answer from it at
    // once.
    rowNum_ = row;
    quiet.unblock();
    Q_EMIT DataReset();
    Q_EMIT CurrentRowChanged(rowNum_);
    return row;
}

void TIB_Query::Edit() {
    if (state_ != TIB_DatasetState::Browse) {
        return;
    }
    if (rowNum_ < 0) {
        // An empty list has no row to edit, so editing starts a new one.
        Insert();
        return;
    }
    // A copy: the fetched row stays as it was, which gives Post its OLD_ values and lets Cancel
    // simply drop the buffer.
    buffer_ = rows_[static_cast<size_t>(rowNum_)];
    modified_ = false;
    state_ = TIB_DatasetState::Edit;
}

void TIB_Query::Insert() {
    if (state_ != TIB_DatasetState::Browse) {
        return;
    }
    buffer_.assign(static_cast<size_t>(FieldCount()), TIB_Value());
    state_ = TIB_DatasetState::Insert;
    for (const auto& [column, value] : DefaultValues) {
        const int field = FieldIndex(column);
        if (field >= 0) {
            buffer_[static_cast<size_t>(field)] = value;
        }
    }
    // After the defaults, so a generated number wins over a default for the same column.
    for (const auto& [column, generator] : GeneratorLinks) {
        const int field = FieldIndex(column);
        if (field < 0) {
            continue;
        }
        IBPP::Database db = connection_.Database();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        // Firebird does not take generator values back, so a cancelled insert leaves a gap in the
        // numbers. RDB$DATABASE has exactly one row, which makes this select return one value.
        tr->Start();
        // The generator's name is design text of the form, not user input.
        const std::string nextSql = "SELECT GEN_ID(" + generator + ", 1) FROM RDB$DATABASE";
        connection_.LogStatement(nextSql);
        IBPP::Statement st = IBPP::StatementFactory(db, tr, nextSql);
        st->Execute();
        int64_t next = 0;
        if (st->Fetch()) {
            st->Get(1, next);
        }
        tr->Commit();
        buffer_[static_cast<size_t>(field)] = TIB_Value::Integer(next);
    }
    // Defaults and generated numbers do not count as changes by the user.
    modified_ = false;
}

void TIB_Query::SetFieldValue(const std::string& name, const TIB_Value& value) {
    if (state_ == TIB_DatasetState::Browse) {
        // Setting a value starts the edit by itself, and on an empty list an insert. A closed
        // query stays inactive and ends in the exception below.
        Edit();
    }
    const int field = FieldIndex(name);
    if (field < 0 || (state_ != TIB_DatasetState::Edit && state_ != TIB_DatasetState::Insert)) {
        throw IBPP::LogicException("TIB_Query::SetFieldValue", "Field " + name + " not found.");
    }
    buffer_[static_cast<size_t>(field)] = value;
    modified_ = true;
}

// Runs one statement in a writable transaction of its own, as the list's is read-only. In "SET ID
// = ?ID WHERE ID = ?OLD_ID" the first parameter comes from `buffer` and the second from `old`.
void TIB_Query::RunWrite(const std::string& sql, const std::vector<TIB_Value>& buffer,
                         const std::vector<TIB_Value>& old) {
    const detail::ParsedSql parsed = detail::ParseParameters(sql);
    IBPP::Database db = connection_.Database();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    connection_.LogStatement(parsed.text);
    IBPP::Statement st = IBPP::StatementFactory(db, tr, parsed.text);
    for (size_t i = 0; i < parsed.params.size(); ++i) {
        const std::string& name = parsed.params[i];
        const bool isOld = name.rfind("OLD_", 0) == 0;
        const int field = FieldIndex(isOld ? name.substr(4) : name);
        const std::vector<TIB_Value>& source = isOld ? old : buffer;
        const TIB_Value value = field >= 0 && static_cast<size_t>(field) < source.size()
                                    ? source[static_cast<size_t>(field)]
                                    : ParamValue(name);
        value.SetParameter(st, static_cast<int>(i + 1));
    }
    st->Execute();
    // Reached only when the statement succeeded; an exception from Execute leaves before the
    // commit.
    tr->Commit();
}

void TIB_Query::Post() {
    if (state_ != TIB_DatasetState::Edit && state_ != TIB_DatasetState::Insert) {
        throw IBPP::LogicException("TIB_Query::Post", "The query is not being edited.");
    }
    const bool inserting = state_ == TIB_DatasetState::Insert;
    const std::string& sql = inserting ? InsertSQL : EditSQL;
    if (sql.empty()) {
        throw IBPP::LogicException("TIB_Query::Post",
                                   inserting ? "No insert statement." : "No edit statement.");
    }
    const std::vector<TIB_Value> old = inserting ? buffer_ : rows_[static_cast<size_t>(rowNum_)];
    // The state changes only after this call, so a failed write leaves the edit open with the
    // user's values in the buffer.
    RunWrite(sql, buffer_, old);
    // Come back to the written row, found by its key as it now stands.
    const std::vector<TIB_Value> key = KeyOf(buffer_);
    const int field = FieldIndex(OrderingColumn());
    // The new value, not the old one: a renamed record is looked for where it now stands in the
    // list.
    const TIB_Value at = field >= 0 ? buffer_[static_cast<size_t>(field)] : TIB_Value();
    state_ = TIB_DatasetState::Browse;
    modified_ = false;
    QSignalBlocker quiet(this);
    const int place = ReopenNear(at);
    int row = KeyLinks.empty() ? -1 : RowOfKey(key);
    if (row < 0) {
        row = place;
    }
    rowNum_ = FetchedCount() > 0 ? std::max(row, 0) : -1;
    quiet.unblock();
    Q_EMIT DataReset();
    Q_EMIT CurrentRowChanged(rowNum_);
}

// The fetched rows were never touched, so dropping the buffer is enough. No signal is sent.
void TIB_Query::Cancel() {
    if (state_ == TIB_DatasetState::Edit || state_ == TIB_DatasetState::Insert) {
        state_ = TIB_DatasetState::Browse;
        buffer_.clear();
        modified_ = false;
    }
}

bool TIB_Query::Delete() {
    if (state_ == TIB_DatasetState::Inactive || rowNum_ < 0) {
        return false;
    }
    if (DeleteSQL.empty()) {
        throw IBPP::LogicException("TIB_Query::Delete", "No delete statement.");
    }
    // Comes before the question, so a pending edit is gone even if the user answers no.
    Cancel();
    if (!DeletePrompt.empty()) {
        const bool yes = ConfirmDelete ? ConfirmDelete(DeletePrompt) : DefaultConfirm(DeletePrompt);
        if (!yes) {
            return false;
        }
    }
    // Copied because reopening clears the rows. The same values serve names with and without OLD_.
    const std::vector<TIB_Value> old = rows_[static_cast<size_t>(rowNum_)];
    RunWrite(DeleteSQL, old, old);
    const int oldRow = rowNum_;
    // The bookmark is built from the row, so it has to be taken before the list is read again.
    SetSelected(BookmarkOf(oldRow), false);
    const int field = FieldIndex(OrderingColumn());
    QSignalBlocker quiet(this);
    // The row after the deleted one takes its place.
    const int place = ReopenNear(field >= 0 ? old[static_cast<size_t>(field)] : TIB_Value());
    if (place >= 0) {
        rowNum_ = place;
    } else {
        FetchTo(oldRow);
        // Reading from the top keeps the numbers: after deleting row 7 of 0 to 9 the former row 8
        // is row 7, and after deleting row 9 the last row, 8, is taken.
        rowNum_ = FetchedCount() > 0 ? std::min(oldRow, FetchedCount() - 1) : -1;
    }
    quiet.unblock();
    Q_EMIT DataReset();
    Q_EMIT CurrentRowChanged(rowNum_);
    return true;
}

} // namespace IBO

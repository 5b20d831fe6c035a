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
    const size_t dot = name.rfind('.');
    return detail::UpperName(dot == std::string::npos ? name : name.substr(dot + 1));
}

// The sort key of each code page 1252 byte: the Unicode code point of its
// upper-case letter.
const std::array<char32_t, 256>& UpperKeys() {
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
    const std::array<char32_t, 256>& keys = UpperKeys();
    const size_t n = std::min({a.size(), b.size(), limit});
    for (size_t i = 0; i < n; ++i) {
        const char32_t ca = keys[static_cast<unsigned char>(a[i])];
        const char32_t cb = keys[static_cast<unsigned char>(b[i])];
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    const size_t la = std::min(a.size(), limit);
    const size_t lb = std::min(b.size(), limit);
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

bool DefaultConfirm(const std::string& prompt) {
    return MessageBox(nullptr, prompt.c_str(), "Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

const TIB_Value NullValue;

} // namespace

TIB_Query::TIB_Query(TIB_Connection& connection, QObject* parent)
    : QObject(parent), connection_(connection) {}

TIB_Query::~TIB_Query() {
    try {
        ReleaseCursor();
    } catch (const IBPP::Exception&) {
        // The cursor's transaction ends with its handle.
    }
}

void TIB_Query::SetSQL(const std::string& sql) {
    Close();
    sql_ = sql;
}

void TIB_Query::SetParam(const std::string& name, const TIB_Value& value) {
    const std::string key = detail::UpperName(name);
    auto it = params_.find(key);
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
        Refresh();
    }
}

std::string TIB_Query::OrderingColumn() const {
    const int item = std::abs(orderingItemNo_);
    for (const auto& [column, linked] : OrderingLinks) {
        if (linked == item) {
            return column;
        }
    }
    return {};
}

std::string TIB_Query::StatementText(std::vector<std::string>& params) const {
    std::string sql = sql_;
    if (MasterSource != nullptr) {
        const detail::ParsedSql own = detail::ParseParameters(sql_);
        for (const auto& [detailName, masterName] : MasterLinks) {
            const std::string name = detail::UpperName(detailName);
            const bool isParam =
                std::find(own.params.begin(), own.params.end(), BareName(name)) != own.params.end();
            if (!isParam) {
                sql = detail::AddCondition(sql,
                                           detailName + " = ?MASTERLINK_" + BareName(masterName));
            }
        }
    }
    const int item = std::abs(orderingItemNo_);
    if (item >= 1 && item <= static_cast<int>(OrderingItems.size())) {
        const TIB_OrderingItem& ordering = OrderingItems[static_cast<size_t>(item - 1)];
        sql += " ORDER BY " + (orderingItemNo_ > 0 ? ordering.ascending : ordering.descending);
    }
    detail::ParsedSql parsed = detail::ParseParameters(sql);
    params = std::move(parsed.params);
    return parsed.text;
}

TIB_Value TIB_Query::ParamValue(const std::string& name) const {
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
    cursor_.clear();
    if (cursorTr_.intf() != nullptr && cursorTr_->Started()) {
        cursorTr_->Commit();
    }
    cursorTr_.clear();
}

void TIB_Query::Execute() {
    ReleaseCursor();
    rows_.clear();
    rowNum_ = -1;
    buffer_.clear();
    modified_ = false;
    lastSearchRow_ = -1;
    orderedField_ = -1;
    orderedRows_ = 0;
    orderedRunBroken_ = false;
    state_ = TIB_DatasetState::Browse;

    std::vector<std::string> names;
    const std::string text = StatementText(names);
    IBPP::Database db = connection_.Database();
    cursorTr_ = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilConcurrency);
    cursorTr_->Start();
    connection_.LogStatement(text);
    cursor_ = IBPP::StatementFactory(db, cursorTr_, text);
    for (size_t i = 0; i < names.size(); ++i) {
        ParamValue(names[i]).SetParameter(cursor_, static_cast<int>(i + 1));
    }
    cursor_->Execute();
    fieldNames_.clear();
    for (int c = 1; c <= cursor_->Columns(); ++c) {
        fieldNames_.push_back(detail::UpperName(cursor_->ColumnAlias(c)));
    }
    FetchPage();
    rowNum_ = rows_.empty() ? -1 : 0;
    emit DataReset();
    emit CurrentRowChanged(rowNum_);
}

void TIB_Query::Open() {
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
    if (Active()) {
        Execute();
    }
}

void TIB_Query::Close() {
    if (!Active()) {
        return;
    }
    ReleaseCursor();
    rows_.clear();
    fieldNames_.clear();
    rowNum_ = -1;
    orderedField_ = -1;
    orderedRows_ = 0;
    orderedRunBroken_ = false;
    buffer_.clear();
    modified_ = false;
    state_ = TIB_DatasetState::Inactive;
    emit DataReset();
    emit CurrentRowChanged(-1);
}

bool TIB_Query::FetchPage() {
    if (cursor_.intf() == nullptr) {
        return false;
    }
    const int first = FetchedCount();
    const int columns = FieldCount();
    for (int n = 0; n < std::max(PageSize, 1); ++n) {
        if (!cursor_->Fetch()) {
            ReleaseCursor();
            break;
        }
        std::vector<TIB_Value> row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 1; c <= columns; ++c) {
            if (cursor_->ColumnType(c) == IBPP::sdBlob && !cursor_->IsNull(c)) {
                IBPP::Blob blob;
                cursor_->Get(c, blob);
                std::string content;
                blob->Load(content);
                row.push_back(TIB_Value::Text(std::move(content)));
            } else {
                row.push_back(TIB_Value::FromColumn(cursor_, c));
            }
        }
        rows_.push_back(std::move(row));
    }
    if (FetchedCount() > first) {
        emit RowsFetched(first, FetchedCount() - 1);
        return true;
    }
    return false;
}

bool TIB_Query::FetchTo(int row) {
    while (row >= FetchedCount()) {
        if (!FetchPage()) {
            return false;
        }
    }
    return row >= 0;
}

void TIB_Query::FetchAll() {
    while (FetchPage()) {
    }
}

int TIB_Query::RecordCount() {
    FetchAll();
    return FetchedCount();
}

bool TIB_Query::IsEmpty() {
    return !FetchTo(0);
}

const TIB_Value& TIB_Query::Value(int row, int field) const {
    if (row < 0 || row >= FetchedCount() || field < 0 || field >= FieldCount()) {
        return NullValue;
    }
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(field)];
}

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
        if (state_ == TIB_DatasetState::Edit || state_ == TIB_DatasetState::Insert) {
            Cancel();
        }
        rowNum_ = row;
        emit CurrentRowChanged(rowNum_);
    }
    return true;
}

TIB_Value TIB_Query::FieldByName(const std::string& name) const {
    const int field = FieldIndex(name);
    if (field < 0) {
        return {};
    }
    if (state_ == TIB_DatasetState::Edit || state_ == TIB_DatasetState::Insert) {
        return buffer_[static_cast<size_t>(field)];
    }
    return Value(rowNum_, field);
}

std::vector<TIB_Value> TIB_Query::KeyOf(const std::vector<TIB_Value>& row) const {
    std::vector<TIB_Value> key;
    for (const std::string& column : KeyLinks) {
        const int field = FieldIndex(column);
        key.push_back(field >= 0 ? row[static_cast<size_t>(field)] : TIB_Value());
    }
    return key;
}

std::string TIB_Query::BookmarkOf(int row) const {
    if (row < 0 || row >= FetchedCount()) {
        return {};
    }
    if (KeyLinks.empty()) {
        return "#" + std::to_string(row);
    }
    std::string bookmark;
    for (const TIB_Value& value : KeyOf(rows_[static_cast<size_t>(row)])) {
        bookmark += value.AsString();
        bookmark += '\x1f';
    }
    return bookmark;
}

bool TIB_Query::GotoBookmark(const std::string& bookmark) {
    if (bookmark.empty()) {
        return false;
    }
    for (int row = 0; FetchTo(row); ++row) {
        if (BookmarkOf(row) == bookmark) {
            return SetRowNum(row);
        }
    }
    return false;
}

int TIB_Query::RowOfKey(const std::vector<TIB_Value>& key) {
    for (int row = 0; FetchTo(row); ++row) {
        if (KeyOf(rows_[static_cast<size_t>(row)]) == key) {
            return row;
        }
    }
    return -1;
}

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
    const int oldRow = rowNum_;
    const std::vector<TIB_Value> key = rowNum_ >= 0 && !KeyLinks.empty()
                                           ? KeyOf(rows_[static_cast<size_t>(rowNum_)])
                                           : std::vector<TIB_Value>();
    QSignalBlocker quiet(this);
    Execute();
    int row = key.empty() ? -1 : RowOfKey(key);
    if (row < 0 && oldRow >= 0) {
        FetchTo(oldRow);
        row = std::min(oldRow, FetchedCount() - 1);
    }
    rowNum_ = FetchedCount() > 0 ? std::max(row, 0) : -1;
    quiet.unblock();
    emit DataReset();
    emit CurrentRowChanged(rowNum_);
}

const std::string& TIB_Query::CellText(int row, int field, std::string& scratch) const {
    const TIB_Value& cell = rows_[static_cast<size_t>(row)][static_cast<size_t>(field)];
    if (const std::string* text = cell.TextPointer()) {
        return *text;
    }
    scratch = cell.AsString();
    return scratch;
}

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
        if (descending ? order < 0 : order > 0) {
            orderedRunBroken_ = true; // the rows after this are searched one by one
            return;
        }
    }
}

int TIB_Query::SearchIncremental(const std::string& text) {
    std::string column = OrderingColumn();
    int field = column.empty() ? 0 : FieldIndex(column);
    if (field < 0 || FieldCount() == 0 || !FetchTo(0)) {
        return -1;
    }
    const bool descending = orderingItemNo_ < 0;
    // Rows before the answer for a shorter text neither begin with it nor
    // come after it in the ordering, so they cannot answer a longer one.
    int row = 0;
    if (lastSearchRow_ >= 0 && !lastSearch_.empty() &&
        text.compare(0, lastSearch_.size(), lastSearch_) == 0) {
        row = lastSearchRow_;
    }
    // The answer is the first row from `row` on that begins with the text
    // or comes after it in the ordering. Over rows that stand in the
    // search's own order (by CompareNoCase) that test is false, then true,
    // so it is found by halving; rows out of that order are tried one by
    // one. Further pages are fetched only when every fetched row is before
    // the text.
    std::string scratch;
    auto reached = [&](int candidate) {
        const int prefix = CompareNoCase(CellText(candidate, field, scratch), text, text.size());
        return descending ? prefix <= 0 : prefix >= 0;
    };
    for (;;) {
        ExtendOrderedRun(field, descending);
        if (row < orderedRows_) {
            int low = row;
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
    SetRowNum(row);
    return row;
}

void TIB_Query::Edit() {
    if (state_ != TIB_DatasetState::Browse) {
        return;
    }
    if (rowNum_ < 0) {
        Insert();
        return;
    }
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
    for (const auto& [column, generator] : GeneratorLinks) {
        const int field = FieldIndex(column);
        if (field < 0) {
            continue;
        }
        IBPP::Database db = connection_.Database();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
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
    modified_ = false;
}

void TIB_Query::SetFieldValue(const std::string& name, const TIB_Value& value) {
    if (state_ == TIB_DatasetState::Browse) {
        Edit();
    }
    const int field = FieldIndex(name);
    if (field < 0 || (state_ != TIB_DatasetState::Edit && state_ != TIB_DatasetState::Insert)) {
        throw IBPP::LogicException("TIB_Query::SetFieldValue", "Field " + name + " not found.");
    }
    buffer_[static_cast<size_t>(field)] = value;
    modified_ = true;
}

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
    RunWrite(sql, buffer_, old);
    // Come back to the written row, found by its key as it now stands.
    const std::vector<TIB_Value> key = KeyOf(buffer_);
    state_ = TIB_DatasetState::Browse;
    modified_ = false;
    QSignalBlocker quiet(this);
    Execute();
    int row = KeyLinks.empty() ? -1 : RowOfKey(key);
    rowNum_ = FetchedCount() > 0 ? std::max(row, 0) : -1;
    quiet.unblock();
    emit DataReset();
    emit CurrentRowChanged(rowNum_);
}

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
    Cancel();
    if (!DeletePrompt.empty()) {
        const bool yes = ConfirmDelete ? ConfirmDelete(DeletePrompt) : DefaultConfirm(DeletePrompt);
        if (!yes) {
            return false;
        }
    }
    const std::vector<TIB_Value> old = rows_[static_cast<size_t>(rowNum_)];
    RunWrite(DeleteSQL, old, old);
    const int oldRow = rowNum_;
    SetSelected(BookmarkOf(oldRow), false);
    QSignalBlocker quiet(this);
    Execute();
    FetchTo(oldRow);
    rowNum_ = FetchedCount() > 0 ? std::min(oldRow, FetchedCount() - 1) : -1;
    quiet.unblock();
    emit DataReset();
    emit CurrentRowChanged(rowNum_);
    return true;
}

} // namespace IBO

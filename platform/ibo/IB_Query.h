#pragma once

// A data-aware query on a TIB_Connection.
//
// The statement text names its parameters ":NAME" or "?NAME"; their values
// are always bound, never written into the text. An ordering item number
// picks one of the ordering items (positive: ascending, negative:
// descending) and is appended as ORDER BY. A detail query follows the
// current row of its master through master links "DETAIL=MASTER.COLUMN":
// DETAIL is one of its parameters or, when it has none of that name, a
// column or expression that is added to its WHERE clause.
//
// Rows are fetched page by page from one open cursor, so a long list opens
// as fast as a short one; Locate and bookmarks fetch further pages only as
// far as they need. Incremental search in an ascending ordering by one
// text column reads the list anew from the typed text ("column >= text",
// one page) when the answer lies beyond the fetched rows, so any key costs
// one index seek whatever the length of the list; the rows before the
// fetched ones are then read on demand, nearest first (FetchPriorPage),
// and put in front.
//
// Editing: Edit or Insert start a row buffer, fields are set, Post runs the
// edit or insert statement (":NAME" the new value, ":OLD_NAME" the value
// the row had), commits and refreshes, keeping the row. Delete asks its
// prompt and runs the delete statement. Text longer than its column is cut
// at the column's length. Client-library failures pass as IBPP::Exception.

#include "platform/ibo/IB_Connection.h"
#include "platform/ibo/IB_Value.h"
#include "shared/Export.h"

#include <QObject>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace IBO {

struct TIB_OrderingItem {
    std::string heading;
    std::string ascending;  // ORDER BY text, for example "LNAME"
    std::string descending; // for example "LNAME DESC"
};

enum class TIB_DatasetState { Inactive, Browse, Edit, Insert };

class CLY_EXPORT TIB_Query : public QObject {
    Q_OBJECT

public:
    explicit TIB_Query(TIB_Connection& connection, QObject* parent = nullptr);
    ~TIB_Query() override;

    // ---- Design properties -------------------------------------------------
    // Setting the text closes the query.
    void SetSQL(const std::string& sql);
    const std::string& SQL() const { return sql_; }

    std::vector<TIB_OrderingItem> OrderingItems;
    // Column name -> ordering item (1-based) that a click on its heading picks.
    std::map<std::string, int> OrderingLinks;
    // Columns whose values identify a row (bookmarks, Locate after Refresh).
    std::vector<std::string> KeyLinks;
    // Master links, "DETAIL=MASTER.COLUMN" split in two.
    std::vector<std::pair<std::string, std::string>> MasterLinks;
    TIB_Query* MasterSource = nullptr;
    // Column = generator: a new row takes the generator's next value.
    std::vector<std::pair<std::string, std::string>> GeneratorLinks;
    // Column = value of a new row.
    std::vector<std::pair<std::string, TIB_Value>> DefaultValues;
    std::string EditSQL;
    std::string InsertSQL;
    std::string DeleteSQL;
    // Asked before a delete; empty: no question.
    std::string DeletePrompt;
    // Answers the prompt; by default a Yes/No message box.
    std::function<bool(const std::string& prompt)> ConfirmDelete;
    // Rows fetched at a time.
    int PageSize = 100;

    // Column layout, as forms store it: "NAME=width" for shown columns,
    // column names in display order, "NAME=heading"; columns shown in upper
    // case and columns shown as check boxes.
    std::vector<std::string> FieldsDisplayWidth;
    std::vector<std::string> FieldsIndex;
    std::vector<std::string> FieldsDisplayLabel;
    std::vector<std::string> FieldsUpperCase;
    std::vector<std::string> FieldsBoolean;
    std::vector<std::string> FieldsCentred;
    std::vector<std::string> FieldsHidden;

    // ---- Parameters and ordering -------------------------------------------
    // Sets a parameter; an open query whose parameter changes fetches again.
    void SetParam(const std::string& name, const TIB_Value& value);
    TIB_Value Param(const std::string& name) const;
    int OrderingItemNo() const { return orderingItemNo_; }
    // Changes the ordering; an open query fetches again, keeping its row.
    void SetOrderingItemNo(int item);
    // The column linked to the current ordering item; empty when none.
    std::string OrderingColumn() const;

    // ---- Opening and rows ----------------------------------------------------
    void Open();
    void Close();
    bool Active() const { return state_ != TIB_DatasetState::Inactive; }
    TIB_DatasetState State() const { return state_; }

    int FieldCount() const { return static_cast<int>(fieldNames_.size()); }
    const std::string& FieldName(int field) const {
        return fieldNames_[static_cast<size_t>(field)];
    }
    // Index of a column by name (a "TABLE." prefix is ignored); -1 if none.
    int FieldIndex(const std::string& name) const;

    int FetchedCount() const { return static_cast<int>(rows_.size()); }
    // Every row after the fetched ones has been fetched.
    bool AllFetched() const { return !cursor_.intf(); }
    // The fetched rows begin with the list's first row (false after a
    // search read the list from the typed text on).
    bool AtStart() const { return atStart_; }
    // Fetches one page (or `rows` rows) of the rows before the fetched ones
    // and puts them in front: row numbers, the current one included, grow
    // by their count (RowsPrepended). False when the fetched rows begin
    // with the first.
    bool FetchPriorPage() { return FetchPrior(PageSize); }
    bool FetchPrior(int rows);
    // Fetches until `row` exists or the rows end; true when it exists.
    bool FetchTo(int row);
    // Fetches one more page; false when the rows had ended.
    bool FetchPage();
    // Fetches every row, those before the fetched ones too.
    void FetchAll();
    // All rows (fetches them all).
    int RecordCount();
    bool IsEmpty();
    const TIB_Value& Value(int row, int field) const;

    // The current row (0-based); -1 when there is none.
    int RowNum() const { return rowNum_; }
    bool SetRowNum(int row);
    // The list's first row (read anew from the top when the fetched rows
    // begin further on).
    bool First();
    bool Next() { return SetRowNum(rowNum_ + 1); }
    bool Prior() { return rowNum_ > 0 && SetRowNum(rowNum_ - 1); }
    // A field of the current row (or of the row buffer while editing); NULL
    // when there is no row or no such column.
    TIB_Value FieldByName(const std::string& name) const;

    // ---- Bookmarks, Locate, Refresh --------------------------------------------
    std::string Bookmark() const { return BookmarkOf(rowNum_); }
    std::string BookmarkOf(int row) const;
    bool GotoBookmark(const std::string& bookmark);
    // Marked rows (multi-selection), by bookmark.
    void SetSelected(const std::string& bookmark, bool selected);
    void ClearSelected() { selected_.clear(); }
    std::vector<std::string> SelectedBookmarks() const { return selected_; }
    // Makes the first row whose column equals `value` current (with
    // `partial`, begins with it, ignoring case); false leaves the row.
    bool Locate(const std::string& field, const TIB_Value& value, bool partial = false);
    // Fetches again, keeping the current row by its key (or its number).
    void Refresh();
    // Incremental search in the column of the current ordering: the first
    // row that begins with `text` (ignoring case) becomes current; when none
    // does, the nearest row in the ordering. Returns the row, -1 if empty.
    int SearchIncremental(const std::string& text);
    // The order of the incremental search: code page 1252 texts compared by
    // the code points of their upper-case letters (<0, 0, >0).
    static int CompareSearchText(const std::string& a, const std::string& b);

    // ---- Editing ---------------------------------------------------------------
    void Edit();
    void Insert();
    void SetFieldValue(const std::string& name, const TIB_Value& value);
    void Post();
    void Cancel();
    bool Modified() const { return modified_; }
    // Deletes the current row after the prompt; false when refused or empty.
    bool Delete();

Q_SIGNALS:
    // The rows were fetched anew (open, close, refresh, ordering).
    void DataReset();
    // Rows [first, last] were appended by fetching.
    void RowsFetched(int first, int last);
    // `count` rows were put in front of the fetched rows (FetchPriorPage).
    void RowsPrepended(int count);
    void CurrentRowChanged(int row);

private:
    void Execute();
    // Opens the rows of the statement with `condition` added (none: the
    // whole list) and fetches the first page.
    void OpenRows(const std::string& condition);
    // Opens the rows ordered at or after `from` in column `column`.
    void ExecuteFrom(const std::string& column, const TIB_Value& from);
    // The column named by the current ordering when the list can be read
    // from a text on (see SearchIncremental); empty otherwise.
    std::string SeekColumn() const;
    // Reads the list anew, quietly, for coming back to a row: a list read
    // from a position on is read from `at`, the value of that row in the
    // ordering column, so only the rows around it are fetched. Returns the
    // row now at that place, or -1 when the list was read from its top.
    int ReopenNear(const TIB_Value& at);
    void OpenPriorCursor();
    std::vector<TIB_Value> ReadRow(IBPP::Statement& st);
    // Commits the rows' transaction once no cursor needs it any more.
    void EndTransactionIfIdle();
    void ResetOrderedRun();
    void ReleaseCursor();
    void MasterChanged();
    // The statement with `condition` added to its WHERE clause and ordered
    // by `order` (null: the current ordering item).
    std::string StatementText(std::vector<std::string>& params, const std::string& condition = {},
                              const std::string* order = nullptr) const;
    TIB_Value ParamValue(const std::string& name) const;
    // Runs `sql` with new values from `buffer` and old ones from `old`.
    void RunWrite(const std::string& sql, const std::vector<TIB_Value>& buffer,
                  const std::vector<TIB_Value>& old);
    // The row whose key columns hold `key`, looked for among the fetched
    // rows, then the rows after them, then those before; -1 if none.
    int RowOfKey(const std::vector<TIB_Value>& key);
    // A row for which `matches` is true, looked for in the same order as
    // RowOfKey (for columns that identify a row); -1 if none.
    int FindRow(const std::function<bool(int row)>& matches);
    // The text of a cell (`scratch` holds it when the value is not text).
    const std::string& CellText(int row, int field, std::string& scratch) const;
    // Carries the run of leading fetched rows whose `field` stands in the
    // incremental search's own order over the rows fetched since.
    void ExtendOrderedRun(int field, bool descending);
    std::vector<TIB_Value> KeyOf(const std::vector<TIB_Value>& row) const;

    TIB_Connection& connection_;
    std::string sql_;
    std::map<std::string, TIB_Value> params_;
    int orderingItemNo_ = 0;

    TIB_DatasetState state_ = TIB_DatasetState::Inactive;
    IBPP::Transaction cursorTr_;
    IBPP::Statement cursor_;
    // After a search read the list from a text on: rows ordered before
    // seekFrom_ in seekColumn_, read in reverse (first those with a value,
    // then those without: priorPhase_ 0 and 1).
    IBPP::Statement priorCursor_;
    std::string seekColumn_;
    TIB_Value seekFrom_;
    int priorPhase_ = 0;
    bool atStart_ = true;
    std::vector<bool> textFields_;
    std::vector<std::string> fieldNames_;
    std::vector<std::vector<TIB_Value>> rows_;
    int rowNum_ = -1;
    std::vector<std::string> selected_;

    std::vector<TIB_Value> buffer_;
    bool modified_ = false;
    // The last incremental search: a text that extends it is found at or
    // after its row.
    std::string lastSearch_;
    int lastSearchRow_ = -1;
    // Rows [0, orderedRows_) of column orderedField_ stand in the search's
    // order (ascending unless orderedDescending_), so the search halves
    // them; once a row breaks the order (orderedRunBroken_) the rows after
    // it are searched one by one.
    int orderedField_ = -1;
    bool orderedDescending_ = false;
    int orderedRows_ = 0;
    bool orderedRunBroken_ = false;
    QMetaObject::Connection masterReset_;
    QMetaObject::Connection masterRow_;
    TIB_Query* connectedMaster_ = nullptr;
};

} // namespace IBO

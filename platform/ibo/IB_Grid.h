#pragma once

// A data grid on a TIB_Query: a Qt table model that shows the fetched rows
// and asks for the next page when the view scrolls near the end, and a
// table view with whole-row selection, the query's column layout (order,
// widths, headings, upper-case and check-box columns), ordering by a click
// on a linked heading (a second click reverses it), optional multi-row
// marks, and incremental search: typed keys search the column of the
// current ordering. When a search read the list anew from the typed text,
// the grid fetches the rows before the answer that the view shows above
// it, and the rows before those as the user scrolls or moves up to them,
// so the list looks and scrolls as one read from its top.
//
// The grid keeps the query's width and index lists current while the user
// resizes and moves columns, so a form can store them when it closes.

#include "platform/ibo/IB_Query.h"
#include "shared/Export.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>
#include <string>
#include <vector>

namespace IBO {

class CLY_EXPORT TIB_GridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TIB_GridModel(TIB_Query& query, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The query column shown in model column `column`.
    int FieldOf(int column) const;
    const std::vector<int>& Fields() const { return fields_; }
    // Rebuilds the columns from the query's layout lists.
    void Rebuild();

    // Text typed into an editable cell (code page 1252), given with the
    // query's current row on the cell's row; the handler writes it.
    using TCellEdited = std::function<void(const std::string& text)>;
    // Makes the cells of the query field `field` editable in place.
    void SetEditableField(const std::string& field, TCellEdited edited);
    bool IsEditable(int column) const;

private:
    void OnRowsFetched(int first, int last);
    void OnRowsPrepended(int count);

    TIB_Query& query_;
    std::vector<int> fields_; // query fields in the order of the index list, hidden ones left out
    int rows_ = 0;
    std::string editableField_;
    TCellEdited edited_;
};

class CLY_EXPORT TIB_Grid : public QTableView {
    Q_OBJECT

public:
    explicit TIB_Grid(TIB_Query& query, QWidget* parent = nullptr);

    TIB_Query& Query() { return query_; }
    TIB_GridModel& Model() { return model_; }

    // Marks selected rows for a multi-row choice (the query's selected bookmarks).
    void SetIndicateSelected(bool on);
    bool IndicateSelected() const { return indicateSelected_; }
    // Text typed so far in the incremental search.
    const std::string& SearchBuffer() const { return searchBuffer_; }
    // One typed character (code page 1252) of the incremental search.
    void SearchKey(char c);
    void ClearSearch() { searchBuffer_.clear(); }
    // A left click on a column heading: the linked ordering, reversed on a
    // second click.
    void TitleClick(int column);
    // Lets the user edit the cells of the query field `field` in place (a
    // click on the current cell, F2 or typing starts the editor; typing
    // there edits instead of searching); `edited` writes what was typed.
    void SetEditableField(const std::string& field, TIB_GridModel::TCellEdited edited);

Q_SIGNALS:
    void TitleRightClicked(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    void ApplyLayout();
    void ShowCurrentRow(int row);
    // Rows the view shows at once.
    int VisibleRows() const;
    // Fetches rows before the fetched ones until `row` has `above` rows
    // over it or the list's first row is fetched; returns the row's number.
    int FillAbove(int row, int above);
    // Keeps the rows in view when rows are put in front of them.
    void KeepRowsInView(int count);
    // Rows before the fetched ones, when the view's top comes near them.
    void FetchPriorNearTop();
    // Shows the marks of rows [first, last] that the query holds as
    // selected (rows fetched again after the list was read anew).
    void ShowMarks(int first, int last);
    // The incremental search of the text typed so far.
    void Search();
    void StoreWidths();
    void StoreOrder();

    TIB_Query& query_;
    TIB_GridModel model_;
    bool indicateSelected_ = false;
    bool applying_ = false;
    std::string searchBuffer_;
    // A search is running: the view is placed once it has its answer.
    bool searching_ = false;
    bool resetWhileSearching_ = false;
    // Rows put in front leave the view where it is (false while the view
    // is being placed anew).
    bool keepViewOnPrepend_ = true;
    bool prefetchQueued_ = false;
};

} // namespace IBO

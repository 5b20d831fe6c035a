/*
 * Lets the user rename the sections of presets in a grid that shows one preset at a time. FormShow
 * copies the labels of the presets with Wrap off into Copies, a change of list row stores the grid
 * in the copy it came from before the next is shown, and OKButtonClick puts the copies back into
 * Presets. Grid sits between the widgets and these steps: cell edits go into it at once, and the
 * table is rebuilt from it. Copies pair with presets by position alone, so Presets must keep its
 * order and Wrap values while the dialog is open.
 */
#include "app/settings/SectionForm.h"

#include "platform/owl/KeptText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace calyra {

namespace {

std::string SectionKey(int n) {
    return "Section " + std::to_string(n);
}

} // namespace

TSectionForm::TSectionForm(std::vector<TSectionPreset>& presets)
    : TSettingsForm("Edit preset section labels", 553, 329, "Tahoma", 11), Presets(presets) {}

// The reference points into Grid and holds only until a row is added or erased, so use it within
// one statement as the callers here do.
std::string& TSectionForm::GridValue(const std::string& key) {
    for (auto& row : Grid) {
        if (row.first == key) {
            return row.second;
        }
    }
    Grid.emplace_back(key, "");
    return Grid.back().second;
}

void TSectionForm::FormShow() {
    for (const TSectionPreset& preset : Presets) {
        if (preset.Wrap) {
            continue;
        }
        PresetListBox.push_back(preset.Name);
        // A copy has exactly kSections entries whatever the preset brings: 3 labels give 3 texts
        // and 8 empty ones, 14 give the first 11. StoreGrid and ShowLabels index it without
        // checking its length.
        std::vector<std::string> copy(kSections);
        for (int i = 0; i < kSections && i < static_cast<int>(preset.Labels.size()); ++i) {
            copy[static_cast<std::size_t>(i)] = preset.Labels[static_cast<std::size_t>(i)];
        }
        Copies.push_back(std::move(copy));
    }
    Current = 0;
    PresetSelected = PresetListBox.empty() ? -1 : 0;
    if (!PresetListBox.empty()) {
        for (int n = 1; n <= kSections; ++n) {
            Grid.emplace_back(SectionKey(n), "");
        }
        ShowLabels(0);
    }
}

void TSectionForm::StoreGrid(int index) {
    // Current is 0 even when no preset is listed, so this check keeps an empty Copies from being
    // indexed.
    if (index < 0 || index >= static_cast<int>(Copies.size())) {
        return;
    }
    for (int n = 1; n <= kSections; ++n) {
        Copies[static_cast<std::size_t>(index)][static_cast<std::size_t>(n - 1)] =
            GridValue(SectionKey(n));
    }
}

void TSectionForm::ShowLabels(int index) {
    if (index < 0 || index >= static_cast<int>(Copies.size())) {
        return;
    }
    for (int n = 1; n <= kSections; ++n) {
        GridValue(SectionKey(n)) =
            Copies[static_cast<std::size_t>(index)][static_cast<std::size_t>(n - 1)];
    }
}

void TSectionForm::PresetListBoxClick(int index) {
    // The grid still shows the preset being left, so it is stored before Current moves; afterwards
    // its texts would land in the copy of the newly chosen preset. An index out of range, such as
    // -1 for no row, shows the same preset again.
    if (Current >= 0) {
        StoreGrid(Current);
    }
    if (index >= 0 && index < static_cast<int>(PresetListBox.size())) {
        Current = index;
        PresetSelected = index;
    }
    // Every row with a key goes; the design's own row stays.
    for (std::size_t i = Grid.size(); i-- > 0;) {
        if (!Grid[i].first.empty()) {
            Grid.erase(Grid.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (Current >= 0) {
        ShowLabels(Current);
    }
}

void TSectionForm::OKButtonClick() {
    if (!PresetListBox.empty() && Current >= 0) {
        StoreGrid(Current);
    }
    // k counts only presets with Wrap off, as FormShow did: with A off, B on and C off, Copies[0]
    // goes to A and Copies[1] to C. A listed preset is marked modified even when its labels are
    // unchanged.
    std::size_t k = 0;
    for (TSectionPreset& preset : Presets) {
        if (preset.Wrap || k >= Copies.size()) {
            continue;
        }
        preset.Labels = Copies[k++];
        preset.Modified = true;
    }
}

void TSectionForm::FormClose() {
    Copies.clear();
}

std::unique_ptr<QDialog> TSectionForm::CreateDialog() {
    FormShow();
    std::unique_ptr<QDialog> dialog = NewDialog();
    QDialog* d = dialog.get();
    auto* layout = new QVBoxLayout(d);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Preset"));
    auto* list = new QListWidget;
    QFont listFont = list->font();
    listFont.setPixelSize(13);
    list->setFont(listFont);
    for (const std::string& name : PresetListBox) {
        list->addItem(ToQt(name));
    }
    list->setCurrentRow(PresetSelected);
    left->addWidget(list);
    row->addLayout(left);
    auto* grid = new QTableWidget;
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels({"Section", "Label"});
    constexpr int kSectionWidth = 70;
    constexpr int kLabelWidth = 297;
    grid->setColumnWidth(0, kSectionWidth);
    grid->setColumnWidth(1, kLabelWidth);
    grid->verticalHeader()->hide();
    // Both columns whole beside the scroll bar that eleven rows bring; the
    // labels take any width beyond.
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumWidth(kSectionWidth + kLabelWidth + 2 * grid->frameWidth() +
                          grid->verticalScrollBar()->sizeHint().width());
    row->addWidget(grid, 1);
    layout->addLayout(row);
    auto fillGrid = [this, grid] {
        // Setting items emits cellChanged; blocking it keeps the rebuild from writing back into
        // Grid.
        const QSignalBlocker block(grid);
        grid->setRowCount(static_cast<int>(Grid.size()));
        for (int r = 0; r < static_cast<int>(Grid.size()); ++r) {
            auto* key = new QTableWidgetItem(ToQt(Grid[static_cast<std::size_t>(r)].first));
            key->setFlags(key->flags() & ~Qt::ItemIsEditable);
            grid->setItem(r, 0, key);
            grid->setItem(r, 1,
                          new QTableWidgetItem(ToQt(Grid[static_cast<std::size_t>(r)].second)));
        }
    };
    fillGrid();
    QObject::connect(grid, &QTableWidget::cellChanged, [this, grid](int r, int column) {
        if (column == 1 && r < static_cast<int>(Grid.size())) {
            Grid[static_cast<std::size_t>(r)].second = FromQt(grid->item(r, 1)->text());
        }
    });
    QObject::connect(list, &QListWidget::currentRowChanged, [this, fillGrid](int index) {
        PresetListBoxClick(index);
        fillGrid();
    });
    QObject::connect(AddOkCancelRow(d, layout, true).ok, &QPushButton::clicked, [this, d] {
        // The labels go into the presets at once: a label the presets
        // cannot keep stops OK before that.
        if (OWL::RefuseBoxOutsideCp1252(*d)) {
            return;
        }
        OKButtonClick();
        d->accept();
    });
    // Runs after OK as well as Cancel; on OK the labels have been taken over by then.
    QObject::connect(d, &QDialog::finished, [this] { FormClose(); });
    list->setFocus();
    return dialog;
}

} // namespace calyra

/*
 * Lets the user edit the graph colours and manage the named schemes they are saved in. The
 * dialog's state lives in plain members such as Scrolls, Edits and ComboText; the Qt widgets only
 * mirror it. A widget signal calls a handler, which changes the state, and Refresh then copies the
 * state back to the widgets. Colour changes go straight into the caller's record, while the
 * registry changes on Apply, OK or a confirmed deletion. RunColorDialog works on a copy of the
 * application's colours and takes the result over only after OK.
 */
#include "app/settings/ColorDialog.h"

#include "app/shell/CALYRAApp.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/QtText.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace calyra {

namespace {

BYTE PartOf(OWL::TColor color, int part) {
    return part == 0 ? color.Red() : part == 1 ? color.Green() : color.Blue();
}

// The length test comes first, so a text shorter than the prefix never matches. "Classic" starts
// with "CLASS", but "Class" does not start with "Classic".
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           win::Cp1252EqualNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

TColorSwatch::TColorSwatch(QWidget* parent) : QWidget(parent) {
    setObjectName(GetClassName());
}

void TColorSwatch::SetColor(OWL::TColor color) {
    Color = color;
    // Only schedules a repaint; paintEvent later draws the colour stored above.
    update();
}

void TColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(Color.Red(), Color.Green(), Color.Blue()));
    painter.setPen(QPen(Qt::black, 1));
    // A one pixel pen draws the right and bottom edges just outside the given rectangle, so it is
    // made one pixel smaller to keep the whole frame visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Edits go into `record` by reference, so it must outlive the dialog. The scheme list and
// selection it brings along are discarded and rebuilt here; its colours and SchemeName are used as
// they come.
TColorDialog::TColorDialog(ColorDialogRecord& record)
    : TSettingsForm("Choose Graph Colors", 430, 330, "MS Sans Serif", 11), Record(record) {
    AskSchemeName = [](std::string& name) {
        bool ok = false;
        QString text;
        // A name code page 1252 cannot hold is refused and asked for again,
        // as typed, instead of being stored with question marks.
        for (;;) {
            text = QInputDialog::getText(nullptr, "New Color Scheme", "Enter a name for the color scheme",
                                         QLineEdit::Normal, text, &ok);
            if (!ok || OWL::FitsCp1252(text)) {
                break;
            }
            win::SayTextIsOutsideCp1252();
        }
        name = FromQt(text.left(kMaxSchemeName));
        return ok;
    };
    // CmApply saves only a scheme that has colours, so the working scheme starts with a full set
    // of blank ones. CmApply fills them in before saving.
    WorkingScheme.SetCount(kSchemeColorCount);
    Record.SchemeNames.clear();
    Record.SchemeSelection = -1;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, ClyColorScheme::SchemesKey().c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return;
    }
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[kMaxRegistryKeyName + 1];
        // RegEnumKeyEx replaces the size with the length of the name it found, so it must be set
        // again on each pass. The returned length excludes the terminator.
        DWORD size = sizeof name;
        if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, size);
    }
    RegCloseKey(key);
    // A key without subkeys still offers one entry, "Default", already selected. When the key
    // cannot be opened, the list stays empty and the selection -1.
    if (names.empty()) {
        Record.SchemeNames.push_back("Default");
        Record.SchemeSelection = 0;
        return;
    }
    // Sorting has to come before the loop below, because SchemeSelection is an index into the
    // sorted list.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return win::Cp1252CompareNoCase(a, b) < 0;
    });
    for (const std::string& name : names) {
        Record.SchemeNames.push_back(name);
        // The match is exact, including case. Only the name goes to the working scheme; the
        // colours shown stay those of the record, which may differ from the stored ones.
        if (name == Record.SchemeName) {
            Record.SchemeSelection = static_cast<int>(Record.SchemeNames.size()) - 1;
            WorkingScheme.SetName(name);
        }
    }
}

void TColorDialog::SetupWindow() {
    Selected = 0;
    ShowColor(ItemColor(0));
    SwatchColor = ItemColor(0);
    ComboText = Record.SchemeSelection >= 0
                    ? Record.SchemeNames[static_cast<std::size_t>(Record.SchemeSelection)]
                    : std::string();
    // Cleared last, since ShowColor above runs UpdateColor, which turns Apply on when the first
    // item's colour differs from the swatch.
    ApplyEnabled = false;
}

void TColorDialog::ShowColor(OWL::TColor color) {
    // All three bars are set before any edit, because each ColorEdited call stores the combination
    // of all three in the selected item. In a single loop, going from (255,0,0) to (0,0,255) would
    // store (0,0,0) on the way.
    for (int part = 0; part < 3; ++part) {
        Scrolls[static_cast<std::size_t>(part)] = PartOf(color, part);
    }
    for (int part = 0; part < 3; ++part) {
        // Setting an edit's text raises its notification.
        ColorEdited(static_cast<Part>(part), std::to_string(PartOf(color, part)));
    }
}

// Builds the colour from the three bar positions and stores it in the selected item at once. Apply
// is turned on only when the colour differs from the swatch, so showing the same colour again does
// not count as a change.
void TColorDialog::UpdateColor() {
    const OWL::TColor color(Scrolls[0], Scrolls[1], Scrolls[2]);
    ItemColor(Selected) = color;
    if (color != SwatchColor) {
        SwatchColor = color;
        ApplyEnabled = true;
    }
}

void TColorDialog::ItemSelected(int index) {
    // Qt reports row -1 when nothing is current; that and other indices out of range fall back to
    // item 0. Selected must change before ShowColor, which writes the colour into the selected
    // item and would otherwise overwrite the previous one.
    Selected = index < 0 || index >= kSchemeColorCount ? 0 : index;
    ShowColor(ItemColor(Selected));
    SwatchColor = ItemColor(Selected);
    ApplyEnabled = true;
}

void TColorDialog::ColorScrolled(Part part, int position) {
    Scrolls[part] = std::clamp(position, 0, 255);
    UpdateColor();
    const std::string text = std::to_string(PartOf(ItemColor(Selected), part));
    Guards[part] = true;
    Edits[part] = text;
    Guards[part] = false;
    // In grey mode the moved bar sets all three parts. Moving red from 80 to 120 on (80,80,80)
    // first stores (120,80,80); the second UpdateColor makes it (120,120,120).
    if (Grayscale) {
        for (int other = 0; other < 3; ++other) {
            if (other != part) {
                Guards[static_cast<std::size_t>(other)] = true;
                Edits[static_cast<std::size_t>(other)] = text;
                Scrolls[static_cast<std::size_t>(other)] = Scrolls[part];
                Guards[static_cast<std::size_t>(other)] = false;
            }
        }
        UpdateColor();
    }
}

// Takes up to three characters as a colour part. An empty text or letters count as 0, "12a" as 12,
// and "300" becomes 255 with the text corrected to match; a negative number moves the bar to 0 but
// keeps its text. While the part's guard is set, only the text is stored.
void TColorDialog::ColorEdited(Part part, const std::string& text) {
    Edits[part] = text.substr(0, 3);
    if (Guards[part]) {
        return;
    }
    int value = std::atoi(Edits[part].c_str());
    if (value > 255) {
        Guards[part] = true;
        Edits[part] = "255";
        Guards[part] = false;
        value = 255;
    }
    Scrolls[part] = std::clamp(value, 0, 255);
    if (Grayscale) {
        for (int other = 0; other < 3; ++other) {
            if (other != part) {
                Guards[static_cast<std::size_t>(other)] = true;
                Edits[static_cast<std::size_t>(other)] = Edits[part];
                Scrolls[static_cast<std::size_t>(other)] = Scrolls[part];
                Guards[static_cast<std::size_t>(other)] = false;
            }
        }
    }
    UpdateColor();
}

void TColorDialog::GrayscaleClicked(bool ticked) {
    GrayscaleTicked = ticked;
    Grayscale = ticked;
    if (ticked) {
        for (int i = 0; i < kSchemeColorCount; ++i) {
            const OWL::TColor c = ItemColor(i);
            // Weighted brightness with the fraction dropped: (55,140,20) gives 16.5 + 82.6 + 2.2 =
            // 101.3, so 101. The original colours are not kept, so unticking the box brings none
            // of them back; it only lets the parts differ again.
            const int g = static_cast<int>(c.Red() * 0.3 + c.Green() * 0.59 + c.Blue() * 0.11);
            ItemColor(i) = OWL::TColor(g, g, g);
        }
        ShowColor(ItemColor(Selected));
    }
}

void TColorDialog::CmDefault() {
    // Must be off before ShowColor. In grey mode each edit copies its part to the other two and
    // blue comes last, so the default red (255,0,0) would end up as (0,0,0).
    Grayscale = false;
    for (int i = 0; i < kSchemeColorCount; ++i) {
        ItemColor(i) = ClyDefaultColors()[static_cast<std::size_t>(i)];
    }
    ShowColor(ItemColor(Selected));
    SwatchColor = ItemColor(Selected);
}

void TColorDialog::SchemeSelected(int index) {
    std::string name = Record.SchemeSelection >= 0 &&
                               Record.SchemeSelection < static_cast<int>(Record.SchemeNames.size())
                           ? Record.SchemeNames[static_cast<std::size_t>(Record.SchemeSelection)]
                           : std::string();
    if (!name.empty()) {
        ApplyEnabled = false;
        if (index >= 0 && index < static_cast<int>(Record.SchemeNames.size())) {
            name = Record.SchemeNames[static_cast<std::size_t>(index)];
            Record.SchemeSelection = index;
            ComboText = name;
        }
        // Reads the scheme from the registry and replaces the working one, its name and count
        // included.
        WorkingScheme = ClyColorScheme(name);
        if (WorkingScheme.GetCount() > 0) {
            // A stored scheme may hold more or fewer colours than the table. Extra ones are
            // ignored; with only 10, items 10 to 26 keep the colours they had.
            for (int i = 0; i < std::min(WorkingScheme.GetCount(), kSchemeColorCount); ++i) {
                ItemColor(i) = WorkingScheme.Color(i);
            }
        } else {
            // No colours are stored under this name, as with the "Default" entry listed when there
            // are no schemes yet, so the built-in colours are shown.
            CmDefault();
        }
    }
    ShowColor(ItemColor(Selected));
    SwatchColor = ItemColor(Selected);
}

void TColorDialog::CmNewScheme() {
    std::string name;
    if (!AskSchemeName(name) || name.empty()) {
        return;
    }
    // AskSchemeName can be replaced, so the length limit is applied here again. The new scheme
    // starts with the colours now in the record, and nothing reaches the registry until CmApply.
    name = name.substr(0, kMaxSchemeName);
    Record.SchemeName = name;
    WorkingScheme.SetName(name);
    const bool listed =
        std::any_of(Record.SchemeNames.begin(), Record.SchemeNames.end(),
                    [&](const std::string& n) { return StartsWithNoCase(n, name); });
    if (!listed) {
        // New names go to the end, which makes the last index the selection; sorting happens only
        // when the dialog is constructed.
        Record.SchemeNames.push_back(name);
        Record.SchemeSelection = static_cast<int>(Record.SchemeNames.size()) - 1;
    }
    ComboText = name;
    ApplyEnabled = true;
}

void TColorDialog::CmDeleteScheme() {
    if (MessageBox(nullptr, "Delete the current color scheme?", "Confirm", MB_YESNO) != IDYES) {
        return;
    }
    // The subkey removed is the one the working scheme is named after. It is gone at once, so
    // Cancel does not bring it back.
    WorkingScheme.Delete();
    if (Record.SchemeSelection >= 0 &&
        Record.SchemeSelection < static_cast<int>(Record.SchemeNames.size())) {
        Record.SchemeNames.erase(Record.SchemeNames.begin() + Record.SchemeSelection);
    }
    // The first remaining scheme becomes current and is loaded by SchemeSelected. With none left,
    // that call gets -1 and merely shows the present colours again.
    Record.SchemeSelection = Record.SchemeNames.empty() ? -1 : 0;
    ComboText = Record.SchemeNames.empty() ? std::string() : Record.SchemeNames[0];
    SchemeSelected(Record.SchemeSelection);
}

void TColorDialog::CmApply() {
    if (WorkingScheme.GetCount() > 0) {
        if (WorkingScheme.GetCount() < kSchemeColorCount) {
            // Resizing drops the colours of a shorter scheme, which is harmless here because the
            // loop below writes all 27.
            WorkingScheme.SetCount(kSchemeColorCount);
        }
        // The name comes from the combo's text, so typing another name and pressing Apply saves
        // the colours under that name. If the text is empty, Save writes nothing.
        WorkingScheme.SetName(ComboText.substr(0, kMaxSchemeName));
        for (int i = 0; i < kSchemeColorCount; ++i) {
            WorkingScheme.Color(i) = ItemColor(i);
        }
        WorkingScheme.Save();
    }
    ApplyEnabled = false;
}

bool TColorDialog::CanClose() {
    const OWL::TColor background = ItemColor(kColorBackground);
    bool hidden = false;
    for (int i = 0; i < kSchemeColorCount; ++i) {
        // The background is not compared with itself, and the summary view colour may equal it
        // without a warning.
        if (i != kColorBackground && i != kColorSummaryView && ItemColor(i) == background) {
            hidden = true;
        }
    }
    if (hidden) {
        MessageBeep(MB_ICONQUESTION);
        const int answer =
            MessageBox(nullptr,
                       "One or more colors is set to the background color and will not display. "
                       "\nDo you want to save these colors anyway?",
                       "Color Warning", MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) {
            return false;
        }
    }
    // OK saves in the same way as Apply, even while the Apply button is disabled.
    CmApply();
    return true;
}

std::unique_ptr<QDialog> TColorDialog::CreateDialog() {
    // Fills in the state that the first Refresh call below reads, so it has to run before it.
    SetupWindow();
    std::unique_ptr<QDialog> dialog = NewDialog();
    QDialog* d = dialog.get();
    auto* layout = new QGridLayout(d);

    layout->addWidget(new QLabel("Color Scheme"), 0, 0);
    auto* combo = new QComboBox;
    combo->setObjectName("2111");
    combo->setEditable(true);
    combo->lineEdit()->setMaxLength(kMaxSchemeName);
    layout->addWidget(combo, 1, 0);
    auto* newScheme = new QPushButton("New Scheme");
    auto* deleteScheme = new QPushButton("Delete Scheme");
    auto* schemeButtons = new QHBoxLayout;
    schemeButtons->addWidget(newScheme);
    schemeButtons->addWidget(deleteScheme);
    layout->addLayout(schemeButtons, 1, 1);

    layout->addWidget(new QLabel("Colors"), 2, 0);
    auto* items = new QListWidget;
    items->setObjectName("2104");
    for (const std::string& name : Record.ItemNames) {
        items->addItem(ToQt(name));
    }
    layout->addWidget(items, 3, 0, 6, 1);

    layout->addWidget(new QLabel("Selected Color"), 2, 1);
    auto* swatch = new TColorSwatch;
    swatch->setMinimumSize(160, 40);
    layout->addWidget(swatch, 3, 1);

    const char* partNames[3] = {"Red", "Green", "Blue"};
    std::array<QScrollBar*, 3> bars{};
    std::array<QLineEdit*, 3> edits{};
    auto* parts = new QGridLayout;
    for (int part = 0; part < 3; ++part) {
        parts->addWidget(new QLabel(partNames[part]), part, 0);
        bars[static_cast<std::size_t>(part)] = new QScrollBar(Qt::Horizontal);
        bars[static_cast<std::size_t>(part)]->setRange(0, 255);
        bars[static_cast<std::size_t>(part)]->setPageStep(16);
        bars[static_cast<std::size_t>(part)]->setMinimumWidth(110);
        // Object names follow the part order: bars are "2105" to "2107" and edits "2101" to "2103"
        // for red, green and blue.
        bars[static_cast<std::size_t>(part)]->setObjectName(QString::number(2105 + part));
        parts->addWidget(bars[static_cast<std::size_t>(part)], part, 1);
        edits[static_cast<std::size_t>(part)] = new QLineEdit;
        edits[static_cast<std::size_t>(part)]->setMaxLength(3);
        edits[static_cast<std::size_t>(part)]->setFixedWidth(36);
        edits[static_cast<std::size_t>(part)]->setObjectName(QString::number(2101 + part));
        parts->addWidget(edits[static_cast<std::size_t>(part)], part, 2);
    }
    parts->addWidget(new QLabel("(0-255)"), 3, 2);
    layout->addLayout(parts, 4, 1);
    auto* grayscale = new QCheckBox("Grayscale");
    layout->addWidget(grayscale, 5, 1);
    auto* defaults = new QPushButton("&Default");
    layout->addWidget(defaults, 6, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    auto* apply = new QPushButton("Apply");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons, 9, 0, 1, 2);

    Refresh = [this, combo, items, swatch, bars, edits, grayscale, apply] {
        // Without blocked signals, setting the widgets would call the handlers, which would call
        // Refresh again.
        const QSignalBlocker b1(combo), b2(items), b3(grayscale);
        combo->clear();
        for (const std::string& name : Record.SchemeNames) {
            combo->addItem(ToQt(name));
        }
        combo->setCurrentIndex(Record.SchemeSelection);
        // Set after the index, because choosing an index replaces the edit text. This keeps a
        // typed name that is not in the list.
        combo->setEditText(ToQt(ComboText));
        items->setCurrentRow(Selected);
        swatch->SetColor(SwatchColor);
        for (std::size_t part = 0; part < 3; ++part) {
            const QSignalBlocker b4(bars[part]), b5(edits[part]);
            bars[part]->setValue(Scrolls[part]);
            edits[part]->setText(ToQt(Edits[part]));
        }
        grayscale->setChecked(GrayscaleTicked);
        apply->setEnabled(ApplyEnabled);
    };
    Refresh();
    // Wraps a handler so that the widgets are refreshed after it. The lambdas hold `this`, so the
    // TColorDialog must outlive the QDialog it returns.
    auto act = [this](auto&& action) {
        return [this, action](auto&&... args) {
            action(args...);
            Refresh();
        };
    };
    QObject::connect(items, &QListWidget::currentRowChanged,
                     act([this](int i) { ItemSelected(i); }));
    QObject::connect(combo, QOverload<int>::of(&QComboBox::activated),
                     act([this](int i) { SchemeSelected(i); }));
    // Only stores the text. A Refresh here would rebuild the list and rewrite the text while the
    // user is typing.
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited,
                     [this](const QString& text) { ComboText = FromQt(text); });
    for (int part = 0; part < 3; ++part) {
        const Part p = static_cast<Part>(part);
        QObject::connect(bars[static_cast<std::size_t>(part)], &QScrollBar::valueChanged,
                         act([this, p](int v) { ColorScrolled(p, v); }));
        QObject::connect(edits[static_cast<std::size_t>(part)], &QLineEdit::textEdited,
                         act([this, p](const QString& t) { ColorEdited(p, FromQt(t)); }));
    }
    QObject::connect(grayscale, &QCheckBox::toggled,
                     act([this](bool on) { GrayscaleClicked(on); }));
    QObject::connect(defaults, &QPushButton::clicked, act([this](auto&&...) { CmDefault(); }));
    QObject::connect(newScheme, &QPushButton::clicked, act([this](auto&&...) { CmNewScheme(); }));
    QObject::connect(deleteScheme, &QPushButton::clicked,
                     act([this](auto&&...) { CmDeleteScheme(); }));
    QObject::connect(apply, &QPushButton::clicked, act([this](auto&&...) { CmApply(); }));
    // Connected without a refresh, since CanClose changes no shown state when it returns false.
    QObject::connect(ok, &QPushButton::clicked, [this, d] {
        if (CanClose()) {
            d->accept();
        }
    });
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return dialog;
}

} // namespace calyra

void CALYRAApp::RunColorDialog() {
    calyra::ColorDialogRecord record;
    for (const char* name : ClyColorItemNames()) {
        record.ItemNames.emplace_back(name);
    }
    record.SchemeName = ColorScheme.GetName().substr(0, calyra::TColorDialog::kMaxSchemeName);
    // The record has 29 colour slots and the application's array must not have more, here and when
    // copying back.
    std::copy(Colors.begin(), Colors.end(), record.Colors.begin());
    calyra::TColorDialog dialog(record);
    // Cancel leaves the application's colours and scheme as they were, though schemes already
    // saved or deleted in the dialog stay so.
    if (dialog.Execute() != IDOK) {
        return;
    }
    std::copy_n(record.Colors.begin(), Colors.size(), Colors.begin());
    ColorScheme = dialog.WorkingScheme;
    SetColors(Colors.data());
}

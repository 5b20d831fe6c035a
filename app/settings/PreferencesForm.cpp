/*
 * Shows the program's preferences and takes them over when the user confirms. Values pass through
 * two sets of members: CmPreferences fills the fields from the application, FormShow copies them
 * to the control values, the widgets change those, and OKButtonClick copies them back once the
 * frequency has been checked. CmPreferences then reads the fields again, so a cancelled form
 * changes nothing in the application. A new preference needs a line at each of these steps, or it
 * is lost on the way.
 */
#include "app/settings/PreferencesForm.h"

#include "app/shell/CALYRAApp.h"
#include "docview/DisplaySettings.h"
#include "platform/help/Help.h"
#include "platform/win/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <charconv>

namespace calyra {

// The position in this array is the stored metronome value and also the button id in the dialog,
// so the order must not change.
const char* const TPreferencesForm::MetronomeItems[3] = {"Quiet", "PC Speaker", "Sound Card"};
const char* const TPreferencesForm::kBadFrequencyText =
    "The Noise Removal Frequency must be a whole number of Hz, 0 or more.";

TPreferencesForm::TPreferencesForm(std::string helpFile)
    : TSettingsForm("Preferences", 361, 321, "Tahoma", 11), HelpFile(std::move(helpFile)) {}

void TPreferencesForm::FormShow() {
    AutoZoom = AutoZoomField;
    AutoRecord = AutoRecordField;
    AutoPause = AutoPauseField;
    LargeIcons = LargeIconsField;
    // The names differ between the layers: this switch is SeminarDates as a control, WebSiteField
    // as a field and ShowWebPage in the application.
    SeminarDates = WebSiteField;
    AutoMirrorQuery = MirrorQueryField;
    ShowName = ShowNameField;
    Metro = MetronomeSound;
    // The frequency is edited as text, so that unfinished or wrong input can stand in the edit
    // until OK is pressed.
    NoiseFrequencyText = std::to_string(NoiseFrequency);
}

bool TPreferencesForm::OKButtonClick() {
    int frequency = 0;
    const char* begin = NoiseFrequencyText.data();
    const char* end = begin + NoiseFrequencyText.size();
    const auto [stop, error] = std::from_chars(begin, end, frequency);
    // The whole text must be the number: "60" passes, while "60.5" and "60 " leave characters
    // over. Empty text and numbers too large for an int come back as errors, and "-5" is read but
    // refused as negative.
    if (error != std::errc() || stop != end || begin == end || frequency < 0) {
        // Nothing is taken while the frequency is no whole number of hertz:
        // the user learns why and corrects it.
        MessageBox(nullptr, kBadFrequencyText, "Preferences", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // From here on nothing can fail, so the fields are taken all together or, after a refusal
    // above, not at all.
    NoiseFrequency = frequency;
    AutoZoomField = AutoZoom;
    AutoRecordField = AutoRecord;
    AutoPauseField = AutoPause;
    LargeIconsField = LargeIcons;
    WebSiteField = SeminarDates;
    MirrorQueryField = AutoMirrorQuery;
    ShowNameField = ShowName;
    MetronomeSound = Metro;
    return true;
}

void TPreferencesForm::HelpButtonClick() const {
    RH_ShowHelp(reinterpret_cast<HWND>(-1), HelpFile.c_str(), HH_HELP_CONTEXT, kHelpContext);
}

std::unique_ptr<QDialog> TPreferencesForm::CreateDialog() {
    // The widgets below read their first state from the control values, so these must be filled
    // from the fields first.
    FormShow();
    std::unique_ptr<QDialog> dialog = NewDialog();
    QDialog* d = dialog.get();
    auto* layout = new QVBoxLayout(d);
    const std::pair<const char*, bool*> boxes[] = {
        {"Automatically zoom when a trace is opened", &AutoZoom},
        {"Start recording when a preset is selected", &AutoRecord},
        {"Automatically pause when recording begins", &AutoPause},
        {"Large Icons", &LargeIcons},
        {"Check the Halvorstead website for current events.", &SeminarDates},
        {"Ask about Mirror Vibrations when marking JVA", &AutoMirrorQuery},
        {"Display patient's name", &ShowName},
    };
    for (const auto& [text, field] : boxes) {
        auto* box = new QCheckBox(text);
        box->setChecked(*field);
        // Each handler keeps the address of its own control value, which is a member of the form;
        // the form must therefore outlive the dialog.
        bool* target = field;
        QObject::connect(box, &QCheckBox::toggled, [target](bool on) { *target = on; });
        layout->addWidget(box);
    }
    auto* metro = new QGroupBox("JVA Metronome Sounds");
    auto* metroLayout = new QHBoxLayout(metro);
    auto* metroButtons = new QButtonGroup(metro);
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(MetronomeItems[i]);
        radio->setChecked(i == Metro);
        // The index is given as the button's id, so that idClicked below delivers the new value
        // for Metro without a lookup. The button group also keeps the three choices exclusive.
        metroButtons->addButton(radio, i);
        metroLayout->addWidget(radio);
    }
    QObject::connect(metroButtons, &QButtonGroup::idClicked, [this](int id) { Metro = id; });
    layout->addWidget(metro);
    auto* noise = new QHBoxLayout;
    noise->addWidget(new QLabel("Noise Removal Frequency"));
    auto* frequency = new QLineEdit(ToQt(NoiseFrequencyText));
    frequency->setFixedWidth(33);
    QObject::connect(frequency, &QLineEdit::textChanged,
                     [this](const QString& text) { NoiseFrequencyText = FromQt(text); });
    noise->addWidget(frequency);
    noise->addWidget(new QLabel("Hz"));
    noise->addStretch();
    layout->addLayout(noise);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The button row is built by hand because it has a Help button as well, and because a refused
    // OK has to lead back to the frequency edit.
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    auto* help = new QPushButton("Help");
    QObject::connect(ok, &QPushButton::clicked, [this, d, frequency] {
        if (OKButtonClick()) {
            d->accept();
        } else {
            // After the message the wrong text is selected, so the next key typed replaces it.
            frequency->setFocus();
            frequency->selectAll();
        }
    });
    QObject::connect(help, &QPushButton::clicked, [this] { HelpButtonClick(); });
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    return dialog;
}

} // namespace calyra

void CALYRAApp::CmPreferences() {
    calyra::TPreferencesForm form(HelpFile);
    // The fields have to be set before the form is shown, since the dialog copies them when it is
    // created.
    form.AutoZoomField = AutoZoom;
    form.AutoRecordField = AutoRecord;
    form.AutoPauseField = AutoPause;
    form.MirrorQueryField = AutoMirrorQuery;
    form.LargeIconsField = LargeIcons;
    form.WebSiteField = ShowWebPage;
    form.ShowNameField = ShowPatientName;
    form.NoiseFrequency = Noisebust_Frequency();
    // Any stored value other than 0 and 1 counts as 2, the sound card. A stored 5 thus still finds
    // a button to check; without this no button would be marked.
    form.MetronomeSound = MetronomeSound == 0 ? 0 : MetronomeSound == 1 ? 1 : 2;
    if (form.ShowModal() != IDOK) {
        // Leaving here on cancel keeps every application setting as it was, including the icon
        // size.
        return;
    }
    AutoZoom = form.AutoZoomField;
    AutoRecord = form.AutoRecordField;
    AutoPause = form.AutoPauseField;
    AutoMirrorQuery = form.MirrorQueryField;
    ShowWebPage = form.WebSiteField;
    ShowPatientName = form.ShowNameField;
    MetronomeSound = form.MetronomeSound == 0 ? 0 : form.MetronomeSound == 1 ? 1 : 2;
    if (form.NoiseFrequency >= 0) {
        Noisebust_Frequency(form.NoiseFrequency);
    }
    // The toolbars are rebuilt only when the icon size has really changed, and the new value is
    // set first so that it is in place when RebuildToolbars runs.
    if (LargeIcons != form.LargeIconsField) {
        LargeIcons = form.LargeIconsField;
        RebuildToolbars();
    }
}

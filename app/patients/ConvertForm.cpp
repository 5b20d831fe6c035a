/*
 * Runs the text export dialog with its state held in plain form members rather than in the
 * widgets. RunDialog fills those members through FormShow, builds widgets whose signals write each
 * user change back into them, and on OK calls OKButtonClick, which checks the members and stores
 * them in the caller's options. The options are written only after the checks have passed, so a
 * refused OK or a cancel leaves them as they were. Member texts are cp1252 and widget texts
 * Unicode, so ToQt and FromQt stand between the two.
 */
#include "app/patients/ConvertForm.h"

#include "platform/owl/KeptText.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>

namespace calyra {

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdString(win::Cp1252ToUtf8(text));
}

std::string FromQt(const QString& text) {
    return win::Utf8ToCp1252(text.toStdString());
}

// An integer as the form library converts an edit's text: optional blanks,
// a sign and digits, and nothing else.
bool ParseInteger(const std::string& text, int& value) {
    // Leading blanks are skipped here, but trailing ones are refused by the end test below: "  12"
    // gives 12, while "12 " and "12ms" fail.
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) {
        return false;
    }
    // std::from_chars takes a minus sign but no plus sign, so a plus has to be stepped over first.
    if (text[at] == '+') {
        ++at;
    }
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data() + at, last, value);
    // A number too large for an int sets the error, and text left over after the digits makes end
    // differ from last. A lone "+" has no digits and fails too.
    return error == std::errc() && end == last;
}

std::string NotAnInteger(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

} // namespace

// The form keeps a reference to the options, not a copy, so the caller's object must outlive the
// form.
TConvertForm::TConvertForm(ConvertOptions& options)
    : TDatabaseForm("Convert Data to a Text File", 410, 330, "Tahoma"), Options(options) {}

void TConvertForm::FormShow() {
    const ConvertOptions& o = Options;
    // The slant, velocity, acceleration and jerk columns have no presence flag of their own: all
    // five boxes follow VerticalPresent.
    TFormCheckBox* vertical[] = {&vert, &slant, &vel, &accel, &jerk};
    for (TFormCheckBox* box : vertical) {
        box->Enabled = o.VerticalPresent;
    }
    ap.Enabled = o.APPresent;
    lat.Enabled = o.LateralPresent;
    frot.Enabled = o.FrontalPresent;
    hrot.Enabled = o.HorizontalPresent;
    srot.Enabled = o.SagittalPresent;
    // The stored choices are shown even for channels the trace lacks, so a disabled box can still
    // carry a tick. OKButtonClick masks the jaw choices with the presence flags for that reason.
    vert.Checked = o.Vertical;
    ap.Checked = o.AP;
    lat.Checked = o.Lateral;
    slant.Checked = o.Slant;
    vel.Checked = o.Velocity;
    accel.Checked = o.Acceleration;
    jerk.Checked = o.Jerk;
    frot.Checked = o.Frontal;
    hrot.Checked = o.Horizontal;
    srot.Checked = o.Sagittal;
    for (std::size_t k = 0; k < Ch.size(); ++k) {
        Ch[k].Enabled = o.AmpPresent[k];
        Ch[k].Checked = o.Amp[k];
        // A channel without a label to show keeps its default caption, such as "Ch-3" for k = 2.
        if (o.AmpPresent[k]) {
            Ch[k].Caption = o.AmpLabels[k];
        }
    }
    if (vert.Enabled) {
        interval.Text = std::to_string(o.Interval);
        sfilter.Text = std::to_string(o.SlantFilter);
    } else {
        sfilter.Enabled = false;
        sfilterLabel.Enabled = false;
    }
    // The bipolar, scale and units settings belong to the eighth box, index 7, and are usable only
    // when that channel is present.
    if (Ch[7].Enabled) {
        bipolar.Checked = o.Bipolar;
        scale.Text = o.Scale;
        units.Text = o.Units;
    } else {
        bipolar.Enabled = false;
        scale.Enabled = false;
        units.Enabled = false;
        scaleLabel.Enabled = false;
        unitsLabel.Enabled = false;
    }
}

// IDCANCEL here means that an entry was refused, not that the user cancelled: RunDialog then shows
// Prompt and keeps the dialog open. The first failing check ends the method, so one message is
// given at a time.
int TConvertForm::OKButtonClick() {
    Prompt.clear();
    if (scale.Enabled) {
        double value = 0;
        if (!ParseScale(scale.Text, value)) {
            Prompt = "Invalid Scale value.";
            return IDCANCEL;
        }
        // Both limits are themselves accepted; zero and negative scales fall below the lower one.
        if (value < 0.000001 || value > 1000) {
            Prompt = "Scale value out of range.";
            return IDCANCEL;
        }
    }
    // Starting from the stored width means that a disabled edit, whose text FormShow never filled,
    // leaves the option unchanged.
    int width = Options.SlantFilter;
    if (sfilter.Enabled) {
        if (!ParseInteger(sfilter.Text, width)) {
            Prompt = NotAnInteger(sfilter.Text);
            return IDCANCEL;
        }
        if (width < 1) {
            Prompt = "Invalid Slant filter width.";
            return IDCANCEL;
        }
    }
    int spacing = Options.Interval;
    if (interval.Enabled && !ParseInteger(interval.Text, spacing)) {
        Prompt = NotAnInteger(interval.Text);
        return IDCANCEL;
    }
    ConvertOptions& o = Options;
    // Nothing below can fail, so the options change as a whole or not at all. A new check has to
    // go above this point.
    o.Interval = spacing;
    o.SlantFilter = width;
    o.Vertical = o.VerticalPresent && vert.Checked;
    o.Slant = o.VerticalPresent && slant.Checked;
    o.Velocity = o.VerticalPresent && vel.Checked;
    o.Acceleration = o.VerticalPresent && accel.Checked;
    o.Jerk = o.VerticalPresent && jerk.Checked;
    o.AP = o.APPresent && ap.Checked;
    o.Lateral = o.LateralPresent && lat.Checked;
    o.Frontal = o.FrontalPresent && frot.Checked;
    o.Horizontal = o.HorizontalPresent && hrot.Checked;
    o.Sagittal = o.SagittalPresent && srot.Checked;
    o.Bipolar = bipolar.Checked;
    o.Scale = scale.Text;
    // Amplifier choices are not masked with AmpPresent: a disabled box cannot be toggled, so a
    // channel the trace lacks keeps the choice it came with.
    for (std::size_t k = 0; k < Ch.size(); ++k) {
        o.Amp[k] = Ch[k].Checked;
    }
    o.Units = units.Text;
    return IDOK;
}

int TConvertForm::RunDialog() {
    OWL::TKeptTextDialog dialog;
    dialog.setWindowTitle(ToQt(Caption));
    dialog.setFont(QFont(ToQt(FontName)));
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked back, so
    // the window has no close button.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Must run before the widgets are built: they copy captions, texts and states once, and later
    // changes to the members do not reach them.
    FormShow();

    // The handlers hold references to form members, which outlive the local dialog. Each widget
    // gets its initial state before its signal is connected, so building it writes nothing back.
    auto check = [](TFormCheckBox& state) {
        auto* box = new QCheckBox(ToQt(state.Caption));
        box->setEnabled(state.Enabled);
        box->setChecked(state.Checked);
        QObject::connect(box, &QCheckBox::toggled, [&state](bool on) { state.Checked = on; });
        return box;
    };
    auto edit = [](TFormEdit& state) {
        auto* line = new QLineEdit(ToQt(state.Text));
        line->setEnabled(state.Enabled);
        QObject::connect(line, &QLineEdit::textChanged,
                         [&state](const QString& text) { state.Text = FromQt(text); });
        return line;
    };
    auto label = [](const TFormEdit& state) {
        auto* text = new QLabel(ToQt(state.Text));
        text->setEnabled(state.Enabled);
        return text;
    };

    // Widgets are created without a parent and pass to the dialog through the layouts, so they are
    // deleted with it when RunDialog returns.
    auto* layout = new QVBoxLayout(&dialog);
    auto* jaw = new QGroupBox("Jaw Tracker (EGN)");
    auto* jawGrid = new QGridLayout(jaw);
    TFormCheckBox* jawBoxes[] = {&vert, &ap, &lat, &slant, &vel, &accel, &jerk, &frot, &hrot, &srot};
    for (int i = 0; i < 10; ++i) {
        // Fills downwards in two columns of five: i = 7, the frontal rotation, lands in row 2,
        // column 1. The slant filter therefore goes into row 5, the first free one.
        jawGrid->addWidget(check(*jawBoxes[i]), i % 5, i / 5);
    }
    jawGrid->addWidget(label(sfilterLabel), 5, 0);
    jawGrid->addWidget(edit(sfilter), 5, 1);
    layout->addWidget(jaw);

    auto* amplifier = new QGroupBox("Amplifier");
    auto* ampGrid = new QGridLayout(amplifier);
    for (int k = 0; k < 8; ++k) {
        // Two columns of four, again downwards: k = 5 (Ch-6) lands in row 1, column 1. The sensor
        // group below spans all four rows of column 2.
        ampGrid->addWidget(check(Ch[static_cast<std::size_t>(k)]), k % 4, k / 4);
    }
    auto* sensor = new QGroupBox;
    auto* sensorGrid = new QGridLayout(sensor);
    sensorGrid->addWidget(check(bipolar), 0, 0, 1, 2);
    sensorGrid->addWidget(label(scaleLabel), 1, 0);
    sensorGrid->addWidget(edit(scale), 1, 1);
    sensorGrid->addWidget(label(unitsLabel), 2, 0);
    sensorGrid->addWidget(edit(units), 2, 1);
    ampGrid->addWidget(sensor, 0, 2, 4, 1);
    layout->addWidget(amplifier);

    auto* spacing = new QHBoxLayout;
    spacing->addWidget(label(intervalLabel));
    spacing->addWidget(edit(interval));
    layout->addLayout(spacing);

    auto* prompt = new QLabel;
    prompt->setStyleSheet("color: red");
    layout->addWidget(prompt);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Capturing the locals by reference works because exec returns before they go out of scope.
    QObject::connect(ok, &QPushButton::clicked, [&]() {
        if (OKButtonClick() == IDOK) {
            dialog.accept();
        } else {
            prompt->setText(ToQt(Prompt));
        }
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

} // namespace calyra

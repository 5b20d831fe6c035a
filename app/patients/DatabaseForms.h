#pragma once

// The small modal forms of the database administration: the connection
// character set, what a network client does after working locally, and
// the name of a newly created or converted database.
//
// Each form keeps its controls' state and its handlers in the object, so
// the caller reads its results from the form's fields after ShowModal.
// ShowModal hands the form to the process-wide form driver when one is
// installed (tests answer the forms through it, as the message box
// recorder answers boxes); otherwise it shows the form as a Qt dialog.

#include <functional>
#include <string>
#include <vector>

namespace calyra {

// A list box's or a radio group's items and its selected item (-1: none).
struct TChoiceControl {
    std::vector<std::string> Items;
    int ItemIndex = -1;
};

class TDatabaseForm {
public:
    virtual ~TDatabaseForm() = default;

    // Runs the form modally: IDOK or IDCANCEL.
    int ShowModal();

    std::string Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    std::string FontName;

protected:
    TDatabaseForm(std::string caption, int width, int height, std::string font);
    // Shows the form as a Qt dialog and returns its modal result.
    virtual int RunDialog() = 0;
};

using TDatabaseFormDriver = std::function<int(TDatabaseForm& form)>;
// Installs the process-wide form driver and returns the previous one.
TDatabaseFormDriver SetDatabaseFormDriver(TDatabaseFormDriver driver);

// "Choose a Database Connection Charater Set": OK or Cancel; CharSet holds
// the chosen Firebird name, empty for the system's default.
class TCharSetForm : public TDatabaseForm {
public:
    // Selects the first item that begins with `charSet`, else item 0.
    explicit TCharSetForm(const std::string& charSet);

    // The list box's selection changed.
    void CharSetListBoxClick();

    static const char* const Prompt;
    TChoiceControl CharSetListBox;
    std::string CharSet;

protected:
    int RunDialog() override;
};

// "Database Connection": only OK; Choice holds the item taken (0 continue
// with the local database, 1 try the network server, 2 the wizard).
class TClientConnectForm : public TDatabaseForm {
public:
    TClientConnectForm();

    void OKButtonClick();

    static const char* const Prompt;
    static const char* const GroupCaption;
    TChoiceControl RadioGroup;
    int Choice = 0;

protected:
    int RunDialog() override;
};

// "Conversion Finished" (or the caption given): a name for the database
// list and whether to connect now. Only OK, which needs a name.
class TConversionDoneForm : public TDatabaseForm {
public:
    // A null caption keeps "Conversion Finished".
    TConversionDoneForm(const char* caption, bool connect);

    // False, with the name edit focused, while the name is empty.
    bool OKButtonClick();

    static const char* const Prompt;
    static const char* const ConnectText;
    std::string DBNameEdit;
    bool ConnectCheckbox = false;
    bool NameEditFocused = true;
    bool Connect = false;
    std::string DatabaseName;

protected:
    int RunDialog() override;
};

} // namespace calyra

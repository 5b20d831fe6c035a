#pragma once

// Small modal dialogs that the view libraries open to ask for one value,
// and the range validators that check what is typed:
//   TIntegerDialog  a whole number in a range (edit 24401)
//   TFloatDialog    a decimal number in a range (edit 24401)
//   TStringDialog   a text picked or typed in a combo box (combo box 2211)
// The dialog templates belong to the callers: each passes the resource id
// of a dialog that has the control the class expects. A refused number
// keeps the dialog open and shows what range is allowed.

#include "platform/owl/Dialog.h"
#include "platform/owl/Validators.h"
#include "shared/Export.h"

namespace OWL {
class TComboBox;
class TComboBoxData;
} // namespace OWL

namespace win {
class ResourceModule;
} // namespace win

// Control ids the callers' templates give the dialogs' controls.
constexpr int kNumberEditId = 24401;

// Adds the template of a one-number dialog as `dialogId` to a library's
// resources: the edit kNumberEditId with OK and Cancel below it; the
// caller's prompt becomes the caption.
CLY_EXPORT void AddNumberDialogTemplate(win::ResourceModule& r, UINT dialogId);
constexpr int kStringComboBoxId = 2211;

// The transfer buffer of the number dialogs: the edit's text, at most 5
// characters and the terminating zero. The caller puts the current value
// in as decimal text and reads the accepted text back after OK.
struct NumberStruct {
    char text[6] = {};
};

// A whole number from the minimum to the maximum; leading spaces are
// skipped, an empty text never passes.
class CLY_EXPORT TIntegerRangeValidator : public OWL::TRangeValidator {
public:
    TIntegerRangeValidator(int minimum, int maximum) : OWL::TRangeValidator(minimum, maximum) {}
    bool IsValid(const char* text) override;
};

// A decimal number from the minimum to the maximum. Only the characters
// "-+. 0123456789" may be typed, without '-' when the minimum is 0 or more.
class CLY_EXPORT TFloatRangeValidator : public OWL::TRangeValidator {
public:
    TFloatRangeValidator(float minimum, float maximum);

    // False for an empty text or one with a character outside the filter;
    // otherwise the text's decimal value must lie in the range.
    bool IsValid(const char* text) override;
    // String 32524 "Value is not in the range %lg to %lg." of the owner's
    // module with the minimum and maximum, under the module's name.
    void Error(OWL::TWindow* owner) override;

    float GetFloatMin() const { return FloatMin; }
    float GetFloatMax() const { return FloatMax; }

private:
    float FloatMin;
    float FloatMax;
};

class CLY_EXPORT TIntegerDialog : public OWL::TDialog {
public:
    TIntegerDialog(OWL::TWindow* parent, OWL::TResId dialog, char* caption, int minimum,
                   int maximum, NumberStruct* buffer);

    NumberStruct* GetBuffer() const { return Buffer; }
    int GetMinimum() const { return Minimum; }
    int GetMaximum() const { return Maximum; }

private:
    NumberStruct* Buffer;
    int Minimum;
    int Maximum;
};

class CLY_EXPORT TFloatDialog : public OWL::TDialog {
public:
    TFloatDialog(OWL::TWindow* parent, OWL::TResId dialog, char* caption, float minimum,
                 float maximum, NumberStruct* buffer);

    NumberStruct* GetBuffer() const { return Buffer; }
    float GetMinimum() const { return Minimum; }
    float GetMaximum() const { return Maximum; }

private:
    NumberStruct* Buffer;
    float Minimum;
    float Maximum;
};

class CLY_EXPORT TStringDialog : public OWL::TDialog {
public:
    // The combo box is filled from `data` when the dialog opens; on OK the
    // chosen or typed text (at most 119 characters) is written back.
    TStringDialog(OWL::TWindow* parent, OWL::TComboBoxData* data, OWL::TResId dialog,
                  OWL::TModule* module);

    OWL::TComboBox* GetComboBox() const { return ComboBox; }
    OWL::TComboBoxData* GetData() const { return Data; }

private:
    OWL::TComboBox* ComboBox;
    OWL::TComboBoxData* Data;
};

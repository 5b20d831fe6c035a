#pragma once

// TProgressBar: the common progress bar (window class "msctls_progress32").
// It shows how far a long piece of work has come: a range (32-bit, so a
// count of many thousands of steps fits), a step size and a position that
// the program sets or advances by one step. StepIt wraps to the start of
// the range once it passes the end, as the Windows control does.

#include "platform/owl/Controls.h"
#include "shared/Export.h"

namespace OWL {

class CLY_EXPORT TProgressBar : public TControl {
public:
    TProgressBar(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);

    const char* GetClassName() override { return "msctls_progress32"; }

    // The range [minimum, maximum]; the position is kept inside it.
    void SetRange(int minimum, int maximum);
    void GetRange(int& minimum, int& maximum) const;
    void SetStep(int step);
    int GetStep() const { return Step; }
    // Advances the position by one step (back to the minimum past the end).
    void StepIt();
    void SetPosition(int position);
    int GetPosition() const { return Position; }

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;

private:
    void ShowProgress();

    int Minimum = 0;
    int Maximum = 100;
    int Step = 10;
    int Position = 0;
};

} // namespace OWL

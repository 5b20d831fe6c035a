#pragma once

// TReportDocument: a report the program produced as plain text (the
// database report is one), held in memory for its report view. It never
// reads or writes a file: the text comes only from the code that creates
// it, and the user's edits live as long as the document.

#include "platform/owl/DocView.h"

#include <string>

class TReportDocument : public OWL::TFileDocument {
public:
    explicit TReportDocument(OWL::TDocument* parent = nullptr);
    ~TReportDocument() override;

    // Nothing to read, write or revert: each answers true.
    bool Open(int mode, const char* path = nullptr) override;
    bool Close() override;
    bool Commit(bool force = false) override;
    bool Revert(bool clear = false) override;
    // Never dirty: there is nothing to save.
    bool IsDirty() override;
    // Open while it holds text.
    bool IsOpen() override;
    bool CanClose() override;

    void SetText(const std::string& text);
    const char* GetText() const { return Text.c_str(); }

private:
    std::string Text;
};

#pragma once

// Answers every one-line text form (TTextForm) shown while an object lives:
// records its caption and prompt, then types the answer and clicks OK, or
// clicks Cancel when there is no answer; every other form goes to the form
// driver that was installed before.

#include "app/shell/ShellForm.h"

#include <optional>
#include <string>
#include <vector>

namespace shelltest {

class TextFormAnswer {
public:
    explicit TextFormAnswer(std::optional<std::string> answer);
    ~TextFormAnswer();
    TextFormAnswer(const TextFormAnswer&) = delete;
    TextFormAnswer& operator=(const TextFormAnswer&) = delete;

    struct Asked {
        std::string caption;
        std::string prompt;
        bool operator==(const Asked&) const = default;
    };
    const std::vector<Asked>& Forms() const { return asked_; }

private:
    std::optional<std::string> answer_;
    TShellFormDriver previous_;
    std::vector<Asked> asked_;
};

} // namespace shelltest

/*
 * Translates print settings into the dialog's fixed-size record and back, keeping no state between
 * calls. On the way out, numbers are clamped and then formatted so that each text fits its field
 * with its end mark; on the way in, the texts are cut at the field's bounds and parsed. A round
 * trip can therefore change values: margins come back rounded to two decimals, and a view count of
 * 150 comes back as 99.
 */
#include "app/shell/PageLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace calyra {

namespace {

// "9.99" and its end mark fill the five bytes; 9.996 unclamped would round to "10.00" and lose its
// last digit.
constexpr float kLargestMargin = 9.99f;
constexpr int kMostViewsPerPage = 99;

template <std::size_t N>
void FormatMargin(char (&field)[N], float value) {
    std::snprintf(field, N, "%3.2f", static_cast<double>(std::clamp(value, 0.0f, kLargestMargin)));
}

// A field's text: up to its end mark, never past the field.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    // Copying first gives atof and atoi a terminated string even when the text fills the whole
    // field.
    return std::string(field, std::find(field, field + N, '\0'));
}

} // namespace

TPageLayoutRecord MakePageLayoutRecord(const TPrintSettings& settings) {
    TPageLayoutRecord record{};
    FormatMargin(record.LeftMargin, settings.Margins[0]);
    FormatMargin(record.RightMargin, settings.Margins[1]);
    FormatMargin(record.TopMargin, settings.Margins[2]);
    FormatMargin(record.BottomMargin, settings.Margins[3]);
    FormatMargin(record.Separation, settings.Margins[4]);
    std::snprintf(record.ViewsPerPage, sizeof record.ViewsPerPage, "%d",
                  std::clamp(settings.Tile, 1, kMostViewsPerPage));
    record.Sequence = settings.Sequence ? BST_CHECKED : BST_UNCHECKED;
    record.SinglePage = settings.SinglePage ? BST_CHECKED : BST_UNCHECKED;
    record.UseTemplates = settings.UseTemplates ? BST_CHECKED : BST_UNCHECKED;
    record.Portrait = settings.Orientation == 1 ? BST_CHECKED : BST_UNCHECKED;
    // Any orientation other than 1 selects landscape, so exactly one of the two buttons is
    // checked.
    record.Landscape = settings.Orientation == 1 ? BST_UNCHECKED : BST_CHECKED;
    return record;
}

TPrintSettings ReadPageLayoutRecord(const TPageLayoutRecord& record) {
    TPrintSettings settings;
    settings.Margins = {static_cast<float>(std::atof(FieldText(record.LeftMargin).c_str())),
                        static_cast<float>(std::atof(FieldText(record.RightMargin).c_str())),
                        static_cast<float>(std::atof(FieldText(record.TopMargin).c_str())),
                        static_cast<float>(std::atof(FieldText(record.BottomMargin).c_str())),
                        static_cast<float>(std::atof(FieldText(record.Separation).c_str()))};
    // Empty or non-numeric text parses as 0 and becomes 1.
    settings.Tile = std::max(1, std::atoi(FieldText(record.ViewsPerPage).c_str()));
    settings.Sequence = record.Sequence == BST_CHECKED;
    settings.SinglePage = record.SinglePage == BST_CHECKED;
    settings.UseTemplates = record.UseTemplates == BST_CHECKED;
    settings.Orientation = record.Portrait == BST_CHECKED ? 1 : 2;
    return settings;
}

} // namespace calyra

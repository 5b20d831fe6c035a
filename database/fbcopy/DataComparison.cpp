// Data comparison and its report: not built yet.

#include "database/fbcopy/FBCopy.h"

#include <stdexcept>

namespace fbcopy {

void FBCopy::CompareData(const std::string&, const std::string&, const std::string&) {
    throw std::logic_error("not built yet");
}

void FBCopy::CompareGenerator(const std::string&, const std::string&) {
    throw std::logic_error("not built yet");
}

int FBCopy::CompareValues(IBPP::Statement&, IBPP::Statement&, int) {
    throw std::logic_error("not built yet");
}

void FBCopy::ReportRow(int&, RowClass, IBPP::Statement&, int, IBPP::Statement&) {
    throw std::logic_error("not built yet");
}

std::string FBCopy::FormatValue(IBPP::Statement&, int, bool&) {
    throw std::logic_error("not built yet");
}

void FBCopy::WriteComparisonHead() {
    throw std::logic_error("not built yet");
}

void FBCopy::WriteComparisonTail() {
    throw std::logic_error("not built yet");
}

std::string InsertDecimalPoint(const std::string&, int) {
    throw std::logic_error("not built yet");
}

} // namespace fbcopy

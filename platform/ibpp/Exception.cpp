/*
 * Builds the text that the library's exceptions carry. Each constructor formats its report up
 * front, so what() only hands out a stored string and can stay noexcept. A derived constructor
 * runs after its base and replaces the report, so the most derived kind names the heading.
 */
#include "platform/ibpp/ibpp.h"

namespace IBPP {
namespace {

std::string Report(const char* kind, const std::string& origin, const std::string& message) {
    std::string report = std::string("*** IBPP::") + kind + " ***\n";
    report += "Context: " + origin + "\n";
    report += "Message: " + message + "\n";
    return report;
}

} // namespace

// Only an exact match passes; a newer library does not accept an older program's number.
bool CheckVersion(uint32_t appVersion) {
    return appVersion == Version;
}

Exception::Exception(std::string origin, std::string message)
    : origin_(std::move(origin)), message_(std::move(message)) {
    report_ = Report("Exception", origin_, message_);
}

Exception::~Exception() = default;

const char* Exception::Origin() const noexcept {
    return origin_.c_str();
}

const char* Exception::ErrorMessage() const noexcept {
    return message_.c_str();
}

// The pointer is into this object: it ends with the exception or when SetReport replaces the text.
const char* Exception::what() const noexcept {
    return report_.c_str();
}

void Exception::SetReport(std::string report) {
    report_ = std::move(report);
}

LogicException::LogicException(std::string origin, std::string message)
    : Exception(std::move(origin), std::move(message)) {
    // The parameters were moved into the base, so the text is read back through the accessors.
    SetReport(Report("LogicException", Origin(), ErrorMessage()));
}

LogicException::~LogicException() = default;

WrongType::WrongType(std::string origin, std::string message)
    : LogicException(std::move(origin), std::move(message)) {
    SetReport(Report("WrongType", Origin(), ErrorMessage()));
}

WrongType::~WrongType() = default;

SQLException::SQLException(std::string origin, std::string engineMessage, int sqlCode,
                           int engineCode)
    : Exception(std::move(origin), std::move(engineMessage)), sqlCode_(sqlCode),
      engineCode_(engineCode) {
    std::string report = Report("SQLException", Origin(), ErrorMessage());
    // Report already ends its last line, so the leading newline leaves a blank line before the
    // codes.
    report += "\nSQL Code    : " + std::to_string(sqlCode_) + "\n";
    report += "Engine Code : " + std::to_string(engineCode_) + "\n";
    SetReport(std::move(report));
}

SQLException::~SQLException() = default;

int SQLException::SqlCode() const noexcept {
    return sqlCode_;
}

int SQLException::EngineCode() const noexcept {
    return engineCode_;
}

} // namespace IBPP

#pragma once

// The failures that the database gateway reports by exception. Callers catch
// them by reference and show `message`.

#include "shared/Export.h"

#include <string>

class CLY_EXPORT FBException {
public:
    FBException(int errorCode, std::string text) : message(std::move(text)), code(errorCode) {}

    std::string message;
    int code;
};

// The database could not be attached (code 999100).
class CLY_EXPORT DBConnectException : public FBException {
public:
    static constexpr int Code = 999100;

    DBConnectException(int errorCode, std::string text) : FBException(errorCode, std::move(text)) {}
};

// The database is attached but its schema version is not 3.2 (code 999101).
// `major` and `minor` hold the version found (0.0 when none could be read).
class CLY_EXPORT DBVersionException : public FBException {
public:
    static constexpr int Code = 999101;

    DBVersionException(int foundMajor, int foundMinor, int errorCode, std::string text)
        : FBException(errorCode, std::move(text)), major(foundMajor), minor(foundMinor) {}

    int major;
    int minor;
};

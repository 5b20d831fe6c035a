#pragma once

// TXOwl: the class library's exception. It carries an error code, the id
// of a string resource that describes it; ResourceIdToString gives that
// text from a module's string table.
//
//   try { ... } catch (const OWL::TXOwl& x) {
//       show(OWL::TXOwl::ResourceIdToString(nullptr, x.GetErrorCode(), &module));
//   }

#include "platform/owl/Module.h"
#include "shared/Export.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace OWL {

class CLY_EXPORT TXOwl : public std::runtime_error {
public:
    // With the text of string `resId` of `module` (a generic text when the
    // module has none).
    explicit TXOwl(UINT resId, const TModule* module = nullptr)
        : std::runtime_error(ResourceIdToString(nullptr, resId, module)), ErrorCode(resId) {}
    TXOwl(const std::string& message, UINT resId) : std::runtime_error(message), ErrorCode(resId) {}

    UINT GetErrorCode() const { return ErrorCode; }

    // String `resId` of `module`; when there is no module or it has no such
    // string, "Exception #<id>". `found`, when given, tells which.
    static std::string ResourceIdToString(bool* found, UINT resId, const TModule* module = nullptr) {
        const bool has = module && module->HasString(resId);
        if (found) {
            *found = has;
        }
        if (has) {
            return module->LoadString(resId);
        }
        char text[32];
        std::snprintf(text, sizeof text, "Exception #%u", resId);
        return text;
    }

private:
    UINT ErrorCode;
};

} // namespace OWL

/*
 * Creates a form's SQL log only if the user's registry switch is on, reading the switch anew at
 * each request.
 */
#include "app/patients/FormSqlLog.h"

#include "app/patients/DatabaseLists.h"
#include "app/patients/RegistryKey.h"

namespace calyra {

bool SqlLogSwitchOn() {
    const RegistryKey key = RegistryKey::Open(HKEY_CURRENT_USER, DatabaseKey, false);
    // A key that did not open ends the test before the read.
    return key.IsOpen() && key.ReadInteger("log").value_or(0) != 0;
}

std::unique_ptr<IBO::TIB_SqlLog> OpenFormSqlLog(const std::string& fileName,
                                                const std::string& title) {
    if (!SqlLogSwitchOn()) {
        return nullptr;
    }
    return std::make_unique<IBO::TIB_SqlLog>(fileName, title);
}

} // namespace calyra

// CalyraBackupManager: configures and installs the backup service.

#include "backup/manager/BackupManager.h"

int main(int argc, char** argv) {
    return calyrabackup::RunBackupManager(argc, argv);
}

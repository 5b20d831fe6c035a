// calyrabackup: the scheduled backup of the patient database.

#include "backup/service/TCalyraBackupService.h"

int main(int argc, char** argv) {
    return calyrabackup::RunBackupProgram(argc, argv);
}

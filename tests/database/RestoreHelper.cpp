// A process that restores a backup over a database through the gateway, for
// the tests that restore as another user of the computer:
//
//   database_restore_helper <database file> <backup file>
//
// It says "restored" or "failed", then each message box the restore showed
// as "box: <text>" on a line of its own. Exit code 0 when restored.

#include "database/FirebirdDatabase.h"
#include "platform/win/MessageBox.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <database> <backup>\n", argv[0]);
        return 2;
    }
    win::MessageBoxRecorder boxes;
    FirebirdDatabase database("", argv[1], "SYSDBA", "masterkey", "UTF8");
    const bool restored = database.Restore(argv[2], nullptr);
    std::printf("%s\n", restored ? "restored" : "failed");
    for (const win::RecordedMessageBox& box : boxes.Boxes()) {
        std::string text = box.text;
        for (char& c : text)
            c = c == '\n' ? ' ' : c;
        std::printf("box: %s\n", text.c_str());
    }
    std::fflush(stdout);
    return restored ? 0 : 1;
}

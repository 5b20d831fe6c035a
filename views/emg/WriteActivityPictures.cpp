// Writes the activity picture's face bitmaps, "mface.bmp" and "fface.bmp",
// into the folder given as the only argument. The build runs it so that the
// pictures lie beside the program, where the program looks for them; they
// are drawn by the library's own artwork code, their one source.

#include "views/emg/ActivityArtwork.h"

#include <QGuiApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // Drawn as the program draws it, with the GUI layer running.
    QGuiApplication application(argc, argv);
    const std::string folder = std::string(argv[1]) + "/";
    bool written = true;
    for (const bool female : {false, true}) {
        const std::string path = folder + (female ? "fface.bmp" : "mface.bmp");
        if (!clyemgvw::WriteActivityPicture(path, female)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            written = false;
        }
    }
    return written ? 0 : 1;
}

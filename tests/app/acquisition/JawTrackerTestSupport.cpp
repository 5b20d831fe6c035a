/*
 * Reads the application's state for the acquisition tests and turns windows into images that can
 * be inspected. SaveWindowPicture grabs a window, writes the image through SavePicture and hands
 * it back, so that a test can pass it on to HasColour. The command check is independent of the
 * pictures.
 */
#include "tests/app/acquisition/JawTrackerTestSupport.h"

#include "app/shell/CALYRAApp.h"
#include "platform/owl/Window.h"

#include <QWidget>

#include <cstdlib>
#include <filesystem>

namespace acquisitiontest {

bool CommandEnabled(CALYRAApp& app, UINT id) {
    OWL::TCommandEnabler enabler(id);
    return app.RouteCommandEnable(enabler) && enabler.GetEnabled();
}

void SavePicture(const QImage& picture, const std::string& name) {
    const char* root = std::getenv("CALYRA_TEST_OUTPUT");
    const std::filesystem::path folder = std::filesystem::path(root ? root : ".") / "acquisition";
    std::filesystem::create_directories(folder);
    picture.save(QString::fromStdString((folder / name).string()));
}

QImage SaveWindowPicture(OWL::TWindow& window, const std::string& name) {
    QWidget* widget = window.GetWidget();
    // A window without a widget yields a null image.
    const QImage picture = widget ? widget->grab().toImage() : QImage();
    SavePicture(picture, name);
    return picture;
}

bool HasColour(const QImage& picture, const QRect& area, const std::function<bool(QColor)>& test) {
    // Clipping keeps pixelColor within the picture; a null picture or an area outside it leaves
    // nothing to scan, giving false.
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (test(picture.pixelColor(x, y))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace acquisitiontest

/*
 * Runs poppler's command-line tools on a PDF and measures what they produce. Page pictures and
 * text both pass through files on disk, so each function removes leftovers before starting its
 * child process and reads results only after an exit code of 0. The pixel functions then work on
 * the loaded pictures: they clip the wanted area to the page, count pixels by brightness, and turn
 * the counts of badly printed faces into report lines.
 */
#include "tests/support/PdfPages.h"

#include "tests/support/ChildProcess.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace calytest {
namespace {

// The program's path from PATH (the child is started without a search).
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // An unset or empty PATH falls back to the two usual folders. Entries are tried in order and
    // the first match wins; an empty entry is skipped, and with no match the bare name is
    // returned.
    std::stringstream folders(path && *path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (!folder.empty() && std::filesystem::exists(candidate)) {
            return candidate.string();
        }
    }
    return name;
}

} // namespace

std::vector<QImage> RasterisePdf(const std::filesystem::path& pdf, int dpi,
                                 const std::filesystem::path& pngPrefix) {
    // Pages of an earlier run with the same prefix must not count. A page
    // is "<prefix>-<digits>.png" exactly: another prefix that merely starts
    // the same way ("list" and "list-long") names another test's pages,
    // which may be written at this moment by a test running alongside.
    const std::string stem = pngPrefix.filename().string() + "-";
    // pngPrefix needs a folder part that exists, because directory_iterator throws on an empty or
    // missing path.
    const std::filesystem::path folder = pngPrefix.parent_path();
    auto isPageOfThisPrefix = [&stem](const std::string& name) {
        const std::string suffix = ".png";
        // The size test demands at least one character between stem and suffix, so "list-.png"
        // fails. "list-long-1.png" passes here for the stem "list-", but its middle part "long-1"
        // fails the digit test below.
        if (name.size() <= stem.size() + suffix.size() || name.rfind(stem, 0) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
            return false;
        }
        const std::string number =
            name.substr(stem.size(), name.size() - stem.size() - suffix.size());
        return std::all_of(number.begin(), number.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    auto pagesOnDisk = [&] {
        std::vector<std::filesystem::path> pages;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (isPageOfThisPrefix(entry.path().filename().string())) {
                pages.push_back(entry.path());
            }
        }
        // pdftoppm pads the page numbers to one width, so names sort in page order.
        std::sort(pages.begin(), pages.end());
        return pages;
    };
    // The list is complete before the first removal, so the folder does not change while it is
    // being iterated.
    for (const auto& old : pagesOnDisk()) {
        std::filesystem::remove(old);
    }
    ChildProcess render(FindProgram("pdftoppm"),
                        {"-r", std::to_string(dpi), "-png", pdf.string(), pngPrefix.string()});
    render.CloseInput();
    if (render.Wait() != 0) {
        return {};
    }
    std::vector<QImage> images;
    for (const auto& page : pagesOnDisk()) {
        // A PNG that cannot be loaded gives a null QImage but keeps its place, so index i still
        // means the i-th page file.
        images.emplace_back(QString::fromStdString(page.string()));
    }
    return images;
}

std::string PdfText(const std::filesystem::path& pdf) {
    // The text goes to a file beside the PDF, so that no shell reads the path.
    std::filesystem::path textFile = pdf;
    // Appends to the whole name, so "a.pdf" gives "a.pdf.txt". The old file is removed first so
    // that its text cannot pass for this run's.
    textFile += ".txt";
    std::filesystem::remove(textFile);
    ChildProcess extract(FindProgram("pdftotext"), {"-layout", pdf.string(), textFile.string()});
    extract.CloseInput();
    if (extract.Wait() != 0) {
        return {};
    }
    std::ifstream in(textFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsInk(QRgb pixel) {
    // Both limits are strict: an opaque grey of 199 counts as ink, 200 does not.
    return qAlpha(pixel) > 128 && qGray(pixel) < 200;
}

int InkIn(const QImage& page, const QRect& area) {
    const QRect inside = area.intersected(page.rect());
    int ink = 0;
    // QRect's bottom() and right() are the last row and column inside, hence <=. An area wholly
    // off the page intersects to an empty rectangle and gives 0.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ink += IsInk(page.pixel(x, y)) ? 1 : 0;
        }
    }
    return ink;
}

PaperFaceInk FaceInk(const QImage& page, const QRect& face) {
    // Cuts a quarter off each side: a 100 by 80 face leaves 50 by 40, 2000 pixels. LooksPrinted
    // then needs fewer than 200 black and more than 1000 light ones.
    const QRect middle =
        face.adjusted(face.width() / 4, face.height() / 4, -face.width() / 4, -face.height() / 4)
            .intersected(page.rect());
    PaperFaceInk ink;
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const int level = QColor(page.pixel(x, y)).lightness();
            ink.Black += level < 60 ? 1 : 0;
            ink.Light += level > 150 ? 1 : 0;
            ++ink.All;
        }
    }
    return ink;
}

std::string UnprintedFaces(const QImage& page, const std::vector<QRect>& faces) {
    std::string unprinted;
    for (const QRect& face : faces) {
        const std::string place =
            "face at " + std::to_string(face.x()) + "," + std::to_string(face.y());
        // Checked first because FaceInk clips to the page and would judge a face hanging over the
        // edge by its visible part alone.
        if (!page.rect().contains(face)) {
            unprinted += place + ": not on the page\n";
            continue;
        }
        const PaperFaceInk ink = FaceInk(page, face);
        if (!ink.LooksPrinted())
            unprinted += place + ": " + std::to_string(ink.Black) + " black and " +
                         std::to_string(ink.Light) + " light of " + std::to_string(ink.All) + "\n";
    }
    return unprinted;
}

} // namespace calytest

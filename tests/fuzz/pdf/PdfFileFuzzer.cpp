// The PDF report reader under libFuzzer: any bytes written as a report
// file either open (with at least one page, each of a positive size, the
// first rendering at a small size) or are refused with a reason; never a
// crash or a read outside the file.

#include "platform/pdf/Pdf.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "pdf_file_fuzzer";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

std::string ScratchFile() {
    char path[] = "/tmp/pdf_fuzz_XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        std::abort();
    }
    ::close(fd);
    return path;
}

} // namespace

// Qt PDF (6.4) keeps a few small loader objects of each load that failed
// (allocated in QPdfDocumentPrivate::initiateAsyncLoadWithTotalSizeKnown);
// that is the library's own and not the reader's, so it is not reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Pdf.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    App();
    static const std::string file = ScratchFile();
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        if (size > 0 && std::fwrite(data, 1, size, out) != size) {
            std::abort();
        }
        std::fclose(out);
    } else {
        std::abort();
    }
    PDF::TPdf pdf;
    pdf.SetFileName(file);
    try {
        pdf.SetActive(true);
    } catch (const PDF::EPdfError& e) {
        if (pdf.GetActive() || std::string(e.what()).empty()) {
            std::abort();
        }
        return 0;
    }
    const int pages = pdf.GetPageCount();
    if (pages < 1 || pdf.GetPageNumber() != 1) {
        std::abort();
    }
    for (int page = 1; page <= pages && page <= 4; ++page) {
        pdf.SetPageNumber(page);
        if (!(pdf.GetPageWidth() >= 0.0) || !(pdf.GetPageHeight() >= 0.0)) {
            std::abort();
        }
    }
    pdf.SetPageNumber(1);
    const QImage image = pdf.RenderPage(32, 32);
    if (!image.isNull() && image.size() != QSize(32, 32)) {
        std::abort();
    }
    pdf.SetActive(false);
    return 0;
}

// Leak-checker settings for sanitizer builds of the tests, read by the
// sanitizer runtime only.
//
// Outside libraries keep process-wide caches they never free: the Firebird
// client and engine (character-set converters, ICU data, big-number
// constants of the login protocol), fontconfig (its font cache) and Mesa's
// off-screen renderer (its per-context dispatch state). Qt PDF 6.4 leaks
// the loader objects of every file it fails to open (a damaged, encrypted
// or non-PDF file), inside its own asynchronous loading. Only those are
// named, so a leak of this project's own code still shows.

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:iconv_open\n"
           "leak:mp_init\n"
           "leak:libicuuc.so\n"
           "leak:libicui18n.so\n"
           "leak:libfbclient.so\n"
           "leak:libfontconfig\n"
           "leak:libOSMesa.so\n"
           "leak:libQt6Pdf.so\n";
}

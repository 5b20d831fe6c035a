// Leak-checker settings for sanitizer builds of the tests.
//
// The Firebird client and engine keep process-wide caches (character-set
// converters, ICU data, big-number constants of the login protocol) that
// they never free. Only those are named, so that a handle this code fails to
// release still shows. Read by the sanitizer runtime only.

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:iconv_open\n"
           "leak:mp_init\n"
           "leak:libicuuc.so\n"
           "leak:libicui18n.so\n";
}

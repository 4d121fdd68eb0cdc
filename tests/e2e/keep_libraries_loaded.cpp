// Preloaded into the desktop program in sanitizer runs only. The libraries SDL opens and closes
// again (the GL driver, X extensions) stay mapped to the end of the process, so that
// LeakSanitizer still scans their globals (what they hold is not reported as lost) and can name
// them in a report, which it cannot do for a library already unloaded.
extern "C" int dlclose(void*) {
    return 0;
}

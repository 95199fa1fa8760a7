// Built into the program in sanitizer builds only, so that it holds however the program is started
// (the desktop tests start it with an environment of their own, without ASAN_OPTIONS).
//
// On Wayland, Qt 6.4's platform plugin leaves its protocol objects (wl_compositor, wl_seat, ...)
// undestroyed at exit, and with them everything they own: the plugin's keyboard state
// (xkbcommon's context, keymap and compose table) and its clipboard, which holds the QMimeData
// that QClipboard::setText handed it. Every leak of a run on Wayland is one of those; none is
// reported on X11 or offscreen, where the same handlers run.
//
// The suppressions name functions deep in the stack, and Debian's Qt is built without frame
// pointers: only the slow unwinder sees past the first Qt frame.

extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QtWaylandClient::\n"
           "leak:QtWayland::\n"
           // The new QMimeData belongs to the platform clipboard from the moment setText returns.
           "leak:QClipboard::setText\n";
}

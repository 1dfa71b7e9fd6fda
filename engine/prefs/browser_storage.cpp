#include "engine/prefs/browser_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#include <emscripten/threading.h>
#endif

namespace eng {

void request_browser_storage_flush() {
#ifdef __EMSCRIPTEN__
    // The page's storage lives on the main thread; a save on a worker queues the request there.
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module.sniperFlush) Module.sniperFlush();
    });
#endif
}

} // namespace eng

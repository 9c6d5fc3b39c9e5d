// SDL backend in the browser: a file of the player's handed to the page,
// which downloads it (tools/web/shell/page.js).
#include <emscripten.h>

#include "platform/sdl/SdlBackend.h"

namespace platform {

int SdlBackend::OfferFileDownload(const char* gamePath) {
    if (!gamePath || !*gamePath) return -1;
    const std::string native = facade.GameFiles().NativePath(gamePath);
    EM_ASM(
        {
            if (Module.zelmDownload) Module.zelmDownload(UTF8ToString($0));
        },
        native.c_str());
    return 0;
}

}  // namespace platform

// Whether there is a display for the window at all, checked before the program starts.
#include <cstdlib>

#include "platform/platform.h"

namespace plat {

namespace {
bool Named(const char *variable) {
    const char *v = std::getenv(variable);
    return v && *v;
}
} // namespace

std::string DisplayMissing() {
    if (Headless() || Named("DISPLAY") || Named("WAYLAND_DISPLAY") || Named("SDL_VIDEODRIVER"))
        return "";
    return "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
           "XQ_VIDEO=headless runs without a window";
}

} // namespace plat

// Every test program runs the platform layer without a window, whatever the environment says:
// a forked child of a process with a window's threads can hang. Chosen before any other
// initialisation, so a program that tests the window backend can still choose it afterwards.
#include <cstdlib>

namespace {

__attribute__((constructor(101))) void ChooseHeadless() {
    setenv("XQ_VIDEO", "headless", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

} // namespace

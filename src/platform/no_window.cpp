// The window backend and the sound of the programs that have neither (the tools): they draw
// headless only, so that they load no SDL, display or audio library.
#include "platform/internal.h"
#include "platform/platform.h"

namespace plat {

int sound_count = 0;

void PlaySound(const int16_t *, size_t, int) {
    sound_count++;
}

void StopSound() {}

bool SoundDeviceOpen() {
    return false;
}

namespace detail {

long presents = 0;
long pumps = 0;
std::chrono::milliseconds sound_close_after{3000};

bool SdlOpen(std::string &error) {
    error = "this program has no window";
    return false;
}
void SdlClose() {}
void SdlPump() {}
void SdlButtonsRead() {}
void SdlIdle(int ms) {
    WaitSocket(ms);
}
void SdlPresent(bool) {}
int SdlScale() {
    return 0;
}
unsigned SdlShiftState() {
    return 0;
}
void SdlMouseReset() {}
void SdlWarp(int, int) {}
void SdlSetClipboard(const std::string &) {}
bool SdlGetClipboard(std::string &) {
    return false;
}
void AudioTone(int, double) {}
void SoundIdle() {}

} // namespace detail
} // namespace plat

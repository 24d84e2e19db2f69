// Placeholder backend until the real one lands: no window, no input.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/platform.h"

namespace plat {
int beep_count = 0;
void (*script_end)() = nullptr;
static int video_mode = 3;
void SetVideoMode(int mode) {
    video_mode = mode;
    if (mode == 0x12) std::memset(frame, 0, sizeof frame);
    frame_dirty = true;
}
int VideoMode() { return video_mode; }
void Present() {}
bool Headless() { return true; }
unsigned KeyRead() { return 0; }
bool KeyReady() { return false; }
unsigned ShiftState() { return 0; }
int MouseReset() { return 0; }
void MouseShow() {}
void MouseHide() {}
int MouseState(int *, int *) { return 0; }
void MouseSetPos(int, int) {}
void MouseXRange(int, int) {}
void MouseYRange(int, int) {}
long Ticks() { return 0; }
void SleepTicks(unsigned long) {}
void WaitIdle(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
DateTime Now() { return DateTime{}; }
void Tone(int, int) { beep_count++; }
void WatchSocket(int) {}
std::string NativePath(const char *path) {
    std::string s(path);
    for (char &c : s)
        if (c == '\\') c = '/';
    return s;
}
bool MakeDir(const char *path) { return mkdir(path, 0777) == 0; }
std::vector<std::string> FindFiles(const char *) { return {}; }
bool Truncate(FILE *fp, long length) { return ftruncate(fileno(fp), length) == 0; }
long FileLength(FILE *fp) {
    struct stat st;
    return fstat(fileno(fp), &st) == 0 ? (long)st.st_size : -1;
}
long long FreeSpace(const char *) { return -1; }
bool IsDirectory(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
long FileSize(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 ? (long)st.st_size : -1;
}
int PrinterStatus(int) { return kPrnNotBusy; }
int PrinterSend(int, uint8_t) { return kPrnNotBusy; }
void Caret(int) {}
static std::string clipboard;
void SetClipboard(const std::string &utf8) { clipboard = utf8; }
std::string GetClipboard() { return clipboard; }
void HistoryLineStored(const char *) {}
std::string Big5ToUtf8(const std::string &big5) { return big5; }
std::string Utf8ToBig5(const std::string &utf8) { return utf8; }
} // namespace plat

// Interface of the platform layer: the stand-in for the PC's BIOS, DOS, VGA, mouse driver,
// speaker and printer port, over SDL2 (a window) or headless (an event script and PNG shots).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// ---- Display (VGA mode 12h and text mode 3) ----

constexpr int kWidth = 640;  // pixels of a row
constexpr int kHeight = 480; // rows of the screen

// The 640 x 480 screen of colour numbers 0..15 (the four VGA planes folded into one byte).
extern uint8_t frame[kHeight][kWidth];
// Set by every write to frame, attribute map or colour registers; cleared when shown.
extern bool frame_dirty;
// Colour number -> colour register (the attribute controller's palette registers).
extern uint8_t attr_map[16];
// The 256 colour registers of the DAC, three 6-bit values each.
extern uint8_t dac[256][3];

// Mode 0x12 (640 x 480 x 16: opens the window) or 3 (text: closes it); either clears the
// screen and loads the default registers, as the BIOS mode set does.
void SetVideoMode(int mode);
int VideoMode();
// DAC ports 3C7h/3C8h/3C9h: write or read one colour register.
void DacWrite(int reg, const uint8_t rgb[3]);
void DacRead(int reg, uint8_t rgb[3]);
// The 8-bit RGB shown for colour number c (through attr_map and dac).
void ShownRGB(int c, uint8_t out[3]);
// Writes the screen as an 8-bit RGB PNG (no mouse pointer); false when the file fails.
bool SavePng(const char *path);
// Writes the box of w x h pixels at (x, y) as an 8-bit RGB PNG, each pixel scale x scale
// (no mouse pointer); false when the box is not on the screen or the file fails.
bool SavePngArea(const char *path, int x, int y, int w, int h, int scale);
// Window pixels per screen pixel: the window's scale; headless XQ_SCALE, else 1.
int WindowScale();
// Reads an 8-bit RGB or RGBA PNG into rows of RGB bytes (for comparing shots); false on failure.
bool LoadPng(const char *path, std::vector<uint8_t> &rgb, int &width, int &height);
// The registers as the BIOS sets them with the mode: default attribute map and colours.
void ResetPalette();
// The shown frame as 0x00RRGGBB pixels, kWidth x kHeight (no mouse pointer).
void RenderFrame(uint32_t *pixels);
// Shows the frame on the window if it changed (at most once per display refresh).
void Present();
// True when running without a window (XQ_VIDEO=headless).
bool Headless();
// Why the window cannot be opened: no display named (DISPLAY, WAYLAND_DISPLAY) while not
// headless and no SDL video driver chosen (SDL_VIDEODRIVER); "" when it can be tried.
std::string DisplayMissing();

// ---- Keyboard (int 16h) ----

// Returns the next key code (scan x 256 + char) without waiting, 0 when none.
unsigned KeyRead();
// True when a key is waiting.
bool KeyReady();
// The shift-state byte of 0040:0017.
unsigned ShiftState();

// ---- Mouse (int 33h) ----

int MouseReset();               // function 0: non-zero when present; hides the pointer
void MouseShow();               // function 1
void MouseHide();               // function 2
int MouseState(int *x, int *y); // function 3: buttons (1 left, 2 right, 3 both or middle)
// While the middle button is down (as of the last MouseState), the number of its press
// (1, 2, ...), which tells it from both buttons and one press from the next; else 0.
long MouseMiddlePress();
void MouseSetPos(int x, int y);   // function 4
void MouseXRange(int lo, int hi); // function 7
void MouseYRange(int lo, int hi); // function 8

// ---- Clock and speaker (int 1Ah, PIT) ----

constexpr double kTicksPerSecond = 18.2065; // BIOS clock ticks a second
// Ticks since program start (monotonic; never wraps at midnight).
long Ticks();
// Sleeps (does not spin) until n ticks have passed.
void SleepTicks(unsigned long n);
// Sleeps up to ms milliseconds, returning early when input or watched network data arrives;
// also shows the frame if it changed.
void WaitIdle(int ms);
// Milliseconds until the clock has given its next tick (1..56): how long an input wait that
// has nothing to do sleeps, so that waiting loops still see every tick.
int MsToNextTick();
struct DateTime {
    int year, month, day, hour, minute, second, hundredth, weekday;
};
DateTime Now(); // local date and time of day
// Starts a tone of hz for the given ticks and returns at once (silent without audio); a tone
// started while one plays replaces it. Counts beeps.
void Tone(int hz, int ticks);
extern int beep_count; // tones played so far (for tests)

// ---- Sound ----

// Starts a short sound of count 16-bit signed mono samples at rate samples a second and returns
// at once; a sound (or tone) started while one plays replaces it. The audio device is opened at
// the first sound and closed after a few quiet seconds; without a device (and headless) nothing
// is played, printed or reported. Counts sounds.
void PlaySound(const int16_t *samples, size_t count, int rate);
// Stops the sound or tone being played.
void StopSound();
// True while the audio device is open (for tests).
bool SoundDeviceOpen();
extern int sound_count; // sounds asked for so far, played or not (for tests)

// ---- Network wait ----

// The socket the input wait also watches (-1 for none).
void WatchSocket(int fd);
// Adds (watch true) or removes a pipe the input wait also watches, so that a child's output
// ends the wait as server data does (the child processes below use it).
void WatchPipe(int fd, bool watch);

// ---- Child processes over pipes (a chess engine) ----

// A program running as a child process, its standard input and output on pipes.
struct ChildProcess {
    int pid = -1;     // the child, -1 when none (not started, or ended and reaped)
    int to_fd = -1;   // the child's standard input (non-blocking)
    int from_fd = -1; // the child's standard output (non-blocking, watched by the input wait)
    int err_fd = -1;  // the child's standard error (non-blocking, read along with its output)
    int status = -1;  // once reaped: its exit code, or 128 + the signal that ended it
};
// The program name as a path: name itself when it holds a '/', else the first executable of
// that name in PATH or in /usr/games; "" when there is none.
std::string FindProgram(const std::string &name);
// Starts the program at path with the arguments args (args[0] is the program's own name), with
// no shell between; its standard error goes to a pipe of its own (ChildReadError) and it
// inherits no other descriptor.
// It is killed when this process ends. false with the reason in error.
bool ChildStart(const std::string &path, const std::vector<std::string> &args, ChildProcess &c,
                std::string &error);
// Writes the bytes without waiting; false when they do not all fit (the child does not read)
// or its input is closed.
bool ChildWrite(ChildProcess &c, const char *data, size_t n);
// Reads up to n bytes without waiting: the count, 0 when nothing is there, -1 at the end of the
// child's output (then no longer watched).
long ChildRead(ChildProcess &c, char *buf, size_t n);
// Reads its standard error as ChildRead reads its output (never watched by the input wait).
long ChildReadError(ChildProcess &c, char *buf, size_t n);
// True while the child runs; once it has ended it is reaped and status is set.
bool ChildRunning(ChildProcess &c);
// Ends the child: closes its pipes (its input ends), waits up to grace_ms for it to exit, then
// kills it; always reaps it. Returns status.
int ChildStop(ChildProcess &c, int grace_ms);

// ---- Files (DOS services) ----

// A path built with DOS separators made native ('\' -> '/').
std::string NativePath(const char *path);
bool MakeDir(const char *path);
// Names (not paths) of files in the directory of pattern that match its last part (* and ?).
std::vector<std::string> FindFiles(const char *pattern);
bool Truncate(FILE *fp, long length);
long FileLength(FILE *fp); // from the descriptor; -1 on error
// Writes n bytes at offset of the stream's file in one call, its own position and buffer left
// alone (flush the stream first); false when not all could be written.
bool WriteAt(FILE *fp, long offset, const void *data, size_t n);
long long FreeSpace(const char *dir); // bytes free on the drive of dir; -1 on error
bool IsDirectory(const char *path);
long FileSize(const char *path); // -1 when missing
// The time of the last change of path (a file or a directory), in nanoseconds since the epoch; -1
// when missing.
long long FileStamp(const char *path);
// Takes the lock of the lock file at path (made when missing) for this process, waiting for
// another holder when wait is set. The lock's handle (0 or more); -1 when another program holds
// it and wait is not set, -2 when no lock file can be made there.
int LockFile(const char *path, bool wait);
// Gives the lock up.
void UnlockFile(int handle);
// DOS rename: fails (false) when to already exists or from is missing.
bool Rename(const char *from, const char *to);
// DOS delete: removes a file (never a directory); false when it fails.
bool Remove(const char *path);
// Renames from to to in one step, replacing to when it exists (a save is complete or absent).
bool ReplaceFile(const char *from, const char *to);
// True when the file exists and carries no write permission (the DOS read-only attribute).
bool ReadOnlyFile(const char *path);
// True when a file (of any length, empty included) or a directory exists at path.
bool Exists(const char *path);
// This process's number, unique among the programs running (for names of its own files).
long ProcessId();
// True when name matches the DOS pattern (* and ?, case ignored; "x.*" also matches "x").
bool MatchPattern(const char *pattern, const char *name);

// ---- Parallel port (int 17h) ----

constexpr int kPrnBusy = 0x00;       // status: the destination takes no byte now
constexpr int kPrnNotBusy = 0x80;    // status bit: ready for a byte
constexpr int kPrnIoError = 0x08;    // status bit: I/O error
constexpr int kPrnOutOfPaper = 0x20; // status bit: out of paper
// Never blocks: busy while the destination (a command that does not read, a device) takes
// nothing; a failure stays until the job ends.
int PrinterStatus(int port);
int PrinterSend(int port, uint8_t byte); // returns the status after the byte
// Ends the job of port without blocking: what is held is written, the file closed, the
// command's input closed and its end awaited. kPrnBusy while that is still under way (ask
// again), kPrnNotBusy when the job ended well, else the error bits, with what failed in why
// (a write, the close, the command's exit status).
int PrinterEndJob(int port, std::string *why);
// Drops the job of port: what is held is thrown away, its command is stopped.
void PrinterCancel(int port);
// Where port prints: the value of XQ_LPTn (n = port + 1), or "lptN.prn".
std::string PrinterDestination(int port);
// The next job of port goes to target (a path, or "|command") instead of its destination.
void PrinterTarget(int port, const std::string &target);
// Ends the print job of every port (flushes, closes files and commands, waiting a moment
// for each); done at exit.
void PrinterFlush();
// Writes a 1-bit page (1 = black, rows of stride bytes, most significant bit leftmost) as a
// PNG of dpi dots per inch; false when the file fails.
bool SaveBitmapPng(const char *path, int width, int height, const uint8_t *bits, int stride,
                   int dpi);
// Writes rows of RGB bytes (3 a pixel, no padding) as an 8-bit RGB PNG; false when the file
// fails.
bool SaveRgbPng(const char *path, int width, int height, const uint8_t *rgb);

// ---- Text screen ----

void Caret(int on); // hides (0) or shows (1) the terminal's text cursor
// Writes text on the text screen (standard output): control bytes other than the line end
// are replaced (TextScreenBytes); on a terminal Big5 is shown as UTF-8, anywhere else the
// other bytes go out as they are.
void PrintTextScreen(const char *text);
// True when the stream is a terminal (progress lines are shown only there).
bool IsTerminal(FILE *fp);

// ---- Clipboard of the desktop (a buffer of the layer when headless), UTF-8 ----

void SetClipboard(const std::string &utf8);
std::string GetClipboard();

// ---- Event script hooks (headless) ----

// Called by the output window for every line it stores (the waitfor command).
void HistoryLineStored(const char *text);
// Called when the event script ends ("End of script." through the fatal stop).
extern void (*script_end)();
// Loads an event script in place of XQ_EVENTS and starts it afresh (tests); "" when loaded,
// else the error text.
std::string ScriptLoad(const char *path);
// Forgets the lines HistoryLineStored has kept for waitfor (tests).
void ScriptForgetLines();

} // namespace plat

namespace plat {
// ---- Text conversion of the desktop's characters (UTF-8) and the program's (Big5) ----

std::string Big5ToUtf8(const std::string &big5); // characters without a mapping are dropped
std::string Utf8ToBig5(const std::string &utf8); // characters without a Big5 code are dropped

// ---- Character sets of imported files ----

// The bytes in the named encoding (an iconv name: "GB18030", "BIG5", "UTF-16", ...) as UTF-8
// into out; false when the name is unknown or the bytes are not valid in it.
bool ConvertToUtf8(const std::string &bytes, const char *encoding, std::string *out);
// The encoding the bytes most likely are in, as uchardet names it ("GB18030", "BIG5",
// "UTF-8", ...); "" when it can not tell.
std::string GuessCharset(const std::string &bytes);
// UTF-8 text with its simplified Chinese characters written traditional (OpenCC's s2t);
// unchanged when the conversion tables are not installed.
std::string SimplifiedToTraditional(const std::string &utf8);
} // namespace plat

// The parallel ports (int 17h): bytes go to the file, device or command named by XQ_LPTn.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPorts = 4;                               // LPT1..LPT4
constexpr size_t kBufferSize = 4096;                    // bytes held before they are written
constexpr auto kQuiet = std::chrono::milliseconds(500); // a job ends after this long quiet

struct Port {
    int fd = -1;            // the file or device, -1 when closed
    FILE *pipe = nullptr;   // the command, when the destination is "|command"
    int error = 0;          // status bits of a failure (until the job ends)
    std::string buffer;     // bytes not yet written
    Clock::time_point last; // time of the last byte
};
Port ports[kPorts]; // LPT1..LPT4

// Where port n prints: XQ_LPTn+1, or lptN.prn in the current directory.
std::string Destination(int n) {
    std::string var = "XQ_LPT" + std::to_string(n + 1);
    const char *v = std::getenv(var.c_str());
    if (v && *v) return v;
    return "lpt" + std::to_string(n + 1) + ".prn";
}

int ErrorBits(int err) {
    return (err == ENOSPC || err == EDQUOT) ? kPrnOutOfPaper : kPrnIoError;
}

void WriteOut(Port &p) {
    int fd = p.pipe ? fileno(p.pipe) : p.fd;
    size_t done = 0;
    while (done < p.buffer.size() && !p.error) {
        ssize_t n = write(fd, p.buffer.data() + done, p.buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            p.error = ErrorBits(n < 0 ? errno : EIO);
        else
            done += (size_t)n;
    }
    p.buffer.clear();
}

void Close(Port &p) {
    if (p.fd >= 0 || p.pipe) WriteOut(p);
    if (p.pipe) pclose(p.pipe);
    if (p.fd >= 0) close(p.fd);
    p.pipe = nullptr;
    p.fd = -1;
    p.buffer.clear();
    p.error = 0; // the next job starts afresh
}

bool Open(Port &p, int n) {
    static bool at_exit = (std::atexit(PrinterFlush), true);
    (void)at_exit;
    std::string dest = Destination(n);
    if (dest[0] == '|') {
        std::signal(SIGPIPE, SIG_IGN); // a command that quits is an I/O error, not our end
        std::fflush(nullptr);
        p.pipe = popen(dest.c_str() + 1, "w");
        if (!p.pipe) p.error = kPrnIoError;
    } else {
        p.fd = open(dest.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (p.fd < 0) p.error = ErrorBits(errno);
    }
    return !p.error;
}

} // namespace

int PrinterStatus(int port) {
    if (port < 0 || port >= kPorts) return kPrnIoError;
    return ports[port].error ? ports[port].error : kPrnNotBusy;
}

int PrinterSend(int port, uint8_t byte) {
    if (port < 0 || port >= kPorts) return kPrnIoError;
    Port &p = ports[port];
    p.last = Clock::now();
    if (p.error) return p.error; // the rest of a failed job is dropped
    if (p.fd < 0 && !p.pipe && !Open(p, port)) return p.error;
    p.buffer += (char)byte;
    if (p.buffer.size() >= kBufferSize) WriteOut(p);
    return PrinterStatus(port);
}

void PrinterFlush() {
    for (Port &p : ports) Close(p);
}

void detail::PrinterIdle() {
    auto now = Clock::now();
    for (Port &p : ports)
        if ((p.fd >= 0 || p.pipe || p.error) && now - p.last >= kQuiet) Close(p);
}

} // namespace plat

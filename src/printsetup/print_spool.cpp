// The print spool: jobs wait in memory and go to their port from the input wait, byte by byte
// as the port's status allows; failures and a printer that stays busy are reported and end the
// job; PDF and PNG destinations are made from the job's bytes.
#include "printsetup/print_spool.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

#include "chinesetext/history.h"
#include "devices/input.h"
#include "platform/platform.h"
#include "printsetup/print_pages.h"
#include "printsetup/printer_output.h"

namespace {

constexpr size_t kBytesPerPoll = 1 << 18; // bytes one poll hands to the port at most
constexpr int kStatusFailed = plat::kPrnOutOfPaper | plat::kPrnIoError;

struct Job {
    int port = 0;
    std::string data;   // the bytes to send
    std::string target; // where they go instead of the port's destination ("" none)
    size_t sent = 0;
    bool started = false;
    bool ending = false; // every byte is out; the port ends the job
    long last = 0;       // tick of the last progress
};
std::deque<Job> jobs; // first the one being sent
bool at_exit = false; // reports go to standard error: the screen is gone
int failures = 0;     // failures reported

void Say(int colour, const std::string &text) {
    if (at_exit)
        std::fprintf(stderr, "%s\n", text.c_str());
    else
        InsertHistory(text.c_str(), colour);
}

// A failure of the job on port: the messages of the printer's status bits, and what failed.
void Report(int port, int status, const std::string &why) {
    prn_error = 1;
    failures++;
    Say(12, status & plat::kPrnOutOfPaper ? "Out of paper" : "Printer error!");
    // Each line of what failed (the command's own error text is the second).
    for (size_t at = 0; at < why.size();) {
        size_t end = why.find('\n', at);
        if (end == std::string::npos) end = why.size();
        Say(12, "LPT" + std::to_string(port + 1) + ": " + why.substr(at, end - at));
        at = end + 1;
    }
    if (!at_exit) Beep();
}

void Done() {
    jobs.pop_front();
    if (jobs.empty()) printer_f = nullptr;
}

// At the program's end a printer that takes nothing for this long (or for the time-out of
// XQ_PRINT_TIMEOUT when shorter) has its job dropped; one that takes bytes is waited for.
constexpr double kExitTimeout = 5;

// Seconds a job may make no progress before it is dropped.
double JobTimeout() {
    const double limit = PrintTimeout();
    if (at_exit && (limit <= 0 || limit > kExitTimeout)) return kExitTimeout;
    return limit;
}

// Every job still waiting is sent to its end, or dropped with what was not sent told.
void AtExit() {
    at_exit = true;
    DrainPrintJobs(0);
}

// "DIR/print-NNN-PP.png" for the first job number NNN not yet used in DIR.
std::string PngName(const std::string &dir, int job, int page) {
    char name[40];
    std::snprintf(name, sizeof name, "print-%03d-%02d.png", job, page);
    return dir + "/" + name;
}

void WritePngPages(int port, const std::string &dir, const std::vector<PrintedPage> &pages) {
    if (!plat::IsDirectory(dir.c_str())) plat::MakeDir(dir.c_str());
    int job = 1;
    while (job < 999 && plat::FileSize(PngName(dir, job, 1).c_str()) >= 0) job++;
    for (size_t i = 0; i < pages.size(); i++) {
        const PrintedPage &p = pages[i];
        const std::string name = PngName(dir, job, (int)i + 1);
        if (!plat::SaveBitmapPng(name.c_str(), p.width, p.height, p.bits.data(), p.stride, p.dpi)) {
            Report(port, plat::kPrnIoError, "cannot write " + name);
            return;
        }
    }
    Say(2, "Printed " + std::to_string(pages.size()) + " page(s): " + PngName(dir, job, 1) +
               (pages.size() > 1 ? " ..." : ""));
}

bool WriteFile(const std::string &path, const std::string &bytes) {
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    return std::fclose(fp) == 0 && written;
}

} // namespace

double PrintTimeout() {
    const char *v = std::getenv("XQ_PRINT_TIMEOUT");
    if (!v || !*v) return 30;
    char *end = nullptr;
    const double s = std::strtod(v, &end);
    return end != v && s >= 0 ? s : 30;
}

void SpoolJob(int port, int kind, std::string bytes) {
    SpoolJobTo(port, kind, std::move(bytes), plat::PrinterDestination(port));
}

bool PlainDestination(const std::string &d) {
    return !d.empty() && d[0] != '|' && d.rfind("pdf:", 0) != 0 && d.rfind("pdf|", 0) != 0 &&
           d.rfind("png:", 0) != 0;
}

int SpoolFailures() {
    return failures;
}

void SpoolJobTo(int port, int kind, std::string bytes, const std::string &dest) {
    const bool pdf_file = dest.rfind("pdf:", 0) == 0, pdf_pipe = dest.rfind("pdf|", 0) == 0;
    Job job;
    job.port = port;
    if (pdf_file || pdf_pipe || dest.rfind("png:", 0) == 0) {
        const Paper paper = PaperSetting();
        std::vector<PrintedPage> pages = DecodePrinterJob(kind, bytes, paper);
        if (pages.empty()) pages = DecodePrinterJob(kind, "\f", paper); // one blank sheet
        if (!pdf_file && !pdf_pipe) {
            WritePngPages(port, dest.substr(4), pages);
            return;
        }
        std::string pdf = PagesToPdf(pages, paper);
        if (pdf_file) {
            const std::string path = dest.substr(4);
            if (!WriteFile(path, pdf))
                Report(port, plat::kPrnIoError,
                       "cannot write " + path + ": " + std::strerror(errno));
            else
                Say(2, "Printed " + std::to_string(pages.size()) + " page(s): " + path);
            return;
        }
        job.target = dest.substr(3);
        bytes = std::move(pdf);
    } else if (dest != plat::PrinterDestination(port)) {
        job.target = dest;
    }
    if (bytes.empty()) return;
    // The port layer's exit handler first, so that this one, which runs before it, can still
    // hand it the rest of the jobs.
    plat::PrinterStatus(port);
    static const bool registered = (std::atexit(AtExit), true);
    (void)registered;
    job.data = std::move(bytes);
    jobs.push_back(std::move(job));
    printer_f = PrinterPoll;
}

void PrinterPoll() {
    if (jobs.empty()) {
        printer_f = nullptr;
        return;
    }
    Job &j = jobs.front();
    const long now = plat::Ticks();
    if (!j.started) {
        if (!j.target.empty()) plat::PrinterTarget(j.port, j.target);
        j.started = true;
        j.last = now;
    }
    if (!j.ending) {
        for (size_t n = 0; n < kBytesPerPoll && j.sent < j.data.size(); n++) {
            const int status = plat::PrinterStatus(j.port);
            if (status & kStatusFailed) break;        // the job's end tells what failed
            if (!(status & plat::kPrnNotBusy)) break; // busy: the next poll tries again
            plat::PrinterSend(j.port, (uint8_t)j.data[j.sent++]);
            j.last = now;
        }
        if (j.sent == j.data.size() || (plat::PrinterStatus(j.port) & kStatusFailed))
            j.ending = true;
    }
    if (j.ending) {
        std::string why;
        const int status = plat::PrinterEndJob(j.port, &why);
        if (status & kStatusFailed) {
            Report(j.port, status, why);
            Done();
            return;
        }
        if (status & plat::kPrnNotBusy) {
            Done();
            return;
        }
    }
    const double limit = JobTimeout();
    if (limit > 0 && (double)(now - j.last) >= limit * plat::kTicksPerSecond) {
        plat::PrinterCancel(j.port);
        prn_error = 1;
        failures++;
        char text[160];
        std::snprintf(text, sizeof text,
                      "LPT%d took nothing for %g seconds: the print job was dropped.", j.port + 1,
                      limit);
        Say(12, text);
        std::snprintf(text, sizeof text, "LPT%d: %zu of the job's %zu bytes were not sent.",
                      j.port + 1, j.data.size() - j.sent, j.data.size());
        Say(12, text);
        if (!at_exit) Beep();
        Done();
    }
}

int SpoolJobs() {
    return (int)jobs.size();
}

void DrainPrintJobs(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    while (!jobs.empty()) {
        const size_t before = jobs.size();
        PrinterPoll();
        if (seconds > 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(seconds))
            break;
        if (jobs.size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

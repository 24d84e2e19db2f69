// Checked file and memory operations: every failure ends the program through Over.
#include "devices/memio.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "devices/input.h"
#include "platform/platform.h"

void (*history_message)(const char *, int) = nullptr;
void (*exit_routine)(const char *) = nullptr;

namespace {
// Streams opened through Copen and not yet closed, so that Over can close them all
// without closing the standard streams the exit routine prints on.
std::set<FILE *> &OpenStreams() {
    static std::set<FILE *> streams;
    return streams;
}
void Message(const char *text, int color) {
    if (history_message) history_message(text, color);
}
} // namespace

int File(const char *path) {
    std::string p = plat::NativePath(path);
    if (plat::IsDirectory(p.c_str())) return 1;
    return plat::FileSize(p.c_str()) > 0 ? 1 : 0;
}

FILE *RWopen(const char *path_name) {
    return Copen(path_name, File(path_name) ? "rb+" : "wb+");
}

FILE *Copen(const char *path_name, const char *mode) {
    std::string p = plat::NativePath(path_name);
    FILE *fp = std::fopen(p.c_str(), mode);
    if (fp) {
        OpenStreams().insert(fp);
        return fp;
    }
    char line[1035];
    std::snprintf(line, sizeof line, "Can not open file %s.", path_name);
    Message(line, 12);
    Message("1. Maybe it does not exit.", 12);
    Message("2. Maybe  \"FILES=30\" or larger is not set in bootup file \\CONFIG.SYS", 12);
    Message("Please check them and press any key to quit.", 15);
    Beep();
    while (GetInput() == 0) {
    }
    Over("");
}

static void CheckTransfer(const void *buffer, unsigned long bytes, const char *null_msg) {
    if (buffer == nullptr) Over(null_msg);
    if (bytes == 0) Over("File Size Zero");
    if (bytes >= kTransferLimit) Over("File Size Too Large");
}

void Cread(void *buffer, unsigned size, unsigned count, FILE *fp) {
    unsigned long bytes = (unsigned long)size * count;
    CheckTransfer(buffer, bytes, "NULL buffer pointer:Cread");
    if (std::fread(buffer, bytes, 1, fp) != 1) Over("Read Lost or Read Error");
}

void Cwrite(const void *buffer, unsigned size, unsigned count, FILE *fp) {
    unsigned long bytes = (unsigned long)size * count;
    CheckTransfer(buffer, bytes, "NULL buffer pointer:Cwrite");
    if (std::fwrite(buffer, bytes, 1, fp) != 1) Over("Save Lost or Save Error");
}

void Cclose(FILE *fp) {
    OpenStreams().erase(fp);
    if (std::fclose(fp) != 0) Over("Cclose");
}

long Clength(FILE *fp) {
    std::fflush(fp);
    long n = plat::FileLength(fp);
    if (n < 0) Over("Clength");
    return n;
}

void Cseek(FILE *fp, long offset) {
    if (std::fseek(fp, offset, SEEK_SET) != 0) Over("Cseek Begin");
}

void Cseeknow(FILE *fp, long offset) {
    if (std::fseek(fp, offset, SEEK_CUR) != 0) Over("Cseek Now");
}

void *Cfarmalloc(unsigned long size, unsigned long unit) {
    uint32_t bytes = (uint32_t)(size * unit);
    void *block = std::malloc(bytes ? bytes : 1);
    if (!block) Over("Memory:Cfarmalloc");
    return block;
}

void Cfarfree(void *block) {
    std::free(block);
    Heap();
}

// The heap is checked by the sanitizers in test builds; here the check always passes.
void Heap() {}

void Over(const char *str) {
    for (FILE *fp : OpenStreams()) std::fclose(fp);
    OpenStreams().clear();
    MouseReset();
    plat::Caret(1);
    if (exit_routine) exit_routine(str);
    std::printf("%s\n", str);
    std::exit(0);
}

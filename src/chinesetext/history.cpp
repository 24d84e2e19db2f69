// The output history: storing lines cut without splitting Big5 characters, then shown.
#include "chinesetext/history.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chinesetext/output_window.h"
#include "chinesetext/prompt.h"
#include "devices/memio.h"
#include "platform/platform.h"

SCREEN *output_history = nullptr;
int oh = 0;
int OH = 26;
int offset_oh = 0;
int last_line_has_data = 0;
char no_echo_string = 0;

// The checked file operations explain their failures in the history.
static const bool history_wired = (history_message = InsertHistory, true);

void AllocateHistory() {
    if (output_history) return;
    output_history = static_cast<SCREEN *>(std::calloc(kHistoryLines + 1, sizeof(SCREEN)));
    if (!output_history) Over("Out of memory\n");
    for (int i = 0; i <= kHistoryLines; i++) output_history[i].c = 7;
    oh = kHistoryLines;
}

void (*history_sink)(const SCREEN *) = nullptr;

void History(const SCREEN *s) {
    if (history_sink) {
        history_sink(s);
        return;
    }
    if (!output_history) AllocateHistory();
    if (oh < kHistoryLines) oh = kHistoryLines;
    SCREEN &newest = output_history[kHistoryLines - 1];
    if (last_line_has_data &&
        std::strncmp(s->s, newest.s, std::min<size_t>(newest.len, sizeof newest.s)) != 0)
        last_line_has_data = 0;
    if (!last_line_has_data)
        std::memmove(output_history, output_history + 1, sizeof(SCREEN) * (kHistoryLines - 1));
    newest = *s;
    if (newest.len < kListingRow) newest.s[sizeof newest.s - 1] = 0;
    if (last_line_has_data) {
        // The finished line replaces the unfinished one in place (seen only at the bottom).
        if (offset_oh == 0) ShowWindowRow(OH - 1);
    } else {
        if (offset_oh > 0) offset_oh++; // the same lines stay in view
        if (offset_oh == 0 || offset_oh > oh - OH) PrintString(-1);
    }
    last_line_has_data = 0;
    if (newest.len < kListingRow) plat::HistoryLineStored(newest.s);
}

void InsertHistory(const char *ss, int c) {
    size_t remain = std::strlen(ss);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(ss);
    while (remain > 0) {
        size_t piece = remain;
        if (remain > 80) {
            // End just before the last character that starts before byte 80.
            size_t i = 0, last_start = 0;
            while (i < 80) {
                last_start = i;
                i += (p[i] >= 0x80) ? 2 : 1;
            }
            piece = last_start;
        }
        SCREEN line{};
        std::memcpy(line.s, p, piece);
        line.s[piece] = 0;
        line.c = (uint8_t)c;
        line.len = (uint16_t)piece;
        History(&line);
        p += piece;
        remain -= piece;
    }
}

void ArgHis(int c, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(send_buf, sizeof send_buf, format, ap);
    va_end(ap);
    InsertHistory(send_buf, c);
}

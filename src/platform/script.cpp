// The event script of the headless backend: parsing XQ_EVENTS and running it poll by poll.
#include "platform/script.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/internal.h"
#include "platform/keymap.h"
#include "platform/platform.h"

namespace plat {

void (*script_end)() = nullptr;
std::chrono::milliseconds detail::waitfor_limit{20000};
const detail::ScriptInput *detail::script_input = nullptr;

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kLinesKept = 20000; // stored lines kept for waitfor (the oldest go first)

// A number in hexadecimal (0x...) or decimal; false unless the whole word is one.
bool Number(const std::string &word, long &value) {
    if (word.empty()) return false;
    const char *s = word.c_str();
    int base = 10;
    // A bare "0x" is too short for this branch: it is read as decimal, stops at the x and is
    // refused. "010" is decimal 10, not octal.
    if (word.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    // strtol would accept a leading plus. A minus is let through because wheel takes negative
    // steps.
    if (*s == '+') return false;
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, base);
    // errno catches a value too large for long, and *end catches trailing characters such as
    // "12ab".
    if (errno || end == s || *end) return false;
    value = v;
    return true;
}

struct Script {
    bool loaded = false;        // the commands are read
    bool explicit_load = false; // loaded by ScriptLoad (runs with the window too)
    bool started = false;       // the first poll (the empty type-ahead) is over
    bool ended = false;
    std::vector<ScriptCommand> commands;
    size_t next = 0;
    std::string typing;   // text of a type command being delivered
    size_t typed = 0;     // bytes of it delivered
    bool trail = false;   // the next byte is the second of a Big5 character already given
    bool release = false; // a click's buttons go up at the next poll
    bool waiting = false; // a wait command in hand
    Clock::time_point wait_until;
    bool waiting_for = false; // a waitfor command in hand
    std::string target;
    Clock::time_point give_up;
};
Script script; // the script being run
// Lines stored in the history since the last waitfor matched.
std::deque<std::string> lines;
// The first lines of them already looked through for the waitfor in hand: none holds its text,
// so that each poll looks only at the lines stored since.
size_t scanned = 0;

// Finds target in the stored lines (those not looked through for it yet); when take, the lines
// up to the match are used up.
bool Matched(const std::string &target, bool take) {
    auto it =
        std::find_if(lines.begin() + (std::ptrdiff_t)scanned, lines.end(),
                     [&](const std::string &l) { return l.find(target) != std::string::npos; });
    if (it == lines.end()) {
        scanned = lines.size();
        return false;
    }
    if (take) {
        lines.erase(lines.begin(), it + 1);
        scanned = 0;
    } else {
        scanned = (size_t)(it - lines.begin());
    }
    return true;
}

// Ends the process: status 2 for an unreadable or malformed script or a failed shot, 3 for a
// waitfor that timed out.
[[noreturn]] void Fail(const std::string &message, int status) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(status);
}

// Returns "" on success, else the message. Commands read before a bad line stay in s, so a caller
// that carries on must clear them.
std::string Load(const char *path, Script &s) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string("cannot read ") + path;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        // With CRLF line ends the '\r' would otherwise become part of the text of type, waitfor
        // and shot.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (SkippedScriptLine(line)) continue;
        ScriptCommand cmd;
        std::string error;
        if (!ParseScriptLine(line, cmd, error))
            return std::string(path) + " line " + std::to_string(number) + ": " + error;
        s.commands.push_back(std::move(cmd));
    }
    return "";
}

void End() {
    // Set before the hook runs: a hook that calls ScriptLoad replaces the whole state, and setting
    // this afterwards would end the new script at once.
    script.ended = true;
    if (script_end) {
        script_end();
        return;
    }
    std::fflush(stdout);
    std::exit(0);
}

// The script's input, straight to the keyboard buffer and the mouse driver or through the
// window's events.
void Key(unsigned code) {
    if (detail::script_input)
        detail::script_input->key(code);
    else
        detail::PushKey(code);
}
void Move(int x, int y) {
    if (detail::script_input)
        detail::script_input->move(x, y);
    else
        detail::MouseMoveTo(x, y);
}
// A button state of the script: 1 left, 2 right, 3 both, 4 the middle button (which the
// driver reports as both).
void ScriptButtons(int b) {
    if (detail::script_input)
        detail::script_input->buttons(b);
    else
        detail::MouseButtons(b == 4 ? 3 : b, b == 4);
}

// The next byte of a type command. With the window a Big5 character goes as the desktop's
// text, at its first byte; its second byte's poll then brings nothing new.
void TypeNext() {
    const uint8_t b = (uint8_t)script.typing[script.typed++];
    if (script.trail) {
        script.trail = false;
        return;
    }
    if (detail::script_input && b >= 0x81 && script.typed < script.typing.size()) {
        const char big5[3] = {(char)b, script.typing[script.typed], 0};
        detail::script_input->text(big5);
        script.trail = true;
        return;
    }
    Key(CharKey(b));
}

void Run(const ScriptCommand &c) {
    switch (c.op) {
    case ScriptOp::kKey: Key((unsigned)c.a); break;
    case ScriptOp::kType:
        script.typing = c.text;
        script.typed = 0;
        script.trail = false;
        if (!c.text.empty()) TypeNext();
        break;
    case ScriptOp::kMove: Move((int)c.a, (int)c.b); break;
    case ScriptOp::kDown: ScriptButtons((int)c.a); break;
    case ScriptOp::kUp: ScriptButtons(0); break;
    case ScriptOp::kClick:
        Move((int)c.a, (int)c.b);
        ScriptButtons((int)c.c);
        script.release = true;
        break;
    case ScriptOp::kShift:
        detail::script_shift = (unsigned)c.a;
        if (detail::script_input) detail::script_input->shift((unsigned)c.a);
        break;
    case ScriptOp::kWheel:
        if (detail::script_input)
            detail::script_input->wheel((int)c.a);
        else
            detail::PushWheel((int)c.a);
        break;
    case ScriptOp::kWait:
        script.waiting = true;
        script.wait_until =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(c.a / kTicksPerSecond));
        break;
    case ScriptOp::kWaitfor:
        scanned = 0; // a new text: every kept line may hold it
        if (!Matched(c.text, true)) {
            script.waiting_for = true;
            script.target = c.text;
            script.give_up = Clock::now() + detail::waitfor_limit;
        }
        break;
    case ScriptOp::kShot:
        if (!SavePng(c.text.c_str())) Fail("shot: cannot write " + c.text, 2);
        break;
    case ScriptOp::kEnd: End(); break;
    }
}

} // namespace

bool SkippedScriptLine(const std::string &line) {
    // Only a '#' in the first column makes a comment. An indented one reaches ParseScriptLine,
    // which finds an empty command word and refuses it.
    if (!line.empty() && line[0] == '#') return true;
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

// Splits at the first space only and keeps the rest verbatim for the text commands: "type  hi"
// with two spaces types " hi". A tab does not end the command word. On failure cmd may be partly
// filled.
bool ParseScriptLine(const std::string &line, ScriptCommand &cmd, std::string &error) {
    size_t blank = line.find(' ');
    std::string word = line.substr(0, blank);
    std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    std::istringstream args(rest);
    std::vector<std::string> a;
    for (std::string w; args >> w;) a.push_back(w);
    long n[3] = {0, 0, 0};
    // Reads all arguments as numbers into n. The callers' max is at most 3, which keeps the index
    // inside n, and entries for omitted arguments keep their earlier value.
    auto numbers = [&](size_t min, size_t max) {
        if (a.size() < min || a.size() > max) return false;
        for (size_t i = 0; i < a.size(); i++)
            if (!Number(a[i], n[i])) return false;
        return true;
    };
    cmd = ScriptCommand{};
    struct Named {
        const char *name;
        unsigned code;
    };
    static constexpr Named kNamedKeys[] = {
        {"enter", 0x1C0D}, {"esc", 0x011B}, {"tab", 0x0F09}, {"bksp", 0x0E08}};
    bool ok = false;
    const Named *named = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                      [&](const Named &k) { return word == k.name; });
    if (named != std::end(kNamedKeys)) {
        ok = a.empty();
        cmd.op = ScriptOp::kKey;
        // Passed on through cmd.a below, so "enter" gives the same command as "key 0x1C0D".
        n[0] = named->code;
    } else if (word == "key") {
        ok = numbers(1, 1) && n[0] > 0 && n[0] <= 0xFFFF;
        cmd.op = ScriptOp::kKey;
    } else if (word == "type" || word == "waitfor" || word == "shot") {
        cmd.op = word == "type"      ? ScriptOp::kType
                 : word == "waitfor" ? ScriptOp::kWaitfor
                                     : ScriptOp::kShot;
        cmd.text = rest;
        // An empty type is allowed and just uses up a poll. An empty waitfor would match any
        // stored line, and a shot needs a file name.
        ok = word == "type" || !rest.empty();
    } else if (word == "move") {
        ok = numbers(2, 2);
        cmd.op = ScriptOp::kMove;
    } else if (word == "down") {
        ok = numbers(1, 1) && n[0] >= 0 && n[0] <= 4;
        cmd.op = ScriptOp::kDown;
    } else if (word == "up") {
        ok = a.empty();
        cmd.op = ScriptOp::kUp;
    } else if (word == "click") {
        // Default button, set before parsing so that only a third argument replaces it: "click 10
        // 20" gives 10, 20, 1.
        n[2] = 1;
        ok = numbers(2, 3) && n[2] >= 1 && n[2] <= 4;
        cmd.op = ScriptOp::kClick;
    } else if (word == "shift") {
        ok = numbers(1, 1) && n[0] >= 0 && n[0] <= 0xFF;
        cmd.op = ScriptOp::kShift;
    } else if (word == "wheel") {
        ok = numbers(1, 1) && n[0] != 0 && n[0] >= -8 && n[0] <= 8;
        cmd.op = ScriptOp::kWheel;
    } else if (word == "wait") {
        ok = numbers(1, 1) && n[0] >= 0;
        cmd.op = ScriptOp::kWait;
    } else if (word == "end") {
        ok = a.empty();
        cmd.op = ScriptOp::kEnd;
    } else {
        error = "unknown command: " + line;
        return false;
    }
    if (!ok) {
        error = "bad arguments: " + line;
        return false;
    }
    cmd.a = n[0];
    cmd.b = n[1];
    cmd.c = n[2];
    return true;
}

std::string ScriptLoad(const char *path) {
    script = Script{};
    detail::keys.clear();
    detail::script_shift = 0;
    detail::MouseButtons(0, false);
    std::string error = Load(path, script);
    if (!error.empty()) script.commands.clear();
    script.loaded = true;
    script.explicit_load = true;
    return error;
}

void ScriptForgetLines() {
    lines.clear();
    scanned = 0;
}

bool detail::ScriptActive() {
    if (Headless() || script.explicit_load) return true;
    static const bool named = [] {
        const char *path = std::getenv("XQ_EVENTS");
        return path && *path;
    }();
    return named;
}

void HistoryLineStored(const char *text) {
    if (!detail::ScriptActive()) return;
    lines.emplace_back(text);
    if (lines.size() > kLinesKept) {
        lines.pop_front();
        if (scanned > 0) scanned--;
    }
}

void detail::ScriptPoll() {
    if (!script.loaded) {
        // XQ_EVENTS names the script; without one the script is empty and ends at once.
        const char *path = std::getenv("XQ_EVENTS");
        script.loaded = true;
        if (path && *path) {
            std::string error = Load(path, script);
            if (!error.empty()) Fail("XQ_EVENTS: " + error, 2);
        }
    }
    if (!script.started) {
        script.started = true;
        return;
    }
    if (script.ended) return;
    if (script.release) {
        ScriptButtons(0);
        script.release = false;
        return;
    }
    if (script.typed < script.typing.size()) {
        TypeNext();
        return;
    }
    if (script.waiting) {
        if (Clock::now() < script.wait_until) return;
        script.waiting = false;
    }
    if (script.waiting_for) {
        if (!Matched(script.target, true)) {
            if (Clock::now() >= script.give_up) Fail("waitfor timed out: " + script.target, 3);
            return;
        }
        script.waiting_for = false;
    }
    if (script.next >= script.commands.size()) {
        End();
        return;
    }
    Run(script.commands[script.next++]);
}

// How many milliseconds, up to ms, the caller may sleep before the next poll has something to do.
// 0 means poll again at once.
int detail::ScriptIdleBudget(int ms) {
    if (!script.loaded || !script.started) return 0;
    if (script.ended) return ms;
    if (script.release || script.typed < script.typing.size()) return 0;
    if (script.waiting) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(script.wait_until - Clock::now());
        // The cast drops the fraction, so one is added to avoid waking early: 3.7 ms left gives 3,
        // then 4. A deadline already past is clamped to 0.
        return (int)std::clamp<long long>(left.count() + 1, 0, ms);
    }
    // Only looks, without taking: the line must still be there for ScriptPoll to match and use up.
    if (script.waiting_for) return Matched(script.target, false) ? 0 : ms;
    return 0;
}

} // namespace plat

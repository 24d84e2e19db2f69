// The command line, the usage text, the offline start and the completion of a login.
#include "connection/login.h"

#include <map>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "connection/command_buttons.h"
#include "connection/line_reader.h"
#include "connection/main_loop.h"
#include "devices/graph.h"
#include "devices/memio.h"
#include "gamelibrary/disk_space.h"
#include "platform/free_memory.h"
#include "platform/netkit_socket.h"
#include "platform/platform.h"
#include "printsetup/printer_fonts.h"
#include "shared/big5_cut.h"
#include "shared/font_tables.h"
#include "shared/pubvar.h"

// Turns the program's arguments, environment and settings into a login name, a password and a
// server with its port, or into an offline name, and finishes a login however it began.
// ReadCommandLine removes the NAME and PASS pairs first, so that what is left can be judged by its
// count alone. An offline start writes the same "Login as " line into head_buf that the server
// sends, so DoLoginAs serves both ways in. The server texts must be read from the settings before
// the command line or the usage text uses them.
char my_password[21];
char server[256];
int port_num = kDefaultPort;
// The array holds exactly three characters and the ending zero, so a longer version text needs a
// larger array here.
const char version[4] = "5.2";
char my_ip_string[46];
char defaultdomain[80];
char default_server[256] = "localhost";
char example_server1[256] = "127.0.0.1";
char example_server2[256] = "127.0.0.1";

void ReadServerSettings(const char *config_file) {
    std::map<std::string, std::string> settings;
    plat::ReadSettings(config_file, settings);
    // A key that is absent or empty leaves the built-in text in place. The size 256 in the copy
    // must match all three destination arrays.
    auto take = [&](const char *key, char *to) {
        auto it = settings.find(key);
        if (it != settings.end() && !it->second.empty())
            std::snprintf(to, 256, "%s", it->second.c_str());
    };
    take("server", default_server);
    take("example_server", example_server1);
    take("example_server2", example_server2);
}
#ifdef XQCLIENTW
const char *program_title = "XQCLIENTW";
#else
const char *program_title = "XQCLIENT";
#endif

namespace {

// Compares four characters only, so word must be four capitals and "password" also counts as PASS.
// A shorter argument fails at its ending zero, before anything beyond it is read.
bool KeywordAnyCase(const char *arg, const char *word) {
    for (int i = 0; i < 4; i++) {
        char c = arg[i];
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        if (c != word[i]) return false;
    }
    return true;
}

// The destination needs max + 1 bytes, as my_password[21] has for a max of 20.
void CopyCut(char *to, const char *from, size_t max) {
    size_t n = std::strlen(from);
    if (n > max) n = max;
    std::memcpy(to, from, n);
    to[n] = 0;
}

// A name cut to max bytes, never in the middle of a Big5 character.
void CopyName(char *to, const char *from, int max) {
    int n = WholeCharacters(from, (int)std::strlen(from), max);
    std::memcpy(to, from, (size_t)n);
    to[n] = 0;
}

// Takes "WORD value" out of the argument list; false when none is there. The value is cut to
// max characters (a name never inside a Big5 character). A keyword that is the last argument
// gives "<WORD> lost." and the usage.
bool TakePair(std::vector<char *> &args, const char *word, char *to, size_t max, bool name) {
    for (size_t i = 0; i < args.size(); i++) {
        if (!KeywordAnyCase(args[i], word)) continue;
        // The code below relies on Usage not returning, since args[i + 1] would lie past the end
        // of the list.
        if (i + 1 == args.size()) {
            ArgHis(12, "%s lost.", word);
            Usage();
        }
        if (name)
            CopyName(to, args[i + 1], (int)max);
        else
            CopyCut(to, args[i + 1], max);
        // Both words go, so "NAME bob host 5555" leaves two arguments, which are then read as
        // server and port.
        args.erase(args.begin() + (long)i, args.begin() + (long)i + 2);
        return true;
    }
    return false;
}

// The port text: a decimal number 1..65535 and nothing else; -1 for any other text.
int PortNumber(const char *text) {
    long value = 0;
    const char *p = text;
    for (; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so a long digit text cannot overflow value: "70000" is refused
        // at its fifth digit.
        if (value > 65535) return -1;
    }
    // Refuses a text without a leading digit, one with something after the digits ("23x"), and
    // zero.
    if (p == text || *p || value < 1) return -1;
    return (int)value;
}

// True for the arguments that ask for the usage on standard output.
bool HelpArgument(const char *arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 ||
           std::strcmp(arg, "-?") == 0;
}

const char *kUsageLines[] = {
    "Arguments needed.",
    "Usage: *.exe NAME login_name PASS my_password ip_address port_num",
    "PASS means password.",
};

} // namespace

void EarlyOptions(int argc, char **argv) {
    for (int i = 1; i < argc; i++) {
        // The value after NAME or PASS is a name or a password, whatever it looks like.
        if (KeywordAnyCase(argv[i], "NAME") || KeywordAnyCase(argv[i], "PASS")) {
            // Steps over the value as well, so "NAME --help" does not print the usage.
            i++;
            continue;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s version %s (build %s)\n", program_title, version, XQ_VERSION);
            std::exit(0);
        }
        if (HelpArgument(argv[i])) {
            for (const char *line : kUsageLines) std::printf("%s\n", line);
            std::printf("US server: *.exe %s 5555\n", example_server1);
            std::printf("Or Usage: *.exe -login_name           for off line use.\n");
            std::printf("US1 server: *.exe %s 5555\n", example_server2);
            std::printf("\n%s connects to %s port %d when no server is named.\n", program_title,
                        default_server, kDefaultPort);
            std::printf("The password can also be given in the environment variable "
                        "XQNT_PASSWORD.\n");
            std::printf("  -h, -?, --help  this text\n  --version       the version\n");
            std::exit(0);
        }
    }
}

void Usage() {
    for (const char *line : kUsageLines) InsertHistory(line, 7);
    ArgHis(7, "US server: *.exe %s 5555", example_server1);
    InsertHistory("Or Usage: *.exe -login_name           for off line use.", 7);
    // Large enough for the longest server text: 18 characters before it, up to 255 of its own, 5
    // after it and the ending zero.
    char final_message[300];
    std::snprintf(final_message, sizeof final_message, "US1 server: *.exe %s 5555",
                  example_server2);
    Over(final_message);
}

// Returns the offline name, which points into argv, or null when server and port_num have been set
// for a connection.
const char *ReadCommandLine(int argc, char **argv) {
    std::vector<char *> args(argv + 1, argv + argc);
    TakePair(args, "NAME", my_name, 16, true);
    // The password is wiped from the argument texts, so that the process list does not show it.
    char *pass_value = nullptr;
    // The value's address must be found before TakePair erases the pair from the list. Both take
    // the first match, so the text wiped is the one that was copied.
    for (size_t i = 0; i < args.size(); i++) {
        if (KeywordAnyCase(args[i], "PASS")) {
            if (i + 1 < args.size()) pass_value = args[i + 1];
            break;
        }
    }
    if (TakePair(args, "PASS", my_password, 20, false) && pass_value)
        std::memset(pass_value, '*', std::strlen(pass_value));
    // The environment counts only when the arguments gave no password or an empty one.
    if (!my_password[0])
        if (const char *env = std::getenv("XQNT_PASSWORD")) CopyCut(my_password, env, 20);
    for (size_t i = 0; i < args.size(); i++) {
        if (args[i][0] != '/') continue;
        if (args[i][1] == '?' || (i + 1 < args.size() && args[i + 1][0] == '?')) Usage();
    }
    switch (args.size()) {
    case 0:
        CopyCut(server, default_server, sizeof server - 1);
        port_num = kDefaultPort;
        return nullptr;
    case 1:
        // "-bob" gives "bob": a single argument is accepted only as an offline name.
        if (args[0][0] == '-') return args[0] + 1;
        Usage();
    case 2:
        CopyCut(server, args[0], sizeof server - 1);
        port_num = PortNumber(args[1]);
        if (port_num < 0) {
            ArgHis(12, "The port %.20s is not a number from 1 to 65535.", args[1]);
            Usage();
        }
        return nullptr;
    default: Usage();
    }
}

void OfflineLogin(const char *name) {
    HotKey();
    // The limit of 1000 plus the 9 characters of "Login as " stays within head_buf, so the name is
    // not cut by the buffer's end.
    std::snprintf(head_buf, sizeof head_buf, "Login as %.1000s", name);
    DoLoginAs();
    // Comes after DoLoginAs, which sets a prompt of its own from the name.
    ChangePrompt("OFF-LINE:", 2);
}

// Expects the "Login as " line in head_buf. Setting login to 5 also changes the line reader: it
// stops picking out telnet commands and showing incomplete lines, and begins to treat '#' lines as
// user messages.
void DoLoginAs() {
    login = 5;
    const char *p = head_buf + std::strlen("Login as ");
    // A line shorter than the prefix gives an empty name instead of reading beyond its ending
    // zero.
    if (std::strlen(head_buf) < std::strlen("Login as ")) p = "";
    while (*p == ' ') p++;
    int n = 0;
    while (p[n] && p[n] != ' ' && p[n] != '\t') n++;
    // The name ends at the first blank or tab and is cut to 16 bytes: "Login as bob (x)" gives
    // "bob". It replaces whatever name was given on the command line.
    n = WholeCharacters(p, n, 16);
    std::memcpy(my_name, p, (size_t)n);
    my_name[n] = 0;

    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    plat::DateTime t = plat::Now();
    // A weekday or month out of range falls back to the first entry, so the tables are never read
    // outside their bounds. Months count from 1, so 3 becomes index 2, "Mar".
    int wd = t.weekday >= 0 && t.weekday < 7 ? t.weekday : 0;
    int mo = t.month >= 1 && t.month <= 12 ? t.month - 1 : 0;
    ArgHis(2, "Date and time ==> %s %s %2d %02d:%02d.%02d %d", days[wd], months[mo], t.day, t.hour,
           t.minute, t.second, t.year);
    ArgHis(2, "Conventional memory left: %luK bytes", (unsigned long)(plat::FreeMemory() / 1024));
    InitialCommandButton();
    std::strcpy(prompt_mark, "XQNT% ");
    ArgHis(2, "Version %s", version);
    std::snprintf(prompt_mark, sizeof prompt_mark, "%s: ", my_name);
    ShowInputLine(0);
    FreeDiskSpace();
}

void Version() {
    uint8_t glyph[72];
    for (int i = 0; version[i]; i++) {
        // Each character takes 16 bytes in font8x16, so '5' (code 53) starts at byte 848. The cast
        // keeps the index from going negative.
        Font8_16to24(8, font8x16 + 16 * (unsigned char)version[i], glyph);
        // The characters stand 16 apart, at x = 300, 316 and 332.
        DrawX8(glyph, 300 + 16 * i, 350, 3, 23, 2, 0);
    }
}

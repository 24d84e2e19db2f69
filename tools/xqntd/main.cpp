// xqntd: a small XQNT server for local play and for the client's end-to-end tests.
#include "server.h"
#include "users.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

const char kUsage[] =
    "Usage: xqntd [--port N] [--bind ADDRESS] [--users FILE] [--idle-exit SECONDS] [LIMITS]\n"
    "       xqntd [--users FILE] --add-user NAME\n"
    "       xqntd [--users FILE] --remove-user NAME\n"
    "\n"
    "Serves the XQNT text protocol on TCP.\n"
    "  --port N          port to listen on (default 5555; 0: any free port)\n"
    "  --bind ADDRESS    numeric address to listen on (default 127.0.0.1, loopback only;\n"
    "                    0.0.0.0 or :: for every interface)\n"
    "  --users FILE      the registered users and their salted password hashes\n"
    "                    (default xqntd.users in the current directory)\n"
    "  --idle-exit SECONDS  stop once no connection has been open for SECONDS, counted from\n"
    "                    the start or from the end of the last connection\n"
    "  --add-user NAME   register NAME, or give NAME a new password, and exit; the password\n"
    "                    is read from the environment variable XQNTD_PASSWORD when it is set,\n"
    "                    otherwise from standard input (asked twice, unseen, on a terminal)\n"
    "  --remove-user NAME  remove NAME from the users file and exit\n"
    "LIMITS:\n"
    "  --max-connections N  connections served at once (default 1000); more are turned away\n"
    "  --max-per-address N  connections from one address at once (default 16)\n"
    "  --login-timeout SECONDS  time a connection has to log in (default 60)\n"
    "  --guess-delay SECONDS  after 3 wrong passwords in a row for a name or from an address,\n"
    "                    the next one is checked SECONDS after the last (default 1), the wait\n"
    "                    doubling with each further one up to 60 times SECONDS\n"
    "  --message-wait SECONDS  a user whose messages (tells, offers) another user has not\n"
    "                    read yet (64 KiB from one sender, 256 KiB from all) waits up to\n"
    "                    SECONDS (default 10), then the message is refused (a shout passes\n"
    "                    such a user by); nobody is dropped for what others sent, only for\n"
    "                    1 MiB of his own output unread\n"
    "  --max-games N     the highest game number, 127 to 999 (default 127, the highest the\n"
    "                    client follows; numbers above 127 are given only when 1 to 127 are\n"
    "                    all in play)\n"
    "The server announces \"xqntd: listening on ADDRESS:PORT\" on standard output and logs to\n"
    "standard error. SIGTERM, SIGINT or SIGHUP stops it.\n";

int UsageError(const std::string &what) {
    std::fprintf(stderr, "xqntd: %s\n%s", what.c_str(), kUsage);
    return 2;
}

// One line from standard input, without its line end; on a terminal it is not echoed.
bool ReadSecretLine(const char *question, std::string &line) {
    bool tty = isatty(0);
    termios saved{};
    if (tty) {
        std::fprintf(stderr, "%s", question);
        std::fflush(stderr);
        tcgetattr(0, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(0, TCSAFLUSH, &quiet);
    }
    bool ok = bool(std::getline(std::cin, line));
    if (tty) {
        tcsetattr(0, TCSAFLUSH, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return ok;
}

bool ReadPassword(std::string &password) {
    if (const char *env = std::getenv("XQNTD_PASSWORD")) {
        password = env;
        return true;
    }
    if (!ReadSecretLine("Password: ", password)) return false;
    if (isatty(0)) {
        std::string again;
        if (!ReadSecretLine("The password again: ", again) || again != password) {
            std::fprintf(stderr, "xqntd: the two passwords differ\n");
            return false;
        }
    }
    return true;
}

int AddUser(const std::string &path, const std::string &name) {
    if (!ValidName(name)) {
        std::fprintf(stderr,
                     "xqntd: invalid name %s: 2 to 15 letters and digits, beginning "
                     "with a letter\n",
                     name.c_str());
        return 1;
    }
    std::string password, hash, error;
    if (!ReadPassword(password)) {
        std::fprintf(stderr, "xqntd: no password given\n");
        return 1;
    }
    if (password.empty()) {
        std::fprintf(stderr, "xqntd: the password is empty\n");
        return 1;
    }
    bool hashed = HashPassword(password, hash);
    explicit_bzero(password.data(), password.size());
    if (!hashed) {
        std::fprintf(stderr, "xqntd: the password cannot be hashed\n");
        return 1;
    }
    if (!StoreUser(path, name, hash, error)) {
        std::fprintf(stderr, "xqntd: %s\n", error.c_str());
        return 1;
    }
    std::printf("xqntd: %s registered in %s\n", name.c_str(), path.c_str());
    return 0;
}

// A whole decimal number from low to high.
bool ReadWhole(const std::string &v, long low, long high, int &value) {
    char *end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || n < low || n > high) return false;
    value = int(n);
    return true;
}

// A time in seconds above 0 and at most a million.
bool ReadSeconds(const std::string &v, double &seconds) {
    char *end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    if (v.empty() || *end || !(d > 0) || d > 1e6) return false;
    seconds = d;
    return true;
}

} // namespace

int main(int argc, char **argv) {
    ServerOptions options;
    std::string add_user, remove_user;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf("%s", kUsage);
            return 0;
        }
        bool known = a == "--port" || a == "--bind" || a == "--users" || a == "--add-user" ||
                     a == "--remove-user" || a == "--idle-exit" || a == "--max-connections" ||
                     a == "--max-per-address" || a == "--login-timeout" || a == "--guess-delay" ||
                     a == "--message-wait" || a == "--max-games";
        if (!known) return UsageError("unknown argument " + a);
        if (i + 1 >= argc) return UsageError(a + " needs a value");
        std::string v = argv[++i];
        if (a == "--port") {
            if (!ReadWhole(v, 0, 65535, options.port)) return UsageError("invalid port " + v);
        } else if (a == "--max-connections") {
            if (!ReadWhole(v, 1, 100000, options.max_connections))
                return UsageError("invalid number of connections " + v);
        } else if (a == "--max-per-address") {
            if (!ReadWhole(v, 1, 100000, options.max_per_address))
                return UsageError("invalid number of connections " + v);
        } else if (a == "--max-games") {
            if (!ReadWhole(v, 127, 999, options.max_games))
                return UsageError("invalid highest game number " + v);
        } else if (a == "--idle-exit") {
            if (!ReadSeconds(v, options.idle_exit)) return UsageError("invalid idle time " + v);
        } else if (a == "--login-timeout") {
            if (!ReadSeconds(v, options.login_timeout))
                return UsageError("invalid login time-out " + v);
        } else if (a == "--guess-delay") {
            if (!ReadSeconds(v, options.guess_delay)) return UsageError("invalid delay " + v);
        } else if (a == "--message-wait") {
            if (!ReadSeconds(v, options.message_wait))
                return UsageError("invalid waiting time " + v);
        } else if (a == "--bind") {
            options.bind_address = v;
        } else if (a == "--users") {
            options.users_path = v;
        } else if (a == "--add-user") {
            add_user = v;
        } else {
            remove_user = v;
        }
    }
    if (!add_user.empty() && !remove_user.empty())
        return UsageError("--add-user and --remove-user exclude each other");
    if (!add_user.empty()) return AddUser(options.users_path, add_user);
    if (!remove_user.empty()) {
        std::string error;
        if (!RemoveUser(options.users_path, remove_user, error)) {
            std::fprintf(stderr, "xqntd: %s\n", error.c_str());
            return 1;
        }
        std::printf("xqntd: %s removed from %s\n", remove_user.c_str(), options.users_path.c_str());
        return 0;
    }
    return RunServer(options);
}

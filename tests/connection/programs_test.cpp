// The two programs end to end: headless, driven by an event script, against a scripted server
// peer on a loopback socket and against the local server xqntd.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/child_process.h"
#include "support_connection.h"

namespace {

// Runs the built client programs end to end as separate processes, fed with scripted keys and
// clicks, while the test plays the server through a Peer or starts xqntd. Programs repeats its
// cases for xqclient and xqclientw, KitSettings checks the settings of one kit, and LocalServer
// runs xqclient against xqntd. A typical case listens, starts the client on the peer's port,
// accepts, exchanges text in step with the script, waits for the exit and then checks the output,
// often 24 history lines followed by a final message.
const std::string kTelnetAnswer = "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFC\x18";

bool Contains(const std::string &s, const std::string &part) {
    return s.find(part) != std::string::npos;
}

// The parameter is the name of the program to run. A case has its own working directory, removed
// afterwards, so settings files written by one case do not reach the next.
class Programs : public ::testing::TestWithParam<const char *> {
  protected:
    void SetUp() override { dir = MakeWorkDir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string program() const { return GetParam(); }
    // The two kits word their messages differently and read different settings files; the cases
    // choose between them with this.
    bool ncsa() const { return program() == "xqclient"; }
    // Starts the program in the working directory with the script and the arguments.
    void Start(ClientRun &run, const std::string &script, std::vector<std::string> args,
               const std::map<std::string, std::string> &env = {}) {
        WriteScript(dir, script);
        std::map<std::string, std::string> e = env;
        // Set after the copy of env, so the script's path wins over an entry of the same name.
        e["XQ_EVENTS"] = dir + "/events.txt";
        // The child takes over the current directory, where the cases put its settings files. The
        // directory belongs to the whole test process, so it is put back as soon as the child has
        // been started.
        auto saved = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        run.Start(program(), args, e);
        std::filesystem::current_path(saved);
    }
    std::string dir;
};

// The whole dialogue: login with a name and a password from the command line, the telnet
// answer, a typed command, a control character, then the server closes the connection.
TEST_P(Programs, LoginCommandsAndTheServerClosing) {
    Peer peer;
    ASSERT_TRUE(peer.Listen());
    ClientRun run;
    // Each waitfor holds the next keys back until the server's text has come, so typing cannot
    // overtake the login. The long wait at the end keeps the script from running out before the
    // server closes, which would end the program with "End of script." instead of the empty
    // message.
    Start(run,
          "waitfor Welcome, alice\n"
          "type who\nenter\n"
          "waitfor 2 users\n"
          "key 0x1E01\n"
          "wait 1000\n",
          {"NAME", "alice", "PASS", "s3cret", "127.0.0.1", std::to_string(peer.port())});
    ASSERT_TRUE(peer.Accept());
    // IAC DO TERMINAL-TYPE stands in the middle of the text. The nine bytes of kTelnetAnswer are
    // IAC DO ECHO, IAC DO SUPPRESS-GO-AHEAD and IAC WONT TERMINAL-TYPE, and they must arrive
    // before the name.
    peer.Send("XQNT test server\r\n\r\nWelcome.\xFF\xFD\x18\r\nLogin: ");
    EXPECT_EQ(peer.ReadUntil("alice\n"), kTelnetAnswer + "alice\n");
    peer.Send("\xFF\xFB\x01Password: ");
    EXPECT_EQ(peer.ReadUntil("\n"), "s3cret\n");
    // IAC WONT ECHO ends the server's echoing after the password, so the command typed next is
    // shown as plain text.
    peer.Send("\xFF\xFC\x01\r\nLogin as alice\r\nWelcome, alice.\r\nXQNT% ");
    EXPECT_EQ(peer.ReadUntil("\n"), "who\n");
    peer.Send("2 users: alice bob\r\nXQNT% ");
    EXPECT_EQ(peer.ReadUntil("\n"), "\x01\n");
    peer.Send("Goodbye.\r\n");
    peer.Close();
    EXPECT_EQ(run.Wait(), 0) << run.err();
    std::string out = run.out();
    std::vector<std::string> lines = OutputLines(out);
    ASSERT_EQ(lines.size(), 25u) << out;
    EXPECT_EQ(lines[24], ""); // the final message is empty
    EXPECT_EQ(lines[23], "Goodbye.");
    // The prompt that followed "2 users" stays a line of its own: Ctrl-A was sent but leaves
    // nothing in the history.
    EXPECT_EQ(lines[22], "XQNT% ");
    EXPECT_EQ(lines[21], "2 users: alice bob");
    EXPECT_EQ(lines[20], "XQNT% who");
    EXPECT_TRUE(Contains(out, "Login: alice\n"));
    EXPECT_TRUE(Contains(out, "Welcome.\n"));
    EXPECT_FALSE(Contains(out, "s3cret"));
    // Telnet commands are taken out of the text before it is shown.
    EXPECT_FALSE(Contains(out, "\xFF"));
    // Nothing the client writes keeps the password.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
        // The event script lies in this directory as well, but it does not hold the password,
        // which came as an argument.
        if (entry.is_regular_file()) {
            EXPECT_FALSE(Contains(ReadFile(entry.path()), "s3cret")) << entry.path();
        }
    }
}

TEST_P(Programs, PasswordFromTheEnvironment) {
    Peer peer;
    ASSERT_TRUE(peer.Listen());
    ClientRun run;
    Start(run, "wait 1000\n", {"NAME", "bob", "127.0.0.1", std::to_string(peer.port())},
          {{"XQNT_PASSWORD", "envpass"}});
    ASSERT_TRUE(peer.Accept());
    // No IAC WILL ECHO comes before "Password: " here, so the prompt's text alone has to bring the
    // password out.
    peer.Send("Login: ");
    EXPECT_EQ(peer.ReadUntil("\n"), "bob\n");
    peer.Send("Password: ");
    EXPECT_EQ(peer.ReadUntil("\n"), "envpass\n");
    peer.Close();
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_FALSE(Contains(run.out(), "envpass"));
}

TEST_P(Programs, CtrlCEndsTheProgram) {
    Peer peer;
    ASSERT_TRUE(peer.Listen());
    ClientRun run;
    Start(run, "waitfor XQNT%\ntype half\nkey 0x2E03\nwait 1000\n",
          {"NAME", "carol", "127.0.0.1", std::to_string(peer.port())});
    ASSERT_TRUE(peer.Accept());
    // The peer leaves out the name dialogue; "Login as carol" and the prompt are enough to let the
    // script go on.
    peer.Send("Login as carol\r\nXQNT% ");
    EXPECT_EQ(run.Wait(), 0);
    std::vector<std::string> lines = OutputLines(run.out());
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[24], "User break program.");
    // "half" was typed but not entered, so it shows up neither in the history nor, below, in what
    // the peer receives.
    EXPECT_EQ(lines[23], "XQNT% ");
    EXPECT_EQ(peer.ReadToEnd(), ""); // closed, and nothing was sent for Ctrl-C
}

TEST_P(Programs, QuitButton) {
    Peer peer;
    ASSERT_TRUE(peer.Listen());
    ClientRun run;
    Start(run, "waitfor XQNT%\nclick 20 450 1\nwait 1000\n",
          {"NAME", "dave", "127.0.0.1", std::to_string(peer.port())});
    ASSERT_TRUE(peer.Accept());
    peer.Send("Login as dave\r\nXQNT% ");
    EXPECT_EQ(peer.ReadUntil("\n"), "quit\n");
    // A left click sends "quit" and leaves the connection open, so the server's answer still
    // arrives and becomes the newest history line, below the command.
    peer.Send("Bye.\r\n");
    peer.Close();
    EXPECT_EQ(run.Wait(), 0);
    std::vector<std::string> lines = OutputLines(run.out());
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[23], "Bye.");
    EXPECT_EQ(lines[22], "XQNT% quit");
    EXPECT_EQ(lines[24], "");
}

TEST_P(Programs, QuitButtonRightClickClosesAtOnce) {
    Peer peer;
    ASSERT_TRUE(peer.Listen());
    ClientRun run;
    Start(run, "waitfor XQNT%\nclick 20 450 2\nwait 1000\n",
          {"NAME", "erin", "127.0.0.1", std::to_string(peer.port())});
    ASSERT_TRUE(peer.Accept());
    peer.Send("Login as erin\r\nXQNT% ");
    // The peer does not close its end before this, so the exit comes from the client itself,
    // unlike in QuitButton.
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_EQ(peer.ReadToEnd(), "quit\n");
    EXPECT_EQ(OutputLines(run.out()).back(), "");
}

TEST_P(Programs, ConnectionClosedInTheMiddleOfALine) {
    Peer peer;
    ASSERT_TRUE(peer.Listen());
    ClientRun run;
    Start(run, "wait 1000\n", {"NAME", "fay", "127.0.0.1", std::to_string(peer.port())});
    ASSERT_TRUE(peer.Accept());
    // Prompt and text come in one piece without a line end. The text after the prompt is still
    // expected as a line of its own, so the prompt is split off from it.
    peer.Send("Login as fay\r\nXQNT% Server shutting do");
    peer.Close();
    EXPECT_EQ(run.Wait(), 0);
    std::vector<std::string> lines = OutputLines(run.out());
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[23], "Server shutting do"); // the rest of the line is shown at the end
}

TEST_P(Programs, ConnectionRefused) {
    Peer peer;
    ASSERT_TRUE(peer.Listen());
    // Listening first yields a free port number. Once the peer has stopped, a connection to that
    // port is refused at once rather than left to time out.
    int port = peer.port();
    peer.StopListening(); // nothing listens at the port any more
    ClientRun run;
    Start(run, "wait 1000\n", {"127.0.0.1", std::to_string(port)});
    EXPECT_EQ(run.Wait(), 0);
    std::vector<std::string> lines = OutputLines(run.out());
    ASSERT_GE(lines.size(), 3u);
    if (ncsa()) {
        EXPECT_EQ(lines[lines.size() - 3], "Connecting to 127.0.0.1");
        // 111 is Linux's ECONNREFUSED; this kit returns it with a minus sign.
        EXPECT_EQ(lines[lines.size() - 2], "Disconnected. 'connect_sock' returned -111.");
        EXPECT_EQ(lines.back(), "");
    } else {
        // "ERROR: %s\n" brings its own line end.
        EXPECT_EQ(lines[lines.size() - 4], "Connected to 127.0.0.1");
        EXPECT_EQ(lines[lines.size() - 2], "ERROR: Connection refused");
        EXPECT_EQ(lines.back(), "");
    }
}

TEST_P(Programs, UnknownHost) {
    ClientRun run;
    // The top-level domain .invalid is reserved and has no hosts, so the lookup fails on every
    // machine without a server being needed.
    Start(run, "wait 1000\n", {"nosuchhost.invalid", "5555"});
    EXPECT_EQ(run.Wait(), 0);
    std::vector<std::string> lines = OutputLines(run.out());
    // A message that brings its own line end leaves an empty last line and is therefore looked for
    // one line higher; one without a line end is the last line itself.
    if (ncsa()) {
        EXPECT_EQ(lines[lines.size() - 2],
                  "Couldn't lookup host [nosuchhost.invalid]: try run it again.");
        EXPECT_EQ(lines.back(), "");
    } else {
        EXPECT_EQ(lines.back(), "Could not resolve host 'nosuchhost.invalid'");
    }
}

TEST_P(Programs, ConnectsOverIpv6) {
    Peer peer;
    // With true the peer listens on the IPv6 loopback address. A machine without one skips the
    // case instead of failing it.
    if (!peer.Listen(true)) GTEST_SKIP() << "no IPv6 loopback here";
    ClientRun run;
    Start(run, "wait 1000\n", {"NAME", "gus", "::1", std::to_string(peer.port())});
    ASSERT_TRUE(peer.Accept());
    peer.Send("Login: ");
    EXPECT_EQ(peer.ReadUntil("\n"), "gus\n");
    peer.Close();
    EXPECT_EQ(run.Wait(), 0);
    std::string out = run.out();
    EXPECT_TRUE(Contains(out, ncsa() ? "Connecting to ::1\n" : "Connected to ::1\n")) << out;
    // The NCSA kit writes more after the address, so the comparison stops at the comma; the other
    // kit ends the line there.
    EXPECT_TRUE(Contains(out, ncsa() ? "From ::1, " : "From ::1\n")) << out;
}

TEST_P(Programs, DefaultServerFromTheSettings) {
    // No server on the command line: the settings file names it (the port stays 5555, so the
    // setting is seen in the message rather than in a connection).
    WriteFile(dir + "/config.tel", "server = nosuch-default.invalid\n");
    // Both files are written because each program reads its own: xqclient config.tel, xqclientw
    // NETWORK.CFG.
    WriteFile(dir + "/NETWORK.CFG", "server = nosuch-default.invalid\n");
    ClientRun run;
    Start(run, "wait 1000\n", {});
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_TRUE(Contains(run.out(), "nosuch-default.invalid")) << run.out();
}

TEST_P(Programs, HelpAndVersion) {
    ClientRun run;
    Start(run, "", {"--help"});
    EXPECT_EQ(run.Wait(), 0);
    std::string out = run.out();
    // rfind with position 0 can match only at the very start, so this checks that the output
    // begins with the usage text and leaves the rest open.
    EXPECT_EQ(out.rfind("Arguments needed.\nUsage: *.exe NAME login_name PASS my_password "
                        "ip_address port_num\n",
                        0),
              0u)
        << out;
    EXPECT_TRUE(Contains(out, "XQNT_PASSWORD"));
    for (const char *help : {"-h", "-?"}) {
        // The same run object is started again after its Wait; the short forms must print exactly
        // what --help printed.
        Start(run, "", {help});
        EXPECT_EQ(run.Wait(), 0);
        EXPECT_EQ(run.out(), out) << help;
    }
    Start(run, "", {"--version"});
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_TRUE(Contains(run.out(), "version 5.2")) << run.out();
}

// Without a display and without the headless setting the program says so and ends at once.
TEST_P(Programs, NoDisplay) {
    ClientRun run;
    Start(run, "", {"-guest"},
          {{"XQ_VIDEO", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    // Here the status is 1 and the text goes to stderr, while a refused connection or an unknown
    // host ends with 0 and a message on stdout.
    EXPECT_EQ(run.Wait(10), 1);
    EXPECT_EQ(run.out(), "");
    std::vector<std::string> lines = OutputLines(run.err());
    ASSERT_EQ(lines.size(), 1u) << run.err();
    EXPECT_TRUE(Contains(lines[0], "no display")) << lines[0];
    EXPECT_TRUE(Contains(lines[0], "XQ_VIDEO=headless")) << lines[0];
}

TEST_P(Programs, UsageEndsTheProgram) {
    WriteFile(dir + "/config.tel", "example_server2 = 10.1.2.3\n");
    WriteFile(dir + "/NETWORK.CFG", "example_server2 = 10.1.2.3\n");
    ClientRun run;
    // Three arguments that name neither a login nor a server with its port bring up the usage
    // text. Its last line takes the address from example_server2 in the settings file.
    Start(run, "wait 1000\n", {"one", "two", "three"});
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_EQ(OutputLines(run.out()).back(), "US1 server: *.exe 10.1.2.3 5555");
}

TEST_P(Programs, OfflineRun) {
    ClientRun run;
    // The click names no button and acts as a left click. Offline there is no server to answer, so
    // quit ends the program by itself; both commands still appear in the history.
    Start(run, "type who\nenter\nclick 20 450\nwait 1000\n", {"-guest"});
    EXPECT_EQ(run.Wait(), 0);
    std::vector<std::string> lines = OutputLines(run.out());
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[23], "XQNT% quit");
    EXPECT_EQ(lines[22], "XQNT% who");
    EXPECT_EQ(lines[24], "");
}

// The program run with a terminal (a pseudo-terminal) as its standard output: what it wrote
// there (line ends as the terminal gives them, "\r\n").
std::string RunOnTerminal(const std::string &dir, const std::string &program,
                          const std::vector<std::string> &args) {
    int master = -1, slave = -1;
    // The returned text holds nothing a caller looks for, so its checks fail and print the reason.
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "(no terminal)";
    std::string path = std::string(XQ_BUILD_DIR) + "/" + program;
    pid_t pid = fork();
    if (pid == 0) {
        close(master);
        if (chdir(dir.c_str()) != 0) _exit(127);
        // Only stdout goes to the terminal. stderr is sent to a file, so that error text does not
        // mix with the output under test.
        dup2(slave, 1);
        int err = open("client.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        setenv("XQ_EVENTS", (dir + "/events.txt").c_str(), 1);
        std::vector<char *> argv{const_cast<char *>(path.c_str())};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        // execv needs a null pointer after the last argument. It does not change the strings,
        // which is why the casts above are allowed.
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only if execv fails. _exit leaves without running the exit handlers and flushing
        // the stdio buffers that the child copied from the test process.
        _exit(127);
    }
    // The parent must give up its own copy of the far end. While it is open, the end of the
    // program does not end the reads, and the loop would stop only at the time-out of poll.
    close(slave);
    std::string out;
    char buf[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        // 30000 milliseconds without output end the loop, so a program that hangs cannot hold the
        // test.
        if (poll(&p, 1, 30000) <= 0) break;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break; // the terminal's far end closed: the program has ended
        out.append(buf, (size_t)n);
    }
    close(master);
    // Needed when poll timed out and the program still runs. If it has already ended, the signal
    // does nothing: the process number stays taken until waitpid collects it.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return out;
}

// Control bytes of a server (a new terminal title, a cleared screen, a write to the clipboard)
// never reach the terminal with the final text; the arrow of the hot keys shows as an arrow.
TEST_P(Programs, ServerEscapesNeverReachTheTerminal) {
    // The literal is split before "clip" because a hexadecimal escape takes in every hex digit
    // that follows: \x07 directly before the c would be read as \x07c.
    const std::string hostile = "Login: \r\ntitle\x1B]0;owned\x07\r\n\x1B[2J\x1B]52;c;aGk=\x07"
                                "clip\x1B[0m\r\n";
    for (bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "terminal" : "file");
        Peer peer;
        ASSERT_TRUE(peer.Listen());
        ClientRun run;
        std::string out;
        // The server needs its own thread, as RunOnTerminal returns only after the program has
        // ended and the peer must accept before that.
        std::thread server([&] {
            if (!peer.Accept()) return;
            peer.Send(hostile);
            peer.Close();
        });
        const std::vector<std::string> args = {"127.0.0.1", std::to_string(peer.port())};
        if (terminal) {
            WriteScript(dir, "wait 1000\n");
            out = RunOnTerminal(dir, program(), args);
        } else {
            Start(run, "wait 1000\n", args);
            EXPECT_EQ(run.Wait(), 0);
            out = run.out();
        }
        // Joined before peer goes out of scope, since the thread uses it by reference.
        server.join();
        EXPECT_TRUE(Contains(out, "clip")) << out;
        // E2 86 91 is the UTF-8 form of the upward arrow. Output to a file gets the plain "^" in
        // its place.
        std::string arrow = terminal ? "[ \xE2\x86\x91 ] : Get previous input string."
                                     : "[ ^ ] : Get previous input string.";
        EXPECT_TRUE(Contains(out, arrow)) << out;
        // On a terminal the program hides and shows the text cursor itself; nothing else.
        for (const std::string caret : {"\x1B[?25l", "\x1B[?25h"})
            for (size_t at; (at = out.find(caret)) != std::string::npos;)
                out.erase(at, caret.size());
        // Read as unsigned char, so the arrow's bytes count as above 0x20 and not as negative. A
        // carriage return is accepted only from the terminal, which turns each line end into
        // "\r\n".
        for (unsigned char c : out)
            EXPECT_TRUE(c >= 0x20 || c == '\n' || (terminal && c == '\r')) << int(c) << out;
    }
}

// A server that sends bell after bell never holds the client: each read beeps once at most,
// and a beep does not wait for its tone to end.
TEST_P(Programs, BellsNeverHoldTheClient) {
    Peer peer;
    ASSERT_TRUE(peer.Listen());
    ClientRun run;
    Start(run, "waitfor done\n", {"127.0.0.1", std::to_string(peer.port())});
    ASSERT_TRUE(peer.Accept());
    for (int i = 0; i < 300; i++) {
        // 300 lines with 50 bells each are 15000 bells within little more than half a second; a
        // client that played each tone to its end would fall far behind.
        peer.Send(std::string(50, '\x07') + "bell " + std::to_string(i) + "\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    peer.Send("done\r\n");
    EXPECT_EQ(run.Wait(), 0) << run.err();
    std::vector<std::string> lines = OutputLines(run.out());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "done");
    // The script runs out as soon as "done" is shown, and that ends the program with this message
    // while the connection is still open.
    EXPECT_EQ(lines.back(), "End of script.");
}

// A server that stops reading: the client goes on reading, showing and taking keys while its
// bytes wait, and once the server has taken nothing for the kit's time-out the connection
// ends with a message that says so.
TEST_P(Programs, ServerThatStopsReading) {
    Peer peer;
    ASSERT_TRUE(peer.Listen(false, 4096));
    ClientRun run;
    Start(run, "waitfor still here\ntype abc\nenter\nwait 1000\n",
          {"127.0.0.1", std::to_string(peer.port())});
    ASSERT_TRUE(peer.Accept());
    // Every IAC DO before the login is answered with nine bytes: far more than the server's
    // buffer and the client's socket (a few MB) hold.
    std::string flood;
    // 600000 requests of three bytes are 1.8 MB to the client; at nine bytes each the answers come
    // to 5.4 MB, which the peer does not read.
    for (int i = 0; i < 600000; i++) flood += "\xFF\xFD\x01";
    peer.Send(flood);
    peer.Send("still here\r\n");
    EXPECT_EQ(run.Wait(60), 0) << run.err();
    std::string out = run.out();
    const std::string why =
        "Connection timed out: the server took nothing of what was sent for 10 seconds";
    // The typed line directly follows the server's text, so keys were taken and shown while the
    // answers were still waiting.
    EXPECT_TRUE(Contains(out, "still here\nabc\n")) << out;
    std::string line = ncsa() ? "\n" : "\nERROR: ";
    line.append(why).append("\n");
    EXPECT_TRUE(Contains(out, line)) << out;
}

// The idle timer restarts with every read; once nothing has come for idle_timeout seconds
// (config.tel, NETWORK.CFG) the connection ends, and says so.
TEST_P(Programs, IdleTimeOutRestartsWithEveryRead) {
    WriteFile(dir + (ncsa() ? "/config.tel" : "/NETWORK.CFG"), "idle_timeout = 2\n");
    Peer peer;
    ASSERT_TRUE(peer.Listen());
    ClientRun run;
    Start(run, "wait 2000\n", {"127.0.0.1", std::to_string(peer.port())});
    ASSERT_TRUE(peer.Accept());
    // Eight ticks 500 ms apart take about 4 seconds, twice the time-out. A timer that ran from the
    // start of the connection would end it near the fourth tick, so "tick 8" in the output shows
    // the restart.
    for (int i = 1; i <= 8; i++) {
        peer.Send("tick " + std::to_string(i) + "\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(run.Wait(60), 0);
    std::string out = run.out();
    // The 3000 is a fixed part of the message and does not follow the setting: NcsaIdleTimeOut
    // expects the same number with a time-out of 1.
    EXPECT_TRUE(Contains(out, ncsa() ? "tick 8\nConnection timed out in 3000 clicks\n"
                                     : "tick 8\nERROR: Connection timed out\n"))
        << out;
}

// Each case runs once per program, and the lambda puts the program's name into the test's name.
// GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(BothKits, Programs, ::testing::Values("xqclient", "xqclientw"),
                         [](const auto &info) { return std::string(info.param); });

// Settings and messages of one kit.
class KitSettings : public Programs {
  protected:
    // Starts the program in the working directory with a script that only waits.
    void StartWaiting(ClientRun &run, const char *program, const std::vector<std::string> &args) {
        // These cases are TEST_F and have no parameter, so program(), ncsa() and Start of the base
        // class, which rest on GetParam, must not be called. That is why the program's name is
        // passed in.
        WriteScript(dir, "wait 1000\n");
        auto saved = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        run.Start(program, args, {{"XQ_EVENTS", dir + "/events.txt"}});
        std::filesystem::current_path(saved);
    }
};

TEST_F(KitSettings, NcsaNeedsItsConfigurationFile) {
    std::filesystem::remove(dir + "/config.tel");
    ClientRun run;
    StartWaiting(run, "xqclient", {"127.0.0.1", "1"});
    EXPECT_EQ(run.Wait(), 0);
    // The file is missed before a connection is tried, so the case needs no peer.
    EXPECT_EQ(OutputLines(run.out()).back(), "Can not find CONFIG.TEL");
}

TEST_F(KitSettings, NcsaWrongSettingIsAnInitialisationError) {
    // The file is there but the value is not a number. This gives a different message from the one
    // for a missing file.
    WriteFile(dir + "/config.tel", "connect_timeout = soon\n");
    ClientRun run;
    StartWaiting(run, "xqclient", {"127.0.0.1", "1"});
    EXPECT_EQ(run.Wait(), 0);
    std::vector<std::string> lines = OutputLines(run.out());
    EXPECT_EQ(lines[lines.size() - 2],
              "Error initializing network(maybe file CONFIG.TEL not found)");
}

TEST_F(KitSettings, NcsaIdleTimeOut) {
    WriteFile(dir + "/config.tel", "idle_timeout = 1\n");
    Peer peer;
    ASSERT_TRUE(peer.Listen());
    ClientRun run;
    StartWaiting(run, "xqclient", {"127.0.0.1", std::to_string(peer.port())});
    ASSERT_TRUE(peer.Accept());
    // After this the peer stays silent and keeps the connection open, so only the client's own
    // idle timer can end the run.
    peer.Send("hello\r\n");
    EXPECT_EQ(run.Wait(), 0);
    std::vector<std::string> lines = OutputLines(run.out());
    EXPECT_EQ(lines[lines.size() - 2], "Connection timed out in 3000 clicks");
    EXPECT_EQ(lines[lines.size() - 3], "hello");
}

TEST_F(KitSettings, WattcpRefusesTheOwnAddressOne) {
    for (const char *value : {"0.0.0.1", "1", "not-an-address"}) {
        SCOPED_TRACE(value);
        WriteFile(dir + "/NETWORK.CFG", std::string("my_ip = ") + value + "\n");
        ClientRun run;
        StartWaiting(run, "xqclientw", {"127.0.0.1", "1"});
        EXPECT_EQ(run.Wait(), 0);
        EXPECT_EQ(OutputLines(run.out()).back(),
                  "Your PC's IP address is wrong. Please edit the file NETWORK.CFG now.");
    }
}

// "From %s" shows the configured own address, or with my_ip = auto the connection's.
TEST_F(KitSettings, WattcpShowsTheOwnAddress) {
    const struct {
        const char *setting, *shown;
    } cases[] = {{"my_ip = 10.9.8.7\n", "From 10.9.8.7\n"},
                 {"my_ip = auto\n", "From 127.0.0.1\n"},
                 {"", "From 127.0.0.1\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        WriteFile(dir + "/NETWORK.CFG", c.setting);
        Peer peer;
        ASSERT_TRUE(peer.Listen());
        ClientRun run;
        StartWaiting(run, "xqclientw", {"127.0.0.1", std::to_string(peer.port())});
        ASSERT_TRUE(peer.Accept());
        peer.Close();
        EXPECT_EQ(run.Wait(), 0);
        EXPECT_TRUE(Contains(run.out(), c.shown)) << run.out();
    }
}

// Against the local server: a guest and a registered user log in, type, and quit.
class LocalServer : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = MakeWorkDir();
        users = dir + "/xqntd.users";
    }
    void TearDown() override {
        // -1 means that no server was started. The check matters, because kill with -1 signals
        // every process the user may signal.
        if (server_pid > 0) {
            kill(server_pid, SIGTERM);
            // Waits for the server to be gone before its directory, with the log and the user
            // file, is removed.
            waitpid(server_pid, nullptr, 0);
        }
        std::filesystem::remove_all(dir);
    }
    // Starts xqntd on a free port; its port.
    int StartServer() {
        std::string log = dir + "/xqntd.log";
        server_pid = fork();
        if (server_pid == 0) {
            // The redirections are made before execl and stay in force in the server, so its
            // output lands in the files.
            std::freopen(log.c_str(), "w", stdout);
            std::freopen((dir + "/xqntd.err").c_str(), "w", stderr);
            std::string path = std::string(XQ_BUILD_DIR) + "/xqntd";
            execl(path.c_str(), path.c_str(), "--port", "0", "--users", users.c_str(), nullptr);
            _exit(127);
        }
        // 400 tries 25 ms apart give the server about 10 seconds to report its port; after that
        // the result is -1, which the callers reject.
        for (int i = 0; i < 400; i++) {
            std::string text = ReadFile(log);
            size_t at = text.find("listening on 127.0.0.1:");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos)
                return std::stoi(text.substr(at + 23));
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return -1;
    }
    // Blocks until the client has ended and returns its exit status, so the whole dialogue has to
    // be in the script. Unlike Programs::Start it runs xqclient in every case.
    int RunClient(ClientRun &run, const std::string &script, std::vector<std::string> args,
                  const std::map<std::string, std::string> &env = {}) {
        WriteScript(dir, script);
        std::map<std::string, std::string> e = env;
        e["XQ_EVENTS"] = dir + "/events.txt";
        auto saved = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        run.Start("xqclient", args, e);
        std::filesystem::current_path(saved);
        return run.Wait(60);
    }
    std::string dir, users;
    int server_pid = -1;
};

TEST_F(LocalServer, GuestLogsInTypesAndQuits) {
    if (!std::filesystem::exists(std::string(XQ_BUILD_DIR) + "/xqntd"))
        GTEST_SKIP() << "xqntd is not built";
    int port = StartServer();
    ASSERT_GT(port, 0);
    // The client starts in this directory and makes a command button of the line; the script's
    // click at 50 450 presses it.
    WriteFile(dir + "/XQNT.cmd", "who\n");
    ClientRun run;
    int status = RunClient(run,
                           "waitfor Welcome to XQNT, guest1\n"
                           "click 50 450 1\n"
                           "waitfor user logged in\n"
                           "type set prompt chess>\nenter\n"
                           "waitfor Set your\n"
                           "click 20 450 1\n"
                           "wait 1000\n",
                           {"NAME", "guest1", "127.0.0.1", std::to_string(port)});
    EXPECT_EQ(status, 0) << run.err();
    std::string out = run.out();
    EXPECT_TRUE(Contains(out, "Login: guest1\n")) << out;
    EXPECT_TRUE(Contains(out, "XQNT% who\n1 user logged in:\n")) << out;
    // The quit line still carries "XQNT% ", although "set prompt chess>" was sent before it.
    EXPECT_TRUE(Contains(out, "XQNT% quit\nGoodbye, guest1.\n")) << out;
}

TEST_F(LocalServer, RegisteredUserWithPassword) {
    if (!std::filesystem::exists(std::string(XQ_BUILD_DIR) + "/xqntd"))
        GTEST_SKIP() << "xqntd is not built";
    // Register the user.
    pid_t pid = fork();
    if (pid == 0) {
        setenv("XQNTD_PASSWORD", "hunter22", 1);
        std::freopen("/dev/null", "w", stdout);
        std::string path = std::string(XQ_BUILD_DIR) + "/xqntd";
        execl(path.c_str(), path.c_str(), "--users", users.c_str(), "--add-user", "hank", nullptr);
        _exit(127);
    }
    int st = 0;
    // The user must be in the file before the server starts, so the registering process is waited
    // for first.
    waitpid(pid, &st, 0);
    // WEXITSTATUS has a meaning only after a normal exit, hence WIFEXITED first. A failed execl
    // shows up here as 127.
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    int port = StartServer();
    ASSERT_GT(port, 0);
    ClientRun run;
    int status = RunClient(run, "waitfor Welcome to XQNT, hank\nclick 20 450 1\nwait 1000\n",
                           {"NAME", "hank", "127.0.0.1", std::to_string(port)},
                           {{"XQNT_PASSWORD", "hunter22"}});
    EXPECT_EQ(status, 0) << run.err();
    std::string out = run.out();
    EXPECT_TRUE(Contains(out, "Goodbye, hank.")) << out;
    EXPECT_FALSE(Contains(out, "hunter22"));
}

} // namespace

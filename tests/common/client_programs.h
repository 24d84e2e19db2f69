// Interface of the helpers that run the client programs headless in a working directory.
#pragma once

#include <map>
#include <string>
#include <vector>

// One run of xqclient or xqclientw, headless, in a working directory.
class ClientRun {
  public:
    ~ClientRun();
    // Starts build/<program> (or program itself when it is a path) with the arguments; extra
    // environment in env; its output goes to files of the working directory.
    void Start(const std::string &program, const std::vector<std::string> &args,
               const std::map<std::string, std::string> &env = {});
    // Waits for the end: the exit status, or -1 after the time-out (the child is then killed).
    int Wait(double seconds = 30);
    std::string out() const; // what the program printed on standard output
    std::string err() const;
    int pid() const { return pid_; }

  private:
    int pid_ = -1;
    std::string dir_;
};

// Writes the event script of a run into the working directory; returns its path.
std::string WriteScript(const std::string &dir, const std::string &script);
// The lines of the final text a program printed (the last 24 history lines, then the final
// message), without the line ends.
std::vector<std::string> OutputLines(const std::string &out);

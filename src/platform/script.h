// Interface of the event script that drives the headless backend (XQ_EVENTS): one command a
// line, taken one at each poll.
//
// A poll is one look at the keyboard: the KeyReady call that starts every GetInput (the mouse
// reading that follows in the same GetInput sees what the poll did). At each poll the script
// takes its next command, or goes on with the one in hand:
//   key, move, down, up, shift, wheel, shot   one poll each;
//   type TEXT                          one poll for each byte of TEXT (one key per poll);
//   click X Y [B]                      two polls: pressed at the first, released at the second;
//   wait N                             polls give nothing until N ticks have passed; the first
//                                      poll after that takes the next command;
//   waitfor TEXT                       likewise until a line containing TEXT has been stored
//                                      (lines stored before the command count); the lines up
//                                      to the one that matched are used up, later ones are
//                                      kept for the next waitfor;
//   end, or the end of the file        the script ends (script_end, else exit status 0).
// The first poll after the script is loaded takes no command: it stands for the empty
// type-ahead buffer at start (the graphics start-up reads keys until none is left).
// Keys carry the shift state they imply: a Ctrl code (0x2E03) is read with Ctrl held, an Alt
// code (0x7A00) with Alt held, on top of the byte set by `shift`.
#pragma once

#include <string>

namespace plat {

enum class ScriptOp {
    kKey,
    kType,
    kMove,
    kDown,
    kUp,
    kClick,
    kShift,
    kWheel,
    kWait,
    kWaitfor,
    kShot,
    kEnd
};

// One command of the script.
struct ScriptCommand {
    ScriptOp op = ScriptOp::kEnd;
    long a = 0, b = 0, c = 0; // key code / x / buttons / shift byte / ticks; y; buttons of click
    std::string text;         // type, waitfor, shot
};

// Parses one line that is neither blank nor a comment; false with error set when it is no
// command.
bool ParseScriptLine(const std::string &line, ScriptCommand &cmd, std::string &error);
// True for the lines the script skips (blank, or beginning with '#').
bool SkippedScriptLine(const std::string &line);

} // namespace plat

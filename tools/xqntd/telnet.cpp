// The telnet decoder: separates data bytes, line ends and option negotiation.
#include "telnet.h"

TelnetEvent FeedTelnet(TelnetInput &t, uint8_t byte) {
    TelnetEvent ev;
    switch (t.state) {
    case TelnetInput::Data:
        if (byte == kIac) {
            t.state = TelnetInput::Iac;
            return ev;
        }
        if (byte == '\n') {
            bool skip = t.after_cr;
            t.after_cr = false;
            if (!skip) ev.kind = TelnetEvent::LineEnd;
            return ev;
        }
        t.after_cr = byte == '\r';
        if (t.after_cr) {
            ev.kind = TelnetEvent::LineEnd;
            return ev;
        }
        ev.kind = TelnetEvent::Byte;
        ev.byte = byte;
        return ev;
    case TelnetInput::Iac:
        t.state = TelnetInput::Data;
        if (byte == kIac) {
            t.after_cr = false;
            ev.kind = TelnetEvent::Byte;
            ev.byte = byte;
        } else if (byte >= kWill) {
            t.command = byte;
            t.state = TelnetInput::Option;
        } else if (byte == kSb) {
            t.state = TelnetInput::Sub;
        }
        return ev; // NOP, GA, AYT, IP and the like are ignored
    case TelnetInput::Option:
        t.state = TelnetInput::Data;
        ev.kind = TelnetEvent::Negotiation;
        ev.command = t.command;
        ev.byte = byte;
        return ev;
    case TelnetInput::Sub:
        if (byte == kIac) t.state = TelnetInput::SubIac;
        return ev;
    case TelnetInput::SubIac:
        t.state = byte == kSe ? TelnetInput::Data : TelnetInput::Sub;
        return ev;
    }
    return ev;
}

const char *TelnetCommandName(uint8_t command) {
    switch (command) {
    case kWill: return "WILL";
    case kWont: return "WONT";
    case kDo: return "DO";
    case kDont: return "DONT";
    default: return "?";
    }
}

const char *TelnetOptionName(uint8_t option) {
    switch (option) {
    case kOptEcho: return "ECHO";
    case kOptSuppressGoAhead: return "SUPPRESS-GO-AHEAD";
    case kOptTerminalType: return "TERMINAL-TYPE";
    case 31: return "NAWS";
    case 32: return "TERMINAL-SPEED";
    case 33: return "REMOTE-FLOW-CONTROL";
    case 34: return "LINEMODE";
    case 36: return "ENVIRON";
    case 39: return "NEW-ENVIRON";
    default: return "other";
    }
}

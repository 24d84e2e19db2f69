// Interface of the telnet layer: command bytes, option names and the decoder of a peer's input.
#pragma once

#include <cstdint>

// Telnet command bytes.
constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                  kSe = 240;
// The options the server talks about.
constexpr uint8_t kOptEcho = 1, kOptSuppressGoAhead = 3, kOptTerminalType = 24;

// State of the decoder between two bytes.
struct TelnetInput {
    enum State : uint8_t { Data, Iac, Option, Sub, SubIac } state = Data;
    uint8_t command = 0;   // WILL, WONT, DO or DONT while its option byte is awaited
    bool after_cr = false; // the last data byte was CR (a LF right after it is dropped)
};

// What one byte of input turned out to be.
struct TelnetEvent {
    enum Kind : uint8_t { None, Byte, LineEnd, Negotiation } kind = None;
    uint8_t byte = 0;    // the data byte (Byte) or the option (Negotiation)
    uint8_t command = 0; // WILL, WONT, DO or DONT (Negotiation)
};

// Feeds one received byte. CR, LF and CR LF each end a line; IAC IAC is the data byte 255;
// subnegotiations and the other commands are swallowed.
TelnetEvent FeedTelnet(TelnetInput &t, uint8_t byte);

// "WILL", "DO", ... and "ECHO", "TERMINAL-TYPE", ... for the log.
const char *TelnetCommandName(uint8_t command);
const char *TelnetOptionName(uint8_t option);

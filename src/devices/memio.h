// Interface of the checked file and memory operations and the fatal stop.
#pragma once

#include <cstdio>

// 1 when path names a directory or a non-empty file; 0 when missing or empty.
int File(const char *path);
// Opens for update: "rb+" when File(path_name) is 1, else "wb+".
FILE *RWopen(const char *path_name);
// Opens the file; on failure explains in the output window, waits for a key and stops.
FILE *Copen(const char *path_name, const char *mode);
// Reads exactly size x count bytes as one block, or stops.
void Cread(void *buffer, unsigned size, unsigned count, FILE *fp);
// Writes exactly size x count bytes as one block, or stops.
void Cwrite(const void *buffer, unsigned size, unsigned count, FILE *fp);
void Cclose(FILE *fp);
long Clength(FILE *fp);
void Cseek(FILE *fp, long offset);
void Cseeknow(FILE *fp, long offset);
// Allocates size x unit bytes (32-bit product), or stops with "Memory:Cfarmalloc".
void *Cfarmalloc(unsigned long size, unsigned long unit);
void Cfarfree(void *block);
// Checks the heap's consistency; stops with "(Far)Heap" on a corrupt heap.
void Heap();
// The fatal stop: closes every stream, resets the mouse, shows the cursor, then the exit
// routine (OverPrint); without one it prints str and ends with status 0.
[[noreturn]] void Over(const char *str);

// Adds a message line to the output window's history (set by the history at start-up).
extern void (*history_message)(const char *text, int color);
// The exit routine the fatal stop ends in; it does not return (set by the client screen).
extern void (*exit_routine)(const char *message);

// Largest byte count of one checked transfer plus one.
constexpr unsigned kTransferLimit = 0xFFF0;

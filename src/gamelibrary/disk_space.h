// Interface of the free disk space report.
#pragma once

#include <cstdint>

// Reports "Drive C: <megabytes>.<tenth> mega bytes free" for the current directory's file
// system and returns the whole megabytes; a file system that cannot be asked ends the program.
uint32_t FreeDiskSpace();
// The report's numbers for a count of free bytes: whole megabytes and the tenth.
void DiskSpaceFigures(long long free_bytes, uint32_t *mega, unsigned *tenth);

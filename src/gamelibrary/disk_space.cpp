// The free disk space report of the current drive.
#include "gamelibrary/disk_space.h"

#include "chinesetext/history.h"
#include "devices/memio.h"
#include "platform/platform.h"

void DiskSpaceFigures(long long free_bytes, uint32_t *mega, unsigned *tenth) {
    // Tenths of a megabyte, counted in units of 104858 bytes (a tenth rounded up, so that
    // a whole number of megabytes reads one tenth low); wide enough for today's disks.
    unsigned long long tenths = (unsigned long long)(free_bytes < 0 ? 0 : free_bytes) / 104858u;
    unsigned long long whole = tenths / 10;
    *mega = whole > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)whole;
    *tenth = (unsigned)(tenths % 10);
}

uint32_t FreeDiskSpace() {
    long long free_bytes = plat::FreeSpace(".");
    if (free_bytes < 0) Over("Error: getdfree()");
    uint32_t mega;
    unsigned tenth;
    DiskSpaceFigures(free_bytes, &mega, &tenth);
    // The current directory's drive is shown as C, the drive of a DOS hard disk.
    ArgHis(2, "Drive %c: %lu.%u mega bytes free", 'C', (unsigned long)mega, tenth);
    return mega;
}

// A tmpfs of a few kilobytes for the tests of full disks.
#include "common/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

SmallDisk::~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
}

bool SmallDisk::Mount(const std::string &dir, long bytes) {
    mkdir(dir.c_str(), 0777);
    const std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    dir_ = dir;
    mounted_ = true;
    return true;
}

void SmallDisk::Fill() const {
    const std::string path = dir_ + "/filler";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    char block[512] = {};
    while (write(fd, block, sizeof block) > 0) {
    }
    while (write(fd, block, 1) > 0) {
    }
    close(fd);
}

void SmallDisk::Unfill() const {
    unlink((dir_ + "/filler").c_str());
}

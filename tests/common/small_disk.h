// Interface of the small disks of the tests: a tmpfs of a few kilobytes mounted on a
// directory (tests run as root), to be filled up for the failures of a full disk.
#pragma once

#include <string>

class SmallDisk {
  public:
    ~SmallDisk();
    // Mounts a tmpfs of the given size on dir (made when missing); false when the system
    // refuses (the caller skips its test).
    bool Mount(const std::string &dir, long bytes);
    // Fills what is left of the disk with the file "filler"; nothing more can be written.
    void Fill() const;
    // Frees the filler's space again.
    void Unfill() const;
    const std::string &dir() const { return dir_; }

  private:
    std::string dir_;
    bool mounted_ = false;
};

// The DOS file services over POSIX: paths, directories, patterns, lengths and free space.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace plat {

std::string NativePath(const char *path) {
    std::string s(path ? path : "");
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool MakeDir(const char *path) {
    return mkdir(NativePath(path).c_str(), 0777) == 0;
}

namespace {
// '*' any run of characters, '?' any one; letters match either case.
bool Match(const char *p, const char *n) {
    for (; *p; p++, n++) {
        if (*p == '*') {
            while (*p == '*') p++;
            if (!*p) return true;
            for (; *n; n++)
                if (Match(p, n)) return true;
            return false;
        }
        if (!*n) return false;
        if (*p != '?' && std::tolower((unsigned char)*p) != std::tolower((unsigned char)*n))
            return false;
    }
    return *n == 0;
}
} // namespace

bool MatchPattern(const char *pattern, const char *name) {
    if (Match(pattern, name)) return true;
    // "name.*" also finds "name" without an extension, as DOS does.
    size_t len = std::strlen(pattern);
    if (len >= 2 && std::strcmp(pattern + len - 2, ".*") == 0 && std::strchr(name, '.') == nullptr)
        return Match(std::string(pattern, len - 2).c_str(), name);
    return false;
}

std::vector<std::string> FindFiles(const char *pattern) {
    std::string p = NativePath(pattern);
    size_t slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? "." : p.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    std::vector<std::string> found;
    DIR *d = opendir(dir.c_str());
    if (!d) return found;
    while (dirent *e = readdir(d)) {
        // Hidden files (a leading '.') only when the pattern asks for them.
        if (e->d_name[0] == '.' && name[0] != '.') continue;
        if (!MatchPattern(name.c_str(), e->d_name)) continue;
        struct stat st;
        std::string full = dir + "/" + e->d_name;
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(e->d_name);
    }
    closedir(d);
    std::sort(found.begin(), found.end());
    return found;
}

bool Truncate(FILE *fp, long length) {
    if (!fp || length < 0 || std::fflush(fp) != 0) return false;
    return ftruncate(fileno(fp), length) == 0;
}

long FileLength(FILE *fp) {
    if (!fp) return -1;
    std::fflush(fp); // bytes written but still buffered count
    struct stat st;
    return fstat(fileno(fp), &st) == 0 ? (long)st.st_size : -1;
}

long long FreeSpace(const char *dir) {
    std::string d = NativePath(dir && *dir ? dir : ".");
    struct statvfs vfs;
    if (statvfs(d.c_str(), &vfs) != 0) return -1;
    return (long long)vfs.f_bavail * (long long)vfs.f_frsize;
}

bool IsDirectory(const char *path) {
    struct stat st;
    return stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long FileSize(const char *path) {
    struct stat st;
    if (stat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return (long)st.st_size;
}

long long FileStamp(const char *path) {
    struct stat st;
    if (stat(NativePath(path).c_str(), &st) != 0) return -1;
    return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

bool WriteAt(FILE *fp, long offset, const void *data, size_t n) {
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        const ssize_t w = pwrite(fileno(fp), p, n, (off_t)offset);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= (size_t)w;
        offset += (long)w;
    }
    return true;
}

int LockFile(const char *path, bool wait) {
    const int fd = open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -2;
    int r;
    do {
        r = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (r != 0 && errno == EINTR);
    if (r == 0) return fd;
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy ? -1 : -2;
}

void UnlockFile(int handle) {
    if (handle >= 0) close(handle);
}

bool Rename(const char *from, const char *to) {
    std::string f = NativePath(from), t = NativePath(to);
    struct stat st;
    if (lstat(t.c_str(), &st) == 0) { // DOS never replaces an existing file
        errno = EEXIST;
        return false;
    }
    return std::rename(f.c_str(), t.c_str()) == 0;
}

bool Remove(const char *path) {
    return unlink(NativePath(path).c_str()) == 0;
}

bool ReplaceFile(const char *from, const char *to) {
    return std::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool ReadOnlyFile(const char *path) {
    struct stat st;
    return stat(NativePath(path).c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

long ProcessId() {
    return (long)getpid();
}

bool Exists(const char *path) {
    struct stat st;
    return stat(NativePath(path).c_str(), &st) == 0;
}

} // namespace plat

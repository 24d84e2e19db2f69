// The users file: parsing, hashing with libcrypt and atomic updates.
#include "users.h"

#include <crypt.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The whole file as lines without their line ends; false when it cannot be read.
bool ReadLines(const std::string &path, std::vector<std::string> &lines, bool &missing) {
    missing = false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        return false;
    }
    std::string text;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
    }
    close(fd);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

// The name of a record line, or "" when the line is no record.
std::string RecordName(const std::string &line) {
    size_t colon = line.find(':');
    if (line.empty() || line[0] == '#' || colon == std::string::npos) return "";
    return line.substr(0, colon);
}

bool WriteLines(const std::string &path, const std::vector<std::string> &lines,
                std::string &error) {
    std::string tmp = path + ".new";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = tmp + ": " + std::strerror(errno);
        return false;
    }
    fchmod(fd, 0600);
    std::string text;
    for (const std::string &l : lines) text += l + "\n";
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = tmp + ": " + std::strerror(errno);
            close(fd);
            unlink(tmp.c_str());
            return false;
        }
        done += size_t(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

// libcrypt's work area (32 KiB), one for each thread that hashes.
struct crypt_data *CryptArea() {
    thread_local auto area = std::make_unique<struct crypt_data>();
    return area.get();
}

} // namespace

bool ValidName(std::string_view name) {
    if (name.size() < kMinNameLength || name.size() > kMaxNameLength || !IsLetter(name[0]))
        return false;
    for (char c : name)
        if (!IsLetter(c) && !IsDigit(c)) return false;
    return true;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

UsersStatus LoadUsers(const std::string &path, std::vector<UserRecord> &users,
                      std::vector<std::string> *warnings) {
    users.clear();
    std::vector<std::string> lines;
    bool missing = false;
    if (!ReadLines(path, lines, missing))
        return missing ? UsersStatus::Missing : UsersStatus::Unreadable;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string &line = lines[i];
        if (line.empty() || line[0] == '#') continue;
        std::string name = RecordName(line);
        auto warn = [&](const char *what) {
            if (warnings) warnings->push_back(path + ":" + std::to_string(i + 1) + ": " + what);
        };
        if (!ValidName(name)) {
            warn("not a NAME:HASH line, skipped");
            continue;
        }
        if (FindUser(users, name)) {
            warn("the name is registered twice; the first line counts");
            continue;
        }
        UserRecord r{name, line.substr(name.size() + 1)};
        if (r.hash.empty() || r.hash[0] != '$' || crypt_checksalt(r.hash.c_str()) != CRYPT_SALT_OK)
            warn("not a salted password hash: no password will match it");
        users.push_back(r);
    }
    return UsersStatus::Ok;
}

const UserRecord *FindUser(const std::vector<UserRecord> &users, std::string_view name) {
    for (const UserRecord &r : users)
        if (SameName(r.name, name)) return &r;
    return nullptr;
}

bool HashPassword(const std::string &password, std::string &hash) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting)) return false;
    struct crypt_data *area = CryptArea();
    const char *h = crypt_rn(password.c_str(), setting, area, sizeof *area);
    if (!h || h[0] == '*') return false;
    hash = h;
    return true;
}

bool CheckPassword(const std::string &password, const std::string &hash) {
    if (hash.empty() || hash[0] != '$' || crypt_checksalt(hash.c_str()) != CRYPT_SALT_OK)
        return false;
    if (password.size() >= CRYPT_MAX_PASSPHRASE_SIZE) return false;
    struct crypt_data *area = CryptArea();
    const char *h = crypt_rn(password.c_str(), hash.c_str(), area, sizeof *area);
    if (!h || std::strlen(h) != hash.size()) return false;
    unsigned char diff = 0; // compared in full, whatever differs first
    for (size_t i = 0; i < hash.size(); i++) diff |= (unsigned char)(h[i] ^ hash[i]);
    return diff == 0;
}

bool StoreUser(const std::string &path, const std::string &name, const std::string &hash,
               std::string &error) {
    std::vector<std::string> lines;
    bool missing = false;
    if (!ReadLines(path, lines, missing)) {
        if (!missing) {
            error = path + ": cannot be read";
            return false;
        }
        lines = {"# xqntd users: one NAME:HASH line each; the hashes are salted crypt(3) hashes."};
    }
    std::vector<std::string> kept;
    bool replaced = false;
    for (const std::string &l : lines) {
        if (!SameName(RecordName(l), name)) {
            kept.push_back(l);
        } else if (!replaced) {
            kept.push_back(name + ":" + hash);
            replaced = true;
        }
    }
    if (!replaced) kept.push_back(name + ":" + hash);
    return WriteLines(path, kept, error);
}

bool RemoveUser(const std::string &path, const std::string &name, std::string &error) {
    std::vector<std::string> lines, kept;
    bool missing = false;
    if (!ReadLines(path, lines, missing)) {
        error = path + (missing ? ": no such file" : ": cannot be read");
        return false;
    }
    for (const std::string &l : lines)
        if (!SameName(RecordName(l), name)) kept.push_back(l);
    if (kept.size() == lines.size()) {
        error = name + " is not registered in " + path;
        return false;
    }
    return WriteLines(path, kept, error);
}

// Interface of the users file: login names, registered users and their hashed passwords.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Longest and shortest login name.
constexpr size_t kMaxNameLength = 15, kMinNameLength = 2;

// A login name: 2 to 15 ASCII letters and digits, beginning with a letter.
bool ValidName(std::string_view name);
// Names are the same user when they differ only in case.
bool SameName(std::string_view a, std::string_view b);

// One registered user. The hash is a crypt(3) string with its own random salt ("$y$..."); a
// hash the library does not accept keeps the name registered but matches no password.
struct UserRecord {
    std::string name;
    std::string hash;
};

enum class UsersStatus { Ok, Missing, Unreadable };

// Reads the users file: lines NAME:HASH; empty lines and lines beginning with '#' are
// skipped, malformed lines are skipped with a warning in warnings.
UsersStatus LoadUsers(const std::string &path, std::vector<UserRecord> &users,
                      std::vector<std::string> *warnings = nullptr);
const UserRecord *FindUser(const std::vector<UserRecord> &users, std::string_view name);

// A new salted hash of the password (yescrypt); false when the library fails.
bool HashPassword(const std::string &password, std::string &hash);
// True when the password matches the hash; a legacy or invalid hash never matches.
bool CheckPassword(const std::string &password, const std::string &hash);

// Adds the user or replaces the user's hash, and removes a user; the other lines of the file
// stay as they are. The file is replaced atomically and readable by its owner only.
bool StoreUser(const std::string &path, const std::string &name, const std::string &hash,
               std::string &error);
bool RemoveUser(const std::string &path, const std::string &name, std::string &error);

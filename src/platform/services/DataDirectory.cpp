/*
 * Works out the folder path from an override or the environment, then takes a lock in that folder
 * once and remembers the answer. The path is computed afresh on each call, while the claim stays
 * in a static together with the open lock file. An override therefore has to be set before
 * Claim(): a later one moves Path() and File() but leaves the claim on the old folder.
 */
#include "platform/services/DataDirectory.h"

#include "platform/core/Log.h"
#include "platform/core/Statics.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Engine {

namespace {
constexpr const char* kFolderName = "tumbler-rush";

std::string& Override() {
    static std::string path;
    return path;
}

constexpr const char* kLockName = "instance.lock";

// The claim of this run: the answer, and the open lock file that holds it.
struct Claimed {
    // Empty until Claim() has run; once set, later calls return it at once, failures included.
    std::optional<DataDirectory::Access> access;
    int lockFd = -1;
    void Release() {
        if (lockFd >= 0) ::close(lockFd); // closing drops the lock
        lockFd = -1;
        access.reset();
    }
};
Claimed& TheClaim() {
    static Claimed claim;
    return claim;
}

std::string WithoutTrailingSlash(std::string path) {
    // The size test keeps "/" whole, while "/data//" becomes "/data".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

// Releasing the claim closes the lock file so that the next Claim() can succeed: flock refuses a
// second open of a locked file even within one process.
TR_STATIC_RESET([] {
    Override().clear();
    TheClaim().Release();
})

std::string DataDirectory::DefaultPath() {
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return WithoutTrailingSlash(xdg) + "/" + kFolderName;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return WithoutTrailingSlash(home) + "/.local/share/" + kFolderName;
    return std::string("./") + kFolderName;
}

std::string DataDirectory::Path() {
    return Override().empty() ? DefaultPath() : Override();
}

void DataDirectory::SetOverride(std::string path) {
    Override() = WithoutTrailingSlash(std::move(path));
}
void DataDirectory::ClearOverride() {
    Override().clear();
}

DataDirectory::Access DataDirectory::Claim() {
    Claimed& claim = TheClaim();
    if (claim.access) return *claim.access;
    std::string path = Path();
    auto readOnly = [&](const std::string& why) {
        Log::Error(path + ": " + why + "; the game runs on what it could read and saves nothing this run");
        return *(claim.access = Access::ReadOnly);
    };

    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
        std::filesystem::create_directories(path, ec);
        if (ec || !std::filesystem::is_directory(path, ec)) {
            Log::Error(path + ": cannot create the data folder: " + (ec ? ec.message() : "not a folder") +
                       "; nothing is saved this run");
            return *(claim.access = Access::Unavailable);
        }
    }
    // O_CLOEXEC keeps the descriptor out of programs the game starts, which could otherwise hold
    // the lock after the game ends.
    int fd = ::open(File(kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return readOnly(std::string("the data folder cannot be written (") + std::strerror(errno) + ")");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close() may overwrite errno.
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return readOnly("the data folder is in use by another running game");
        return readOnly(std::string("the data folder cannot be locked (") + std::strerror(error) + ")");
    }
    // Stored before the write check, so a ReadOnly answer from that check still keeps the lock for
    // the run.
    claim.lockFd = fd;
    // The lock file may be writable in a folder that is not (its files could not be replaced).
    if (::access(path.c_str(), W_OK) != 0)
        return readOnly(std::string("the data folder cannot be written (") + std::strerror(errno) + ")");
    return *(claim.access = Access::Owned);
}

std::string DataDirectory::File(const std::string& name) {
    return Path() + "/" + name;
}

} // namespace Engine

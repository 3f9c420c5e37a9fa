/*
 * Keeps a text body in one file, sealed with a CRC-32 line. Load() reads the raw text, has
 * Unseal() check and strip the seal, and tries to move a file that fails aside; Write() seals the
 * new body in a temporary file and renames it into place. Write() does not look at the old
 * contents, so Load() has to run first if a damaged file is to be kept. The methods share
 * _readOnly, which blocks Write() and is not cleared once set, and _claimed, fixed at
 * construction, which decides whether files may be moved or copied.
 */
#include "platform/services/DurableFile.h"

#include "platform/core/Log.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {
constexpr std::string_view kSealPrefix = "#crc32 ";

// Works out the remainder of each byte value bit by bit with the reflected CRC-32 polynomial, so
// that Crc32() can take a whole byte per step. For i = 128, seven shifts bring c to 1 and the
// eighth step gives 0xEDB88320.
std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped: with 100
// bytes and a first return of 60, p moves on by 60 and 40 are left. Empty data succeeds without a
// call.
bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// lstat() does not follow links, so a symbolic link counts as existing even when its target is
// gone.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The whole file, or nothing with the errno value in `error`.
std::optional<std::string> ReadWhole(const std::string& path, int& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    std::string text;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before close(), which may set errno itself. On Linux a folder in the file's
            // place ends up here too: it can be opened for reading, but read() fails.
            error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

std::string Timestamp() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}
} // namespace

// The table is built on the first call and then reused. Empty data gives 0, since the start value
// and the final XOR cancel out.
uint32_t DurableFile::Crc32(std::string_view data) {
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : data)
        c = table[(c ^ byte) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The seal adds 17 bytes: a newline, the 7-character prefix, 8 hex digits and a newline. The
// digits are zero-padded so that Unseal() can find the seal by its size alone.
std::string DurableFile::Seal(std::string_view body) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", Crc32(body));
    std::string out;
    out.reserve(body.size() + 20);
    out.append(body);
    out.push_back('\n');
    out.append(kSealPrefix);
    out.append(crc);
    out.push_back('\n');
    return out;
}

std::optional<std::string> DurableFile::Unseal(std::string_view text, std::string* reason) {
    auto fail = [&](const char* why) -> std::optional<std::string> {
        if (reason) *reason = why;
        return std::nullopt;
    };
    if (text.empty()) return fail("the file is empty");
    // The seal is the last line: "\n#crc32 xxxxxxxx\n".
    constexpr size_t sealSize = 1 + kSealPrefix.size() + 8 + 1;
    if (text.size() < sealSize || text.back() != '\n') return fail("the end marker is missing (truncated)");
    // Just the last 17 bytes are taken as the seal, so a body with newlines or a similar line of
    // its own comes back unchanged.
    std::string_view seal = text.substr(text.size() - sealSize);
    if (seal[0] != '\n' || seal.substr(1, kSealPrefix.size()) != kSealPrefix)
        return fail("the end marker is missing (truncated)");
    uint32_t stored = 0;
    for (char ch : seal.substr(1 + kSealPrefix.size(), 8)) {
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else
            return fail("the end marker is damaged");
        // Each digit shifts the earlier ones up by four bits: "1a" gives 1, then 1 * 16 + 10 = 26.
        // Eight digits fill the 32 bits exactly.
        stored = stored << 4 | static_cast<uint32_t>(digit);
    }
    std::string_view body = text.substr(0, text.size() - sealSize);
    if (Crc32(body) != stored) return fail("the checksum does not match");
    return std::string(body);
}

DurableFile::LoadResult DurableFile::Load() {
    // A temporary file is what a write that was cut short leaves behind; the real file still
    // holds the last complete version. (In a folder another game owns, it may be that game's
    // write in progress.)
    if (_claimed && Exists(TempPath())) ::unlink(TempPath().c_str());

    auto unreadable = [&](const std::string& error) -> LoadResult {
        if (!_claimed) {
            Log::Error(_path + ": cannot be read (" + error + "); starting on defaults");
            return {Status::Unreadable, {}};
        }
        // What cannot be read might still be the player's progress: it is moved aside before
        // anything new is written, or not written over at all.
        std::string aside = AsideName();
        if (::rename(_path.c_str(), aside.c_str()) == 0) {
            Log::Error(_path + ": cannot be read (" + error + "); kept as " + aside +
                       ", starting on defaults");
        } else {
            _readOnly = true;
            Log::Error(_path + ": cannot be read (" + error + ") nor moved aside (" + ErrnoText() +
                       "); starting on defaults, and the file is left as it is (nothing is saved this run)");
        }
        return {Status::Unreadable, {}};
    };
    int error = 0;
    std::optional<std::string> text = ReadWhole(_path, error);
    if (!text) {
        if (error == ENOENT) return {Status::Missing, {}};
        return unreadable(std::strerror(error));
    }

    std::string reason;
    auto body = Unseal(*text, &reason);
    if (!body) {
        SetAside(reason);
        return {Status::Corrupt, {}};
    }
    return {Status::Loaded, std::move(*body)};
}

// The timestamp goes down to the second, so a second file set aside within that second gets the
// suffix -2, the next -3.
std::string DurableFile::AsideName() const {
    std::string aside = _path + ".corrupt-" + Timestamp();
    for (int i = 2; Exists(aside) && i < 1000; ++i)
        aside = _path + ".corrupt-" + Timestamp() + "-" + std::to_string(i);
    return aside;
}

std::string DurableFile::SetAside(std::string_view reason) {
    if (!_claimed) {
        Log::Error(_path + ": corrupt (" + std::string(reason) + "); starting on defaults");
        return "";
    }
    std::string aside = AsideName();
    if (::rename(_path.c_str(), aside.c_str()) != 0) {
        // Left in place, it must not be written over either.
        _readOnly = true;
        Log::Error(_path + ": corrupt (" + std::string(reason) + ") and cannot be moved aside (" +
                   ErrnoText() +
                   "); starting on defaults, and the file is left as it is (nothing is saved this run)");
        return "";
    }
    Log::Error(_path + ": corrupt (" + std::string(reason) + "); kept as " + aside +
               ", starting on defaults");
    return aside;
}

std::string DurableFile::KeepCopy() const {
    if (!_claimed) return ""; // nothing is written over it this run
    if (!_keptCopy.empty()) return _keptCopy;
    int error = 0;
    auto text = ReadWhole(_path, error);
    if (!text) return "";
    std::string copy = AsideName();
    int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // The copy is the raw text, seal included, and counts as kept when it was written, synced and
    // closed without error; close() can be the first call to report a failed write.
    bool ok = fd >= 0 && WriteAll(fd, *text) && ::fsync(fd) == 0;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
        Log::Error(_path + ": cannot keep a copy as " + copy + " (" + ErrnoText() + ")");
        ::unlink(copy.c_str());
        return "";
    }
    _keptCopy = copy;
    return copy;
}

bool DurableFile::Write(std::string_view body) {
    if (_readOnly) return false; // said once, when the file could not be read
    std::string temp = TempPath();
    auto fail = [&](const std::string& step) {
        if (!_writeErrorReported)
            Log::Error(_path + ": cannot be written (" + step + ": " + ErrnoText() +
                       "); the previous version is kept");
        _writeErrorReported = true;
        return false;
    };

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("open " + temp);
    std::string sealed = Seal(body);
    if (!WriteAll(fd, sealed)) {
        // close() and unlink() can change errno, which fail() puts in the log, so the cause is
        // carried across them.
        int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return fail("write");
    }
    // The contents must reach the disk before the rename; otherwise a power cut could leave the
    // real name on an empty or partial file.
    if (::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return fail("fsync");
    }
    if (::close(fd) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("close");
    }
    // The temporary file is in the same folder, so the rename stays within one file system and
    // replaces the old file in one step.
    if (::rename(temp.c_str(), _path.c_str()) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("rename");
    }
    // The rename itself is only durable once the folder is synced. Some file systems refuse to
    // sync a folder; the data is in place either way, so that is not reported.
    int dir = ::open(FolderOf(_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    _writeErrorReported = false;
    return true;
}

} // namespace Engine

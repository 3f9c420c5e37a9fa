// DurableFile: one small file that survives a kill at any moment and never reads back half
// written. Writes go to "<file>.tmp" in the same folder, are synced, renamed over the file and
// the folder is synced, so the file is always either the old or the new version. The contents
// end with a checksum line, so a file that is truncated or damaged anyway (another program, a
// disk fault) is recognised; it is then moved aside as "<file>.corrupt-<timestamp>" with one
// error line, and the caller starts on defaults. A file that cannot be read (permissions, an
// I/O error, a folder in its place) is never written over: it is moved aside the same way, or,
// when even that fails, the file refuses every write for the rest of the run.
//
// Sealed format: the body, a newline, then "#crc32 xxxxxxxx" and a newline, where xxxxxxxx is
// the CRC-32 of the body in lower-case hex.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class DurableFile {
public:
    enum class Status { Missing, Loaded, Corrupt, Unreadable };
    struct LoadResult {
        Status status = Status::Missing;
        std::string body; // the checked contents when Loaded
    };

    // A read-only file (a data folder this run does not own) is read and checked, and never
    // written, moved or copied.
    explicit DurableFile(std::string path, bool readOnly = false)
        : _path(std::move(path)), _readOnly(readOnly), _claimed(!readOnly) {}

    const std::string& Path() const { return _path; }
    std::string TempPath() const { return _path + ".tmp"; }

    // Reads and checks the file. A corrupt or unreadable one is set aside (one error line); an
    // unreadable one that cannot be moved either makes the file refuse writes (one error line).
    LoadResult Load();
    // Replaces the file atomically. Logs one error line when it fails (and not again until a
    // write has succeeded), leaving the old file as it was.
    bool Write(std::string_view body);
    // False once an unreadable file could not be set aside: nothing is written over it.
    bool Writable() const { return !_readOnly; }
    // Copies the file as it is now to "<file>.corrupt-<timestamp>", once a run (later calls give
    // the same name), for a caller about to replace a value it could not use. "" when there is
    // no file or the copy failed (with one error line).
    std::string KeepCopy() const;
    // Moves the file aside as "<file>.corrupt-<timestamp>" and logs one error line naming the
    // reason; for callers that find the body itself unusable. Returns the new name ("" when the
    // move failed).
    std::string SetAside(std::string_view reason);

    static std::string Seal(std::string_view body);
    // The body when the seal is present and matches.
    static std::optional<std::string> Unseal(std::string_view text, std::string* reason = nullptr);
    static uint32_t Crc32(std::string_view data);

private:
    std::string AsideName() const;

    std::string _path;
    bool _writeErrorReported = false;
    bool _readOnly = false;
    bool _claimed = true; // this run owns the folder and may move files in it
    mutable std::string _keptCopy;
};

} // namespace Engine

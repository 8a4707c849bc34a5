#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace mw {

// Writing files that hold the player's or a client's data so that a crash or a
// full disk never leaves a half-written file behind.
class AtomicFile {
public:
    // How write() tells of a failure besides its answer: one log line, or
    // nothing for a caller that logs the reason itself (a saver that says
    // once that its writes keep failing).
    enum class FailureLog { Line, Caller };

    // For a writer that must not replace a file someone else put at its path
    // (the player's save): write() hands it the file that stood at the path
    // to judge, and keeps that file unless it is the writer's own.
    struct Replacing {
        // Whether the file now under the name `file` is the writer's own, which
        // the new file may replace. Asked, on the writing thread, about the
        // file taken out of the path (under a hidden name of its own by then);
        // where the file system cannot trade two names, about the file at the
        // path itself.
        std::function<bool(const std::string& file)> isOwn;
        // A file that cannot be put back is kept as "<path>.<keepTag>-<UTC time>".
        std::string keepTag = "unread";
        // Set by write(): a file that was not the writer's own stood at the
        // path. It is back at the path, or, when the path changed yet again
        // meanwhile or the trade back failed, kept under `keptAs`.
        bool refused = false;
        std::string keptAs;
        // Set by write() when the new file stands at the path although the
        // write was refused: the other file could not be put back, and is
        // kept under `keptAs`.
        bool inPlace = false;
        // Set by write() when the new file is in place (written, or
        // `inPlace`): it, as it stands there.
        struct stat placed {};
    };

    // Writes the bytes to a temporary file in the same folder (".NAME.tmp-XXXXXX",
    // locked while it is written), flushes it to disk, renames it over `path`
    // and flushes the folder. On any failure the temporary file is removed,
    // the old file stays whole, and false comes back with the reason in
    // `error` (when given) and one log line (unless the caller logs it).
    // Temporary files of the same path that a killed writer left behind are
    // removed first (each logged); those of a writer still at work elsewhere
    // are left alone.
    //
    // With `replacing`, the new file never replaces another's: it takes an
    // empty path only while the path stays empty, and otherwise trades places
    // with the file there in one step, from a hidden name of its own
    // (".NAME.out-XXXXXX"), then hands the file taken out to
    // `replacing->isOwn`. The writer's own is deleted; another's is put back
    // (false, `replacing->refused`). While a writer is between its trade and
    // the end of its judgement it holds a lock on the folder, which the
    // kernel drops with the process; a file that a writer which died left
    // under such a name is settled by a later write of the same path, while
    // no writer holds that lock: deleted when the file at the path holds the
    // same bytes, otherwise kept as "<path>.unread-<UTC time>" (one log line
    // each). File systems that cannot trade names (nor refuse to replace)
    // have the file at the path judged just before the rename instead.
    [[nodiscard]] static bool write(const std::string& path, const void* data, size_t size,
                                    std::string* error = nullptr, FailureLog log = FailureLog::Line,
                                    Replacing* replacing = nullptr);
    [[nodiscard]] static bool write(const std::string& path, const std::string& bytes,
                                    std::string* error = nullptr, FailureLog log = FailureLog::Line,
                                    Replacing* replacing = nullptr)
    {
        return write(path, bytes.data(), bytes.size(), error, log, replacing);
    }

    // Deletes the file at `path` unless `replacing.isOwn` finds it another's.
    // The file is first moved to a hidden name of its own (as a trade does,
    // and under the same lock), so a file that arrives between the look and
    // the delete is never the one deleted; it is judged there, then deleted
    // or put back (kept under `replacing.keptAs` when the path was taken
    // meanwhile). True when the file is deleted or there was none
    // (`removed` tells which); false with the reason otherwise (refused:
    // `replacing.refused`).
    [[nodiscard]] static bool removeUnlessAnothers(const std::string& path, Replacing& replacing,
                                                   bool* removed = nullptr, std::string* error = nullptr,
                                                   FailureLog log = FailureLog::Line);

    // The most read() takes of a file whose caller names no bound of its own.
    static constexpr size_t kDefaultReadLimit = size_t(64) << 20;

    // Reads a whole file of at most `limit` bytes. False (with the reason)
    // when it cannot be opened or read, when it is no regular file (a folder,
    // a device such as /dev/zero, a pipe) or when it holds more than `limit`
    // bytes: a file without end, or a huge one, would otherwise take memory
    // until the process dies. Callers treat such a file as unreadable: kept,
    // and not written over. On failure `errorNumber` (when given) holds the
    // error of the open or read that failed, or 0 for a file refused for
    // what it is.
    [[nodiscard]] static bool read(const std::string& path, std::vector<uint8_t>& bytes,
                                   std::string* error = nullptr, size_t limit = kDefaultReadLimit,
                                   int* errorNumber = nullptr);

    // Moves a file that could not be read out of the way, to
    // "<path>.corrupt-<UTC time>" (with a counter when that exists too), so
    // that a later write does not destroy what may still be rescued. Returns
    // the new path for the caller to report (it knows why the file was bad),
    // or an empty string (logged, unless the caller logs the reason itself)
    // when the move failed.
    static std::string moveAside(const std::string& path, std::string* error = nullptr,
                                 FailureLog log = FailureLog::Line);

    // Keeps the file as it is under "<path>.<tag>-<UTC time>" (with a counter
    // when that exists too, so an earlier kept copy is never replaced) while
    // it also stays at `path`: the kept name is a second link to the same
    // file, which a later write over `path` (a rename) cannot touch. Where
    // the file system has no second links, or `path` is a folder, the file is
    // moved to the kept name instead. Returns the kept name, or an empty
    // string (logged, unless the caller logs the reason itself) when neither
    // worked.
    static std::string keepAside(const std::string& path, const std::string& tag,
                                 std::string* error = nullptr, FailureLog log = FailureLog::Line);

    // The name beside `path` ("<path>.<anything>") that the file `file`
    // (its lstat) is kept under already: the same device and inode. "" when
    // there is none, or `file` is a folder.
    static std::string keptNameOf(const std::string& path, const struct stat& file);

    // Writes `size` bytes as a new file under the first free name
    // "<path>.<tag>-<UTC time>[-n]" beside `path` (never replacing an earlier
    // copy), flushed to disk: a copy of what a file held that stays
    // independent of the file. The copy gets the mode of the file at `path`
    // (0644 when there is none): a private file gives a private copy.
    // Returns the name, or an empty string (logged, unless the caller logs
    // the reason itself; the reason in `error`) when it could not be written
    // whole; nothing is left under a kept name then.
    static std::string writeAside(const std::string& path, const std::string& tag, const void* data,
                                  size_t size, std::string* error = nullptr,
                                  FailureLog log = FailureLog::Line);
};

} // namespace mw

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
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

    // A file kept beside the path under a visible name, for the player to hear of, and why.
    struct KeptFile {
        enum class Why {
            // Another's file that stood at the path while a write ran, and
            // could not go back: the writer's file stands there instead.
            NotPutBack,
            // Another's file a refused write or delete took out, kept aside
            // because yet another file took the path meanwhile.
            PathTakenAgain,
            // Taken out of the path by a writer that died, and not proven
            // the writer's own and superseded.
            LeftByACrash,
            // The newest file of a writer that died before it stood at the
            // path, beside another file there that does not supersede it.
            WritersNewest,
            // The file at the path, which could not be read as what it
            // should hold, moved aside (moveAside()).
            Damaged,
            // A copy of the file at the path kept before it is written over
            // or deleted, as it could be read only in part (writeAside(),
            // keepAside()).
            PartCopy,
            // The file at the path, which the writer never took in (it
            // could not read it, or another put it there), kept aside before
            // a new file takes the path or the path is cleared (keepAside()).
            NotLoaded,
            // A file of the writer's own beside the path that it cannot read
            // (far too large), kept aside so that a new one is begun
            // (keepBeside()).
            OwnUnreadable,
        };
        std::string name; // its path
        Why why = Why::NotPutBack;
        bool operator==(const KeptFile&) const = default;
    };

    // Hears each visible name a keep is about to try, just before it tries
    // it. A keep that has one holds the folder's lock shared from before the
    // first name it tells until the file is kept (see whileFolderIdle()); one
    // that cannot take it within a frame or two (another holds the folder)
    // keeps nothing, and says so.
    using BeforeKeep = std::function<void(const std::string& name)>;

    // Called just before a file is kept under a visible name (`kept.name`),
    // for a caller that must tell of every such file even when the process
    // dies right after the keep: it writes the name down where it lasts. A
    // name noted may go unused (taken meanwhile by another keep); the next
    // one tried is noted then.
    using NoteKeep = std::function<void(const KeptFile& kept)>;

    // What a writer's judge finds a file that a writer which died left
    // taken out of the path (see write()) to be.
    enum class Leftover {
        // Nothing proves it the writer's own and spare: kept under a
        // visible name, and told.
        Unproven,
        // The writer's own, and nothing is lost without it: superseded by
        // the file at the path, or a new file that never landed beside the
        // very file it was written to replace. Deleted.
        Redundant,
        // The writer's own newest file, which never stood at the path; the
        // file there stays, and this one is kept beside it and told.
        WritersNewest,
        // The writer's own newest file, beside a file at the path that is
        // none of the writer's (one it cannot read): it goes back in place,
        // and the file that stood there is kept beside it and told.
        PutBack,
    };
    // Given the path and the leftovers' names, the verdict on each, in the
    // same order (a short answer leaves the rest Unproven). Asked under the
    // folder's lock, with no writer between its trade and its judgement.
    using JudgeLeftovers = std::function<std::vector<Leftover>(const std::string& path,
                                                               const std::vector<std::string>& leftovers)>;
    // Given a file that a writer which died left under its temporary name
    // (".NAME.tmp-XXXXXX", held by no writer), the letters of the trade it
    // was written for (see Replacing::tradeToken) when it is to be settled
    // as that trade's new file; "" leaves it to the next write's clean-up,
    // which removes it. Asked under the folder's lock.
    using AdoptTemporary = std::function<std::string(const std::string& path, const std::string& temporary)>;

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
        // The writer's judge of leftovers (see JudgeLeftovers); without one,
        // only a leftover holding the very bytes at the path is deleted.
        JudgeLeftovers judgeLeftovers;
        // Told of every file about to be kept under a visible name (see NoteKeep).
        NoteKeep noteKeep;
        // The six letters (A-Z, a-z, 0-9) of the hidden name the new file
        // trades from (".NAME.out-<token>"), which the writer may also write
        // into the file, so that a judge of what a crash left knows the new
        // file and the file it took out apart. Empty, or taken already: a
        // name of its own.
        std::string tradeToken;
        // A file that cannot be put back is kept as "<path>.<keepTag>-<UTC time>".
        std::string keepTag = "unread";
        // Whether the file at the path lends the new file its mode; else the
        // new file gets a new file's mode (see newFileMode()). Only the writer's own should lend
        // it: a file kept aside or another's (one the game may not even
        // read) would hand the writer's file a mode that is not its own.
        bool lendMode = true;
        // Set by write(): a file that was not the writer's own stood at the
        // path and is not written over. It is back at the path, or, when the
        // path changed yet again meanwhile, kept under `keptAs`. write()
        // answers false.
        bool refused = false;
        // Set by write() and removeUnlessAnothers(): the folder's lock could
        // not be had within a frame or two (another program or writer holds
        // the folder), so nothing was traded; the answer is false.
        bool folderHeld = false;
        // Set by write(): the file taken out was another's and could not be
        // put back (the trade back failed), so the new file stands at the
        // path and write() answers true; the other file is kept under
        // `keptAs` (empty when not even a visible name could be made: it
        // then stays under its hidden name, which the next clean-up keeps).
        bool othersKeptAside = false;
        std::string keptAs;
        // Set by write() and removeUnlessAnothers(): the files its clean-up
        // kept that writers which died had taken out of the path (see
        // settleTakenOut()).
        std::vector<KeptFile> leftoversKept;
        // Set by write() when the new file stands at the path: it, as it stands there.
        struct stat placed {};
    };

    // Writes the bytes to a temporary file in the same folder (".NAME.tmp-XXXXXX",
    // locked while it is written), flushes it to disk, renames it over `path`
    // and flushes the folder. True when the new file stands at the path. On
    // any failure the temporary file is removed, the old file stays whole,
    // and false comes back with the reason in `error` (when given) and one
    // log line (unless the caller logs it). Temporary files of the same path
    // that a killed writer left behind are removed first (each logged); those
    // of a writer still at work elsewhere are left alone.
    //
    // With `replacing`, the new file never replaces another's: it takes an
    // empty path only while the path stays empty, and otherwise trades places
    // with the file there in one step, from a hidden name of its own
    // (".NAME.out-XXXXXX"), then hands the file taken out to
    // `replacing->isOwn`. The writer's own is deleted (true). Another's is
    // put back (false, `replacing->refused`), or, where the trade back
    // fails, kept aside while the new file stays in place (true,
    // `replacing->othersKeptAside`; `error` then says why). A writer holds a
    // lock on the folder from before its trade until the end of its
    // judgement; one that cannot take it within a frame or two does not
    // trade (false, tried again by the next write), and only a file system
    // without locks trades without one. The kernel drops the lock with the
    // process, and files a writer that died left under such a name are
    // settled by a later write of the same path (see settleTakenOut()). File
    // systems that cannot trade names (nor refuse to replace) have the file
    // at the path judged just before the rename instead.
    [[nodiscard]] static bool write(const std::string& path, const void* data, size_t size,
                                    std::string* error = nullptr, FailureLog log = FailureLog::Line,
                                    Replacing* replacing = nullptr);
    [[nodiscard]] static bool write(const std::string& path, const std::string& bytes,
                                    std::string* error = nullptr, FailureLog log = FailureLog::Line,
                                    Replacing* replacing = nullptr)
    {
        return write(path, bytes.data(), bytes.size(), error, log, replacing);
    }

    // Settles the files that writers which died left taken out of `path`
    // (".NAME.out-XXXXXX"), while no writer holds the folder's lock (else it
    // leaves them to a later call): one kept under a visible name already
    // loses its hidden name; one that holds the bytes at the path, or that
    // `judge` finds Redundant, is deleted; one it finds PutBack goes back in
    // place, and the file it displaces is kept; any other is kept as
    // "<path>.unread-<UTC time>", `noteKeep` told first. One log line each.
    // First, a temporary file that `adopt` names the letters of moves to the
    // taken-out name those letters make, and is judged with the rest.
    // Answers the files kept under visible names, for the caller to tell.
    static std::vector<KeptFile> settleTakenOut(const std::string& path,
                                                const JudgeLeftovers& judge = nullptr,
                                                const NoteKeep& noteKeep = nullptr,
                                                const AdoptTemporary& adopt = nullptr);

    // The token a file taken out of a path lies under (the letters after
    // ".NAME.out-"), or "" for any other name.
    static std::string tradeTokenOf(const std::string& leftover);
    // Six letters for Replacing::tradeToken drawn from `size` (at least six)
    // bytes, a digest of what the writer writes: the same bytes, the same
    // letters. "" when there are fewer.
    static std::string tradeTokenFrom(const uint8_t* bytes, size_t size);
    // Whether `token` is six letters of the kind a trade's name takes.
    static bool isTradeToken(std::string_view token);

    // Flushes the folder's entries to disk, so that a name made, changed or
    // removed there outlasts a power cut. False when it could not.
    static bool syncFolder(const std::string& folder);

    // Writes all `size` bytes to `fd`, through interrupted calls. False
    // (errno says why) when a write fails.
    static bool writeAll(int fd, const void* data, size_t size);

    // Takes the lock `operation` (LOCK_SH or LOCK_EX) on `fd`, waiting a
    // frame or two at most for another process or writer that holds it, as
    // anything may that runs on the main thread. False (errno says why:
    // EWOULDBLOCK when another holds it) when it is not had.
    static bool lockBriefly(int fd, int operation);

    // Runs `run` while holding the lock of the folder of `path` exclusively,
    // so that no writer is between a trade and its judgement and no keep
    // that tells a caller of its name (moveAside(), keepAside(),
    // writeAside() with a `beforeKeep`, a write's or a settle's keeps) is
    // between that tell and the keep; only when it can be had at once.
    // False (not run) otherwise, or where the folder takes no lock.
    static bool whileFolderIdle(const std::string& path, const std::function<void()>& run);

    // The mode a new file gets where the file at its path lends none: what
    // the process's umask leaves of 0666, read without changing the umask
    // (0644 where it cannot be read), and always readable by its owner.
    static mode_t newFileMode();

    // Deletes the file at `path` unless `replacing.isOwn` finds it another's.
    // The file is first moved to a hidden name of its own (as a trade does,
    // and under the same lock), so a file that arrives between the look and
    // the delete is never the one deleted; it is judged there, then deleted
    // or put back (kept under `replacing.keptAs` when the path was taken
    // meanwhile). True when the file is deleted or there was none
    // (`removed` tells which); false with the reason otherwise (refused:
    // `replacing.refused`; or the folder's lock could not be taken within a
    // frame or two, `replacing.folderHeld`, and the file was not touched,
    // though the clean-up of stale temporary files ran first).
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
    // when the move failed. A file kept under such a name already (a move
    // that died before it dropped the name at the path) keeps that one.
    // `beforeKeep` hears each name before it is tried.
    static std::string moveAside(const std::string& path, std::string* error = nullptr,
                                 FailureLog log = FailureLog::Line, const BeforeKeep& beforeKeep = nullptr);

    // Keeps the file as it is under "<path>.<tag>-<UTC time>" (with a counter
    // when that exists too, so an earlier kept copy is never replaced) while
    // it also stays at `path`: the kept name is a second link to the same
    // file, which a later write over `path` (a rename) cannot touch. Where
    // the file system has no second links, or `path` is a folder, the file is
    // moved to the kept name instead. Returns the kept name, or an empty
    // string (logged, unless the caller logs the reason itself) when neither
    // worked. `beforeKeep` hears each name before it is tried.
    static std::string keepAside(const std::string& path, const std::string& tag,
                                 std::string* error = nullptr, FailureLog log = FailureLog::Line,
                                 const BeforeKeep& beforeKeep = nullptr);

    // Keeps `file`, one of the writer's own files beside `path`, under the
    // first free name "<path>.<tag>-<UTC time>[-n]" (a name the player may
    // be told), as keepAside() keeps the file at the path: a second link,
    // or a move where there are none. A file kept under such a name already
    // (a keep that died before its caller was done) keeps that one. The
    // name, or "" (logged unless the caller logs it; the reason in `error`).
    static std::string keepBeside(const std::string& file, const std::string& path, const std::string& tag,
                                  std::string* error = nullptr, FailureLog log = FailureLog::Line);

    // The first name beside `path` ("<path>.<tag>...", for one of `tags`)
    // whose entry (given its name and its lstat) `matches`, or "".
    static std::string keptBeside(const std::string& path, std::initializer_list<std::string_view> tags,
                                  const std::function<bool(const std::string&, const struct stat&)>& matches);

    // The name beside `path` ("<path>.<anything>") that the file `file`
    // (its lstat) is kept under already: the same device and inode. "" when
    // there is none, or `file` is a folder.
    static std::string keptNameOf(const std::string& path, const struct stat& file);

    // Whether the regular file under `file` holds exactly `size` bytes
    // `bytes` (read within that bound). Any doubt answers false.
    static bool holdsBytes(const std::string& file, const void* bytes, size_t size);

    // Writes `size` bytes as a new file under the first free name
    // "<path>.<tag>-<UTC time>[-n]" beside `path` (never replacing an earlier
    // copy), flushed to disk: a copy of what a file held that stays
    // independent of the file. The copy gets the mode of the file at `path`
    // (newFileMode() when there is none): a private file gives a private
    // copy. Files that writers which died left taken out of the path are
    // left to the next write or settle, which has the writer's judge.
    // Returns the name, or an empty string (logged, unless the caller logs
    // the reason itself; the reason in `error`) when it could not be written
    // whole; nothing is left under a kept name then. `beforeKeep` hears each
    // name before it is tried.
    static std::string writeAside(const std::string& path, const std::string& tag, const void* data,
                                  size_t size, std::string* error = nullptr,
                                  FailureLog log = FailureLog::Line, const BeforeKeep& beforeKeep = nullptr);
};

} // namespace mw

#pragma once

// Reading a file the player's data lives in, so that nothing is lost when it
// is unreadable. Every file kind that keeps data between runs (the settings,
// the save's neighbours, the platform stand-ins, the analytics stores, the
// social data store and queues) reads through here, so that they all agree
// on one rule: what was not read is never written over.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/AtomicFile.h"

namespace mw {

enum class GuardedRead {
    NoFile,     // nothing there: start empty
    Read,       // decoded
    MovedAside, // the bytes did not decode: moved aside under a dated name; start empty
    // Could not be read, or not moved aside: left alone; nothing is written over it until a read takes it.
    Unreadable,
};

// What a guarded read does with a file it cannot read at all. A file whose
// bytes do not decode is moved aside in either case.
enum class WhenUnreadable {
    Leave,     // left where it is
    MoveAside, // moved aside too: its owner is about to write a new file in its place
};

// Decodes the bytes into the caller's state; false (with the reason) when
// they are not what the file holds.
using GuardedDecode = std::function<bool(const std::vector<uint8_t>& bytes, std::string* error)>;

// What became of one guarded read, for a caller that logs it itself.
struct GuardedReadResult {
    GuardedRead outcome = GuardedRead::NoFile;
    // Why the file was not taken (empty on NoFile and Read): the read's
    // failure, or the decoder's reason, with the failed move's when it failed.
    std::string reason;
    std::string movedTo; // on MovedAside, where the file went
    bool decoded = false; // the bytes were read and handed to the decoder (Read, MovedAside, or a failed move)
    // On Unreadable: the read failed for want of the process's own means (no
    // file descriptor or memory left), which says nothing of the file; a
    // later read may take it.
    bool mayPassLater = false;
    // On Unreadable, from UnreadableFiles: this file was found unreadable for
    // the same reason earlier in the run, and that was told then (or it was
    // not read again, being unchanged: the reason is that read's).
    bool toldBefore = false;
};

// Reads the file at `path` (refused as Unreadable when it holds more than
// `limit` bytes, or is no regular file) and hands its bytes to `decode`.
// Only a path that is not there at all counts as NoFile: one that cannot even
// be looked at (a folder without search right) is Unreadable. Logs nothing:
// a failed move aside is told in `reason`.
// On any outcome but Read the caller starts empty, whatever `decode` left
// behind, and on Unreadable it writes nothing over `path`.
// `beforeMove` (when given) hears each name a move aside tries, just before
// it tries it (see AtomicFile::moveAside).
GuardedReadResult readGuardedFileQuietly(const std::string& path, size_t limit, const GuardedDecode& decode,
                                         WhenUnreadable whenUnreadable = WhenUnreadable::Leave,
                                         const AtomicFile::BeforeKeep& beforeMove = nullptr);

// The same, with every outcome but NoFile and Read logged, naming the file as
// `logName` (the caller's log prefix and the file's name). On MovedAside,
// `movedTo` (when given) names where the file went; it is cleared otherwise.
GuardedRead readGuardedFile(const std::string& path, const std::string& logName, size_t limit,
                            const GuardedDecode& decode, std::string* movedTo = nullptr);

// The files one owner could not take (Unreadable), so that a store used at
// every turn neither reads such a file again while it stays as it was, nor
// tells of it again, and yet takes it once it has been mended.
//
// A file found unreadable is read again only once it has changed: its
// inode, kind, rights, owner, link count, size, modification or change time
// differ from those it had at the failed read, or a look at it now fails with
// another error than then (a folder on the way without search right lets
// nothing be looked at). Its folder counts too (inode, rights, owner), since
// a file that does not decode is only left in place when the folder takes no
// new name to move it to. A path with nothing there now is always read
// again: it answers NoFile at once. A read that failed for want of the
// process's own means (mayPassLater) is tried again at every read. Each file
// is told of once per reason (toldBefore); a read that takes it (any outcome
// but Unreadable) forgets all that. Safe from any thread.
class UnreadableFiles {
public:
    // As readGuardedFileQuietly, for a file not found unreadable before or
    // changed since; otherwise Unreadable with toldBefore, without a look.
    GuardedReadResult readQuietly(const std::string& path, size_t limit, const GuardedDecode& decode,
                                  WhenUnreadable whenUnreadable = WhenUnreadable::Leave);
    // As readGuardedFile; a file is told of once per reason.
    GuardedRead read(const std::string& path, const std::string& logName, size_t limit,
                     const GuardedDecode& decode, std::string* movedTo = nullptr);
    // True while `path` was found unreadable and no read has taken it since,
    // whether or not it has changed meanwhile: nothing may be written over it.
    bool holds(const std::string& path);
    // Forgets them all: the owner starts afresh as in a new run.
    void clear();

    // What stood at a path, or in the folder above it, when it was looked at.
    struct Stamp {
        int error = 0; // the look failed with this; the rest is empty then
        uint64_t device = 0, inode = 0, links = 0, size = 0;
        uint32_t mode = 0, owner = 0, group = 0;
        int64_t modified = 0, changed = 0; // nanoseconds
        bool operator==(const Stamp&) const = default;
    };

private:
    struct Finding {
        Stamp file, folder; // as they stood just before the failed read
        bool mayPassLater = false;
        std::string reason;               // the last failed read's
        std::set<std::string> toldReasons; // every reason told of
    };

    std::mutex lock_;
    std::map<std::string, Finding, std::less<>> findings_; // path -> why it was not taken
};

} // namespace mw

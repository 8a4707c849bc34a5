#pragma once

// What the atomic file's writes and its settling of leftovers share: the
// names of its hidden files, the folder's lock, the keeping of a file under
// a visible name. Only AtomicFile's own sources include this.

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/AtomicFile.h"

namespace mw::atomic_file_parts {

// Logs the failure (unless the caller logs it) and hands it to `error`.
void fail(std::string* error, const std::string& message,
          AtomicFile::FailureLog log = AtomicFile::FailureLog::Line);
// "<what> <path>: <errno's text>".
std::string errnoText(const std::string& what, const std::string& path);
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

constexpr char kTempInfix[] = ".tmp-";
constexpr size_t kTempSuffixLength = 6; // mkstemp's XXXXXX

// A writer that must not replace another's file moves its new file, still
// locked, from its temporary name to one of these before it trades places
// with the file at the path: the file taken out then lies under this name,
// which the clean-up of temporary files never removes. Of the temporary
// name's length, so that a folder with room for the one has room for the other.
constexpr char kTakenOutInfix[] = ".out-";
static_assert(sizeof kTakenOutInfix == sizeof kTempInfix);

// "." + target + infix + six characters.
bool isHiddenNameOf(const std::string& entry, const std::string& target, const char* infix);

bool sameFile(const struct stat& one, const struct stat& other);
// Whether the regular files under the two names hold the same bytes, each
// read within the default bound. Any doubt answers false.
bool sameBytes(const std::string& one, const std::string& other);
// Names a file system gives when it cannot trade two names or refuse to replace.
bool cannotTradeNames(int error);
// The regular file under the temporary name `file`, open and locked, when
// no writer holds it (a writer holds its temporary file locked while it
// lives, and the kernel drops the lock with the process); -1 on any doubt.
int lockUnheldTemporary(const std::string& file);

// Gives the file at `source` the first free name "<path>.<tag>-<UTC time>[-n]".
// link() refuses to replace an existing file, unlike rename(), so an earlier
// copy is never overwritten. `moved` tells whether the file had to be moved
// there (no second links on this file system, or a folder) rather than
// linked. `beforeKeep`, when given, hears each name just before it is tried.
// Failures name `path`, the file the caller keeps.
std::string linkToAsideName(const std::string& source, const std::string& path, const std::string& tag,
                            const char* verb, bool& moved, std::string* error,
                            AtomicFile::FailureLog log = AtomicFile::FailureLog::Line,
                            const AtomicFile::BeforeKeep& beforeKeep = nullptr);

// Moves the file under `from` to a free name of the taken-out form for the
// file `path`, the one `token` makes where it is free; its new name in `to`.
// False (errno says why) when it cannot.
bool moveToTakenOutName(const std::string& from, const std::string& path, const std::string& token,
                        std::string& to);

// Another's file taken out of the path, under the taken-out name `taken`:
// kept under "<path>.<tag>-<UTC time>", a name the player may be told
// (`noteKeep` hears it first, as `why`). Failing that (no room for the
// longer name, say), it stays under the taken-out name, which the next
// clean-up keeps in turn (it never deletes another's file): "" then, and
// `where` says so. The visible name it is kept as, or "".
std::string keepTakenOut(const std::string& taken, const std::string& path, const std::string& tag,
                         std::string& where, const AtomicFile::NoteKeep& noteKeep,
                         AtomicFile::KeptFile::Why why);

// A lock on the folder, which the kernel drops with the process. A writer
// holds it shared from just before it takes a file out of the path until
// that file is judged and dealt with; a clean-up of files taken out holds it
// exclusive, and only tries, so it never touches one while a live writer
// (in this process or another) is between its trade and its judgement.
class FolderLock {
public:
    enum class Wait { Briefly, Not };
    // How long a writer waits for a clean-up to end: a frame or two, as it
    // may run on the main thread. Past that (a program that holds the folder)
    // it does not trade, and the next write tries again.
    static constexpr int kBriefWaitMilliseconds = 32;
    static constexpr useconds_t kRetryMicroseconds = 1000;

    // `operation`: LOCK_SH or LOCK_EX.
    FolderLock(const std::string& folder, int operation, Wait wait)
    {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        held_ = wait == Wait::Briefly ? AtomicFile::lockBriefly(fd_, operation)
                                      : ::flock(fd_, operation | LOCK_NB) == 0;
        error_ = held_ ? 0 : errno;
    }
    ~FolderLock()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return held_; }
    // Not held because no lock can be had here at all: a file system
    // without locks, or a folder this process may not open (which no
    // clean-up can list either). A writer then trades without the lock.
    bool lockless() const
    {
        return !held_ && (error_ == ENOLCK || error_ == EOPNOTSUPP || error_ == EINVAL || error_ == EACCES);
    }
    // Whether a writer may trade names now: with the lock, or where none can be had.
    bool mayTrade() const { return held_ || lockless(); }
    // Whether another holds the folder: the lock exists and could not be had in time.
    bool heldByAnother() const { return !held_ && error_ == EWOULDBLOCK; }
    // Why the lock is not held.
    std::string whyNotHeld(const std::string& folder) const
    {
        return error_ == EWOULDBLOCK ? "another writer or program holds the folder " + folder
                                     : "cannot lock the folder " + folder + ": " + std::strerror(error_);
    }

private:
    int fd_ = -1;
    bool held_ = false;
    int error_ = 0;
};

} // namespace mw::atomic_file_parts

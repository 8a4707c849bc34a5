#include "foundation/AtomicFile.h"
#include "foundation/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mw {

namespace {

void fail(std::string* error, const std::string& message,
          AtomicFile::FailureLog log = AtomicFile::FailureLog::Line)
{
    if (log == AtomicFile::FailureLog::Line) logLine("AtomicFile: %s", message.c_str());
    if (error) *error = message;
}

std::string errnoText(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const uint8_t* bytes, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

constexpr char kTempInfix[] = ".tmp-";
constexpr size_t kTempSuffixLength = 6; // mkstemp's XXXXXX

bool isTempNameOf(const std::string& entry, const std::string& target)
{
    // "." + target + ".tmp-" + six characters.
    const size_t prefixLength = 1 + target.size() + sizeof kTempInfix - 1;
    return entry.size() == prefixLength + kTempSuffixLength && entry[0] == '.' &&
           entry.compare(1, target.size(), target) == 0 &&
           entry.compare(1 + target.size(), sizeof kTempInfix - 1, kTempInfix) == 0;
}

// Removes the temporary files that earlier writes of the target left behind
// when their process died between creating and renaming them. A writer holds
// an exclusive lock on its temporary file while it lives, and the kernel drops
// the lock with the process, so a file that can be locked has no writer. Any
// doubt (it cannot be opened or locked, it is no longer the file under that
// name) keeps the file.
void removeStaleTemporaries(const std::string& folder, const std::string& target)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTempNameOf(name, target)) continue;
        const std::string path = folder + "/" + name;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat opened {}, named {};
        const bool unheld = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
                            S_ISREG(opened.st_mode) && ::lstat(path.c_str(), &named) == 0 &&
                            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
        if (unheld && ::unlink(path.c_str()) == 0) {
            logLine("AtomicFile: removed %s, which no writer holds", path.c_str());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates the temporary file and locks it (see removeStaleTemporaries). A
// cleaner that locked the new file first, in the moment before our lock,
// removes it; then the locked file has no name left and we make another.
int createLockedTemporary(const std::string& folder, const std::string& target, std::string& tempPath)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        tempPath = folder + "/." + target + kTempInfix + std::string(kTempSuffixLength, 'X');
        int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // Without locks on this file system no cleaner can lock it either.
        if (::flock(fd, LOCK_EX) != 0) return fd;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// The mode a file written at `path` takes: that of the regular file there
// (through a link, as the player set it up), else the usual 0644. A device,
// pipe or folder in the file's place lends nothing: /dev/null's 0666 would
// make the player's data writable by all.
mode_t modeToKeep(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    return 0644;
}

// A rename is only durable once the folder entry itself reaches the disk.
bool syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Defined at the end of this file, beside what keeps a file aside.
std::string placeUnlessAnothers(const std::string& tempPath, const std::string& path, int fd,
                                AtomicFile::Replacing& replacing);

bool sameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Removes the temporary name while it still names the new file (open as
// `fd`): after a trade of names it may hold a file that is not ours to delete.
void removeIfStillNew(const std::string& tempPath, int fd)
{
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) == 0 && ::lstat(tempPath.c_str(), &named) == 0 && sameFile(opened, named))
        ::unlink(tempPath.c_str());
}

} // namespace

bool AtomicFile::write(const std::string& path, const void* data, size_t size, std::string* error,
                       FailureLog log, Replacing* replacing)
{
    auto fail = [&](std::string* reasonOut, const std::string& message) {
        if (log == FailureLog::Line) logLine("AtomicFile: %s", message.c_str());
        if (reasonOut) *reasonOut = message;
    };
    if (path.empty() || path.back() == '/') {
        fail(error, "not a file path: '" + path + "'");
        return false;
    }
    const std::string folder = folderOf(path);
    removeStaleTemporaries(folder, nameOf(path));
    // Hidden name in the same folder: rename() is only atomic within one file system.
    std::string tempPath;
    int fd = createLockedTemporary(folder, nameOf(path), tempPath);
    if (fd < 0) {
        fail(error, errnoText("cannot create a temporary file for", path));
        return false;
    }
    // mkstemp makes the file private (0600); a replaced file keeps its own
    // permissions, a new one gets the usual 0644.
    ::fchmod(fd, modeToKeep(path));

    std::string reason;
    if (!writeAll(fd, static_cast<const uint8_t*>(data), size)) {
        reason = errnoText("cannot write", tempPath);
    } else if (::fsync(fd) != 0) {
        reason = errnoText("cannot flush", tempPath);
    } else if (replacing) {
        reason = placeUnlessAnothers(tempPath, path, fd, *replacing);
    } else if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        reason = errnoText("cannot replace", path);
    }
    if (!reason.empty()) {
        removeIfStillNew(tempPath, fd);
        ::close(fd);
        fail(error, reason);
        return false;
    }
    if (replacing) ::fstat(fd, &replacing->placed);
    // Closed only now: closing drops the lock that tells a cleaner this
    // temporary file is still being written. The data already reached the
    // disk with fsync, so closing can no longer lose it.
    ::close(fd);
    if (!syncFolder(folder)) {
        // The new file is in place, so this is no failure of the write (false
        // promises the old file); only its survival of a power cut is in doubt.
        logLine("AtomicFile: %s", errnoText("cannot flush folder", folder).c_str());
    }
    return true;
}

bool AtomicFile::read(const std::string& path, std::vector<uint8_t>& bytes, std::string* error, size_t limit,
                      int* errorNumber)
{
    bytes.clear();
    if (errorNumber) *errorNumber = 0;
    auto failed = [&](const std::string& what) {
        if (errorNumber) *errorNumber = errno;
        return errnoText(what, path);
    };
    auto refuse = [&](const std::string& reason) {
        if (error) *error = reason;
        bytes.clear();
        bytes.shrink_to_fit();
        return false;
    };
    // Not blocked by a pipe without a writer: it is refused just below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return refuse(failed("cannot open"));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        ::close(fd);
        return refuse("cannot read " + path + (folder ? ": is a folder" : ": is not a regular file"));
    }
    const std::string tooLarge = "cannot read " + path + ": it holds more than " + std::to_string(limit) +
                                 " bytes, more than such a file ever needs";
    if (static_cast<uint64_t>(info.st_size) > limit) {
        ::close(fd);
        return refuse(tooLarge);
    }
    bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            const std::string reason = failed("cannot read");
            ::close(fd);
            return refuse(reason);
        }
        if (got == 0) break;
        // A file that grows while it is read is held to the same bound.
        if (bytes.size() + static_cast<size_t>(got) > limit) {
            ::close(fd);
            return refuse(tooLarge);
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return true;
}

namespace {

// Gives the file at `source` the first free name "<path>.<tag>-<UTC time>[-n]".
// link() refuses to replace an existing file, unlike rename(), so an earlier
// copy is never overwritten. `moved` tells whether the file had to be moved
// there (no second links on this file system, or a folder) rather than
// linked. Failures name `path`, the file the caller keeps.
std::string linkToAsideName(const std::string& source, const std::string& path, const std::string& tag,
                            const char* verb, bool& moved, std::string* error,
                            AtomicFile::FailureLog log = AtomicFile::FailureLog::Line)
{
    moved = false;
    std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = path + "." + tag + "-" + stamp;

    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string target = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        if (::link(source.c_str(), target.c_str()) == 0) return target;
        if (errno == EEXIST) continue;
        if (errno == EPERM || errno == EXDEV || errno == ENOTSUP || errno == EMLINK) {
            // File systems without hard links, and folders: rename after a check.
            if (::access(target.c_str(), F_OK) == 0) continue;
            if (::rename(source.c_str(), target.c_str()) == 0) {
                moved = true;
                return target;
            }
        }
        fail(error, errnoText(std::string("cannot ") + verb, path), log);
        return std::string();
    }
    fail(error, std::string("cannot ") + verb + " " + path + ": too many earlier copies", log);
    return std::string();
}

std::string linkAside(const std::string& path, const std::string& tag, const char* verb, bool& moved,
                      std::string* error, AtomicFile::FailureLog log = AtomicFile::FailureLog::Line)
{
    return linkToAsideName(path, path, tag, verb, moved, error, log);
}

} // namespace

std::string AtomicFile::moveAside(const std::string& path, std::string* error, FailureLog log)
{
    bool moved = false;
    const std::string target = linkAside(path, "corrupt", "move aside", moved, error, log);
    if (!target.empty() && !moved) ::unlink(path.c_str());
    return target;
}

std::string AtomicFile::keepAside(const std::string& path, const std::string& tag, std::string* error,
                                  FailureLog log)
{
    bool moved = false;
    return linkAside(path, tag, "keep aside", moved, error, log);
}

std::string AtomicFile::writeAside(const std::string& path, const std::string& tag, const void* data,
                                   size_t size, std::string* error, FailureLog log)
{
    const std::string folder = folderOf(path);
    removeStaleTemporaries(folder, nameOf(path));
    // Written whole under a hidden name first: a copy cut short by a kill or
    // a full disk never stands under the kept name.
    std::string tempPath;
    int fd = createLockedTemporary(folder, nameOf(path), tempPath);
    if (fd < 0) {
        fail(error, errnoText("cannot create a temporary file for a copy of", path), log);
        return std::string();
    }
    // A copy is as private as the file it copies: whoever may not read that
    // may not read its copy either.
    ::fchmod(fd, modeToKeep(path));
    std::string reason;
    if (!writeAll(fd, static_cast<const uint8_t*>(data), size)) {
        reason = errnoText("cannot write a copy of", path);
    } else if (::fsync(fd) != 0) {
        reason = errnoText("cannot flush a copy of", path);
    }
    std::string kept;
    bool moved = false;
    if (reason.empty()) kept = linkToAsideName(tempPath, path, tag, "keep a copy of", moved, error, log);
    if (!moved) ::unlink(tempPath.c_str());
    ::close(fd);
    if (!reason.empty()) {
        fail(error, reason, log);
        return std::string();
    }
    if (!kept.empty() && !syncFolder(folder)) {
        logLine("AtomicFile: %s", errnoText("cannot flush folder", folder).c_str());
    }
    return kept;
}

namespace {

// Names a file system gives when it cannot trade two names or refuse to replace.
bool cannotTradeNames(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Another's file taken out of the path, under the temporary name `tempPath`:
// kept under "<path>.<tag>-<UTC time>". Failing that (no room for the longer
// name), under a hidden name of the temporary name's length, which no writer
// takes for a temporary file of its own to clean up. The name it is kept as.
std::string keepTakenOut(const std::string& tempPath, const std::string& path, const std::string& tag)
{
    bool moved = false;
    std::string failure;
    const std::string kept = linkToAsideName(tempPath, path, tag, "keep aside", moved, &failure,
                                             AtomicFile::FailureLog::Caller);
    if (!kept.empty()) {
        if (!moved) ::unlink(tempPath.c_str());
        return kept;
    }
    constexpr size_t infixLength = sizeof kTempInfix - 1;
    std::string hidden = tempPath;
    hidden.replace(hidden.size() - kTempSuffixLength - infixLength, infixLength, ".out-");
    if (::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, hidden.c_str(), RENAME_NOREPLACE) == 0)
        return hidden;
    logLine("AtomicFile: the file taken out of %s stays as %s: %s; %s", path.c_str(), tempPath.c_str(),
            failure.c_str(), std::strerror(errno));
    return tempPath;
}

// The new file (open as `fd`) and the file at the path have traded places;
// the one taken out is under the temporary name now.
std::string judgeTakenOut(const std::string& tempPath, const std::string& path, int fd,
                          AtomicFile::Replacing& replacing)
{
    if (replacing.isOwn(tempPath)) {
        ::unlink(tempPath.c_str());
        return std::string();
    }
    replacing.refused = true;
    const std::string refusal = "another's file stood at " + path + ", and is not written over";
    struct stat ours {}, there {};
    const bool stillOurs
        = ::fstat(fd, &ours) == 0 && ::lstat(path.c_str(), &there) == 0 && sameFile(ours, there);
    if (stillOurs && ::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        // Back in place. What came out is the new file, unless yet another
        // file took the path in the moment between the look and the trade.
        struct stat out {};
        if (::lstat(tempPath.c_str(), &out) == 0 && sameFile(ours, out)) return refusal;
        replacing.keptAs = keepTakenOut(tempPath, path, replacing.keepTag);
        return refusal + "; the file that came in meanwhile is kept as " + replacing.keptAs;
    }
    // The path changed again meanwhile: putting this file back would take
    // out the one there now.
    replacing.keptAs = keepTakenOut(tempPath, path, replacing.keepTag);
    return refusal + "; it is kept as " + replacing.keptAs;
}

// Where the file system cannot trade names, the file at the path is judged
// just before the rename. A file put there between that look and the rename
// (the time to read the file and compare it) is still replaced unseen.
std::string placeAfterALook(const std::string& tempPath, const std::string& path,
                            AtomicFile::Replacing& replacing)
{
    struct stat there {};
    if (::lstat(path.c_str(), &there) == 0 && !replacing.isOwn(path)) {
        replacing.refused = true;
        return "another's file stands at " + path + ", and is not written over";
    }
    if (::rename(tempPath.c_str(), path.c_str()) != 0) return errnoText("cannot replace", path);
    return std::string();
}

std::string placeUnlessAnothers(const std::string& tempPath, const std::string& path, int fd,
                                AtomicFile::Replacing& replacing)
{
    const char* from = tempPath.c_str();
    const char* to = path.c_str();
    // A file that comes and goes between the two calls sends the loop round again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return std::string();
        if (cannotTradeNames(errno)) return placeAfterALook(tempPath, path, replacing);
        if (errno != EEXIST) return errnoText("cannot replace", path);
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0)
            return judgeTakenOut(tempPath, path, fd, replacing);
        if (cannotTradeNames(errno)) return placeAfterALook(tempPath, path, replacing);
        if (errno != ENOENT) return errnoText("cannot replace", path);
    }
    return "cannot replace " + path + ": files keep coming and going there";
}

} // namespace

} // namespace mw

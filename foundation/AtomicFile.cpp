// The atomic file's writes, reads, trades and keeps; what writers that died
// leave taken out of a path is settled beside it (AtomicFileLeftovers.cpp).

#include "foundation/AtomicFile.h"
#include "foundation/AtomicFileParts.h"
#include "foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mw {

namespace atomic_file_parts {

void fail(std::string* error, const std::string& message, AtomicFile::FailureLog log)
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

bool isHiddenNameOf(const std::string& entry, const std::string& target, const char* infix)
{
    const size_t infixLength = std::strlen(infix);
    const size_t prefixLength = 1 + target.size() + infixLength;
    return entry.size() == prefixLength + kTempSuffixLength && entry[0] == '.' &&
           entry.compare(1, target.size(), target) == 0 &&
           entry.compare(1 + target.size(), infixLength, infix) == 0;
}

bool sameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool sameBytes(const std::string& one, const std::string& other)
{
    std::vector<uint8_t> oneBytes;
    return AtomicFile::read(one, oneBytes) && AtomicFile::holdsBytes(other, oneBytes.data(), oneBytes.size());
}

bool cannotTradeNames(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

int lockUnheldTemporary(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat opened {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
        && ::lstat(file.c_str(), &named) == 0 && sameFile(opened, named))
        return fd;
    ::close(fd);
    return -1;
}

} // namespace atomic_file_parts

using namespace atomic_file_parts;

namespace {

bool isTempNameOf(const std::string& entry, const std::string& target)
{
    return isHiddenNameOf(entry, target, kTempInfix);
}

// Removes the temporary files that earlier writes of the target left behind
// when their process died between creating and renaming them. A writer holds
// an exclusive lock on its temporary file while it lives, and the kernel drops
// the lock with the process, so a file that can be locked has no writer. Any
// doubt (it cannot be opened or locked, it is no longer the file under that
// name) keeps the file. With `settling`, files taken out of the path by a
// writer that died are settled too (AtomicFile::settleTakenOut, with its
// judge and its note of each keep; the files kept are added to `kept`),
// while no live writer is between a trade and its judgement.
struct Settling {
    AtomicFile::JudgeLeftovers judge;
    AtomicFile::NoteKeep noteKeep;
    std::vector<AtomicFile::KeptFile>* kept = nullptr;
};
void removeStaleTemporaries(const std::string& folder, const std::string& target, const Settling* settling)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    bool takenOut = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        takenOut = takenOut || isHiddenNameOf(name, target, kTakenOutInfix);
        if (!isTempNameOf(name, target)) continue;
        const std::string path = folder + "/" + name;
        const int fd = lockUnheldTemporary(path);
        if (fd < 0) continue;
        if (::unlink(path.c_str()) == 0)
            logLine("AtomicFile: removed %s, which no writer holds", path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
    if (!takenOut || !settling) return;
    std::vector<AtomicFile::KeptFile> settled
        = AtomicFile::settleTakenOut(folder + "/" + target, settling->judge, settling->noteKeep);
    if (settling->kept) settling->kept->insert(settling->kept->end(), settled.begin(), settled.end());
}

// The clean-up a write or delete runs first, with the writer's judge where it has one.
Settling settlingFor(AtomicFile::Replacing* replacing)
{
    if (!replacing) return Settling{};
    return Settling{replacing->judgeLeftovers, replacing->noteKeep, &replacing->leftoversKept};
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
// (through a link, as the player set it up), else a new file's. A device,
// pipe or folder in the file's place lends nothing: /dev/null's 0666 would
// make the player's data writable by all. The owner may always read what is
// written: a file no one may read (another's, kept aside) would otherwise
// lend a save the game cannot read back.
mode_t modeToKeep(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return (info.st_mode & 07777) | S_IRUSR;
    return AtomicFile::newFileMode();
}

// The process's umask as the kernel reports it ("Umask:\t0022"), read
// without setting it: umask() can only be read by changing it, for every
// thread at once. -1 where it cannot be read.
int umaskNow()
{
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return -1;
    char line[256];
    int mask = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "Umask:", 6) != 0) continue;
        char* end = nullptr;
        const long value = std::strtol(line + 6, &end, 8);
        if (end != line + 6 && value >= 0 && value <= 0777) mask = int(value);
        break;
    }
    std::fclose(status);
    return mask;
}

// Defined at the end of this file, beside what keeps a file aside.
std::string placeUnlessAnothers(std::string& current, const std::string& path, int fd,
                                AtomicFile::Replacing& replacing, std::unique_ptr<FolderLock>& trading);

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
    if (path.empty() || path.back() == '/') {
        fail(error, "not a file path: '" + path + "'", log);
        return false;
    }
    const std::string folder = folderOf(path);
    const Settling settling = settlingFor(replacing);
    removeStaleTemporaries(folder, nameOf(path), &settling);
    // Hidden name in the same folder: rename() is only atomic within one file system.
    std::string tempPath;
    int fd = createLockedTemporary(folder, nameOf(path), tempPath);
    if (fd < 0) {
        fail(error, errnoText("cannot create a temporary file for", path), log);
        return false;
    }
    // mkstemp makes the file private (0600); a replaced file keeps its own
    // permissions, a new one gets what the umask leaves.
    ::fchmod(fd, replacing && !replacing->lendMode ? newFileMode() : modeToKeep(path));

    std::string reason;
    // The new file's name: the temporary one, until a trade moves it.
    std::string current = tempPath;
    // Held from before a trade of names until its outcome is settled.
    std::unique_ptr<FolderLock> trading;
    if (!writeAll(fd, data, size)) {
        reason = errnoText("cannot write", tempPath);
    } else if (::fsync(fd) != 0) {
        reason = errnoText("cannot flush", tempPath);
    } else if (replacing) {
        reason = placeUnlessAnothers(current, path, fd, *replacing, trading);
    } else if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        reason = errnoText("cannot replace", path);
    }
    const bool placed = reason.empty() || (replacing && replacing->othersKeptAside);
    if (!placed) removeIfStillNew(current, fd);
    if (replacing && placed) ::fstat(fd, &replacing->placed);
    // The trade back and a file kept aside reach the disk as the trade did.
    const bool flushed = syncFolder(folder);
    // Released only once the file taken out is dealt with and on disk.
    trading.reset();
    // Closed only now: closing drops the lock that tells a cleaner this
    // temporary file is still being written. The data already reached the
    // disk with fsync, so closing can no longer lose it.
    ::close(fd);
    if (!reason.empty()) {
        // Written with the other file kept aside, the reason is a note to log or tell.
        fail(error, reason, log);
        return placed;
    }
    if (!flushed) {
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

namespace atomic_file_parts {

std::string linkToAsideName(const std::string& source, const std::string& path, const std::string& tag,
                            const char* verb, bool& moved, std::string* error, AtomicFile::FailureLog log,
                            const AtomicFile::BeforeKeep& beforeKeep)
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
        struct stat taken {};
        // A name in use is passed over before anyone hears of it.
        if (::lstat(target.c_str(), &taken) == 0) continue;
        if (beforeKeep) beforeKeep(target);
        if (::link(source.c_str(), target.c_str()) == 0) return target;
        if (errno == EEXIST) continue;
        if (errno == EPERM || errno == EXDEV || errno == ENOTSUP || errno == EMLINK) {
            // File systems without hard links (vfat, exFAT), links the kernel
            // refuses (another user's file under protected hard links), and
            // folders: the file moves to the name, which must still be free
            // as it lands, since another keep may take it meanwhile.
            if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
                moved = true;
                return target;
            }
            if (errno == EEXIST) continue;
            // Only a file system that cannot refuse to replace is left with a look, then a rename.
            if (errno == EINVAL || errno == ENOSYS) {
                if (::access(target.c_str(), F_OK) == 0) continue;
                if (::rename(source.c_str(), target.c_str()) == 0) {
                    moved = true;
                    return target;
                }
            }
        }
        fail(error, errnoText(std::string("cannot ") + verb, path), log);
        return std::string();
    }
    fail(error, std::string("cannot ") + verb + " " + path + ": too many earlier copies", log);
    return std::string();
}

} // namespace atomic_file_parts

bool AtomicFile::writeAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool AtomicFile::lockBriefly(int fd, int operation)
{
    // By the clock, not by a count of tries: on a busy machine each pause may run long.
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(FolderLock::kBriefWaitMilliseconds);
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            return false;
        ::usleep(FolderLock::kRetryMicroseconds);
    }
}

bool AtomicFile::whileFolderIdle(const std::string& path, const std::function<void()>& run)
{
    const FolderLock idle(folderOf(path), LOCK_EX, FolderLock::Wait::Not);
    if (!idle.held()) return false;
    run();
    return true;
}

bool AtomicFile::syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

mode_t AtomicFile::newFileMode()
{
    // Where the umask cannot be read, the usual umask's answer.
    const int mask = umaskNow();
    const mode_t mode = mask < 0 ? mode_t(0644) : mode_t(0666 & ~mask);
    return mode | S_IRUSR;
}

namespace {

// The folder's lock, held shared by a keep whose caller hears of each name
// before it is tried, from before the first until the file is kept: a caller
// that drops notes of names whose file is not there does so only under the
// exclusive lock (AtomicFile::whileFolderIdle), so never in between. True
// with nothing held for a keep no one hears of, or where no lock can be had
// here at all; false (the reason given) when another holds the folder.
bool holdForKeep(const std::string& path, const AtomicFile::BeforeKeep& beforeKeep, const char* verb,
                 std::unique_ptr<FolderLock>& held, std::string* error, AtomicFile::FailureLog log)
{
    if (!beforeKeep) return true;
    const std::string folder = folderOf(path);
    held = std::make_unique<FolderLock>(folder, LOCK_SH, FolderLock::Wait::Briefly);
    if (held->mayTrade()) return true;
    fail(error, std::string("cannot ") + verb + " " + path + ": " + held->whyNotHeld(folder), log);
    return false;
}

} // namespace

std::string AtomicFile::moveAside(const std::string& path, std::string* error, FailureLog log,
                                  const BeforeKeep& beforeKeep)
{
    std::unique_ptr<FolderLock> held;
    if (!holdForKeep(path, beforeKeep, "move aside", held, error, log)) return std::string();
    // A move that died between its link and the unlink left the file under
    // a kept name already: that name is all it needs.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && info.st_nlink > 1 && !S_ISDIR(info.st_mode)) {
        const std::string kept = keptBeside(path, {"corrupt-"}, [&](const std::string&, const struct stat& other) {
            return sameFile(other, info);
        });
        if (!kept.empty()) {
            if (beforeKeep) beforeKeep(kept);
            if (::unlink(path.c_str()) == 0) return kept;
        }
    }
    bool moved = false;
    const std::string target
        = linkToAsideName(path, path, "corrupt", "move aside", moved, error, log, beforeKeep);
    if (!target.empty() && !moved) ::unlink(path.c_str());
    return target;
}

std::string AtomicFile::keepAside(const std::string& path, const std::string& tag, std::string* error,
                                  FailureLog log, const BeforeKeep& beforeKeep)
{
    std::unique_ptr<FolderLock> held;
    if (!holdForKeep(path, beforeKeep, "keep aside", held, error, log)) return std::string();
    bool moved = false;
    return linkToAsideName(path, path, tag, "keep aside", moved, error, log, beforeKeep);
}

std::string AtomicFile::keepBeside(const std::string& file, const std::string& path, const std::string& tag,
                                   std::string* error, FailureLog log)
{
    struct stat info {};
    if (::lstat(file.c_str(), &info) == 0 && info.st_nlink > 1 && !S_ISDIR(info.st_mode)) {
        const std::string tagged = tag + "-";
        auto same = [&](const std::string&, const struct stat& other) { return sameFile(other, info); };
        const std::string kept = keptBeside(path, {tagged}, same);
        if (!kept.empty()) return kept;
    }
    bool moved = false;
    return linkToAsideName(file, path, tag, "keep aside", moved, error, log);
}

std::string AtomicFile::keptBeside(const std::string& path, std::initializer_list<std::string_view> tags,
                                   const std::function<bool(const std::string&, const struct stat&)>& matches)
{
    const std::string folder = folderOf(path);
    const std::string stem = nameOf(path) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::string();
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        const bool tagged = std::any_of(tags.begin(), tags.end(), [&](std::string_view tag) {
            return name.size() > stem.size() + tag.size() && name.starts_with(stem)
                   && name.substr(stem.size()).starts_with(tag);
        });
        if (!tagged) continue;
        const std::string candidate = folder + "/" + std::string(name);
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) == 0 && matches(candidate, info)) {
            found = candidate;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string AtomicFile::keptNameOf(const std::string& path, const struct stat& file)
{
    if (S_ISDIR(file.st_mode)) return std::string();
    return keptBeside(path, {""},
                      [&](const std::string&, const struct stat& other) { return sameFile(other, file); });
}

bool AtomicFile::holdsBytes(const std::string& file, const void* bytes, size_t size)
{
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) != size)
        return false;
    std::vector<uint8_t> held;
    return read(file, held, nullptr, size) && held.size() == size
           && (size == 0 || std::memcmp(held.data(), bytes, size) == 0);
}

std::string AtomicFile::writeAside(const std::string& path, const std::string& tag, const void* data,
                                   size_t size, std::string* error, FailureLog log, const BeforeKeep& beforeKeep)
{
    const std::string folder = folderOf(path);
    // Leftovers of a writer that died are left to a settle with the writer's
    // judge (the next write of the path, or the next start): settled without
    // it, the writer's own would be kept, and no one would be told of them.
    removeStaleTemporaries(folder, nameOf(path), nullptr);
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
    if (!writeAll(fd, data, size)) {
        reason = errnoText("cannot write a copy of", path);
    } else if (::fsync(fd) != 0) {
        reason = errnoText("cannot flush a copy of", path);
    }
    std::string kept;
    bool moved = false;
    std::unique_ptr<FolderLock> held;
    if (reason.empty() && holdForKeep(path, beforeKeep, "keep a copy of", held, error, log))
        kept = linkToAsideName(tempPath, path, tag, "keep a copy of", moved, error, log, beforeKeep);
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

// The new file (open as `fd`) and the file at the path have traded places;
// the one taken out is under the taken-out name `taken` now. The caller
// holds the folder's lock for trades. "" when the new file may stay; else
// why not (`replacing.refused`), or the note that it stays while the other
// is kept aside (`replacing.othersKeptAside`).
std::string judgeTakenOut(const std::string& taken, const std::string& path, int fd,
                          AtomicFile::Replacing& replacing)
{
    if (replacing.isOwn(taken)) {
        ::unlink(taken.c_str());
        return std::string();
    }
    const std::string refusal = "another's file stood at " + path + ", and is not written over";
    std::string where;
    struct stat ours {}, there {};
    const bool haveOurs = ::fstat(fd, &ours) == 0;
    if (haveOurs && ::lstat(path.c_str(), &there) == 0 && sameFile(ours, there)) {
        if (::renameat2(AT_FDCWD, taken.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
            // Back in place. What came out is the new file (the caller
            // removes it), unless yet another file took the path in the
            // moment between the look and the trade.
            replacing.refused = true;
            struct stat out {};
            if (::lstat(taken.c_str(), &out) == 0 && sameFile(ours, out)) return refusal;
            replacing.keptAs = keepTakenOut(taken, path, replacing.keepTag, where, replacing.noteKeep,
                                            AtomicFile::KeptFile::Why::PathTakenAgain);
            return refusal + "; the file that came in meanwhile: " + where;
        }
        const int tradeError = errno;
        if (::lstat(path.c_str(), &there) == 0 && sameFile(ours, there)) {
            // The trade back itself failed: the new file stays in place, and
            // the other is kept beside it.
            replacing.othersKeptAside = true;
            replacing.keptAs = keepTakenOut(taken, path, replacing.keepTag, where, replacing.noteKeep,
                                            AtomicFile::KeptFile::Why::NotPutBack);
            return "another's file stood at " + path + " and could not be put back ("
                   + std::strerror(tradeError) + "), so the new file stays in its place; " + where;
        }
    }
    // The path changed meanwhile. Emptied, it takes the file back; holding
    // yet another file, it keeps that one, and this one is kept aside.
    replacing.refused = true;
    if (::renameat2(AT_FDCWD, taken.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return refusal;
    replacing.keptAs = keepTakenOut(taken, path, replacing.keepTag, where, replacing.noteKeep,
                                    AtomicFile::KeptFile::Why::PathTakenAgain);
    return refusal + "; " + where;
}

// Where the file system cannot trade names, the file at the path is judged
// just before the rename. A file put there between that look and the rename
// (the time to read the file and compare it) is still replaced unseen.
std::string placeAfterALook(const std::string& current, const std::string& path,
                            AtomicFile::Replacing& replacing)
{
    struct stat there {};
    if (::lstat(path.c_str(), &there) == 0 && !replacing.isOwn(path)) {
        replacing.refused = true;
        return "another's file stands at " + path + ", and is not written over";
    }
    if (::rename(current.c_str(), path.c_str()) != 0) return errnoText("cannot replace", path);
    return std::string();
}

std::string placeUnlessAnothers(std::string& current, const std::string& path, int fd,
                                AtomicFile::Replacing& replacing, std::unique_ptr<FolderLock>& trading)
{
    const char* to = path.c_str();
    // A file that comes and goes between the two calls sends the loop round again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (::renameat2(AT_FDCWD, current.c_str(), AT_FDCWD, to, RENAME_NOREPLACE) == 0) return std::string();
        if (cannotTradeNames(errno)) return placeAfterALook(current, path, replacing);
        if (errno != EEXIST) return errnoText("cannot replace", path);
        if (!trading) {
            // Traded from a name of its own: the file taken out lands there,
            // where no clean-up of temporary files reaches it. Never without
            // the lock where locks exist: a clean-up would judge that file too.
            trading = std::make_unique<FolderLock>(folderOf(path), LOCK_SH, FolderLock::Wait::Briefly);
            if (!trading->mayTrade()) {
                replacing.folderHeld = trading->heldByAnother();
                return "cannot replace " + path + ": " + trading->whyNotHeld(folderOf(path));
            }
            std::string out;
            if (!moveToTakenOutName(current, path, replacing.tradeToken, out))
                return errnoText("cannot replace", path);
            current = out;
        }
        if (::renameat2(AT_FDCWD, current.c_str(), AT_FDCWD, to, RENAME_EXCHANGE) == 0)
            return judgeTakenOut(current, path, fd, replacing);
        if (cannotTradeNames(errno)) return placeAfterALook(current, path, replacing);
        if (errno != ENOENT) return errnoText("cannot replace", path);
    }
    return "cannot replace " + path + ": files keep coming and going there";
}

} // namespace

bool AtomicFile::removeUnlessAnothers(const std::string& path, Replacing& replacing, bool* removed,
                                      std::string* error, FailureLog log)
{
    if (removed) *removed = false;
    const std::string folder = folderOf(path);
    const Settling settling = settlingFor(&replacing);
    removeStaleTemporaries(folder, nameOf(path), &settling);
    const FolderLock trading(folder, LOCK_SH, FolderLock::Wait::Briefly);
    if (!trading.mayTrade()) {
        replacing.folderHeld = trading.heldByAnother();
        fail(error, "cannot delete " + path + ": " + trading.whyNotHeld(folder), log);
        return false;
    }
    std::string taken;
    if (!moveToTakenOutName(path, path, std::string(), taken)) {
        if (errno == ENOENT) return true;
        if (!cannotTradeNames(errno)) {
            fail(error, errnoText("cannot delete", path), log);
            return false;
        }
        // No refusing rename here: the file is judged where it stands.
        if (!replacing.isOwn(path)) {
            replacing.refused = true;
            fail(error, "another's file stands at " + path + ", and is not deleted", log);
            return false;
        }
        taken = path;
    } else if (!replacing.isOwn(taken)) {
        // Put back, unless the path was taken meanwhile.
        replacing.refused = true;
        std::string refusal = "another's file stood at " + path + ", and is not deleted";
        if (::renameat2(AT_FDCWD, taken.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
            std::string where;
            replacing.keptAs = keepTakenOut(taken, path, replacing.keepTag, where, replacing.noteKeep,
                                            AtomicFile::KeptFile::Why::PathTakenAgain);
            refusal += "; " + where;
        }
        syncFolder(folder);
        fail(error, refusal, log);
        return false;
    }
    if (::unlink(taken.c_str()) != 0) {
        const std::string reason = errnoText("cannot delete", path);
        // Not deleted: it goes back where it was, if it can, and reaches the disk there.
        if (taken != path) {
            ::renameat2(AT_FDCWD, taken.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
            syncFolder(folder);
        }
        fail(error, reason, log);
        return false;
    }
    if (removed) *removed = true;
    syncFolder(folder);
    return true;
}

} // namespace mw

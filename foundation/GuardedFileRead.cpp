#include "foundation/GuardedFileRead.h"

#include <cerrno>
#include <sys/stat.h>

#include <filesystem>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"

namespace mw {

GuardedReadResult readGuardedFileQuietly(const std::string& path, size_t limit, const GuardedDecode& decode,
                                         WhenUnreadable whenUnreadable, const AtomicFile::BeforeKeep& beforeMove)
{
    GuardedReadResult result;
    struct stat info {};
    if (path.empty() || (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))) {
        result.outcome = GuardedRead::NoFile;
        return result;
    }
    std::vector<uint8_t> bytes;
    int failure = 0;
    if (!AtomicFile::read(path, bytes, &result.reason, limit, &failure)) {
        // Maybe readable later: keep it, and keep every write off it.
        result.outcome = GuardedRead::Unreadable;
        result.mayPassLater = failure == EMFILE || failure == ENFILE || failure == ENOMEM;
        if (whenUnreadable == WhenUnreadable::MoveAside) {
            std::string moveError;
            result.movedTo = AtomicFile::moveAside(path, &moveError, AtomicFile::FailureLog::Caller, beforeMove);
            if (result.movedTo.empty()) {
                result.reason += "; cannot move it aside: " + moveError;
            } else {
                result.outcome = GuardedRead::MovedAside;
            }
        }
        return result;
    }
    std::string error;
    result.decoded = true;
    if (decode(bytes, &error)) {
        result.outcome = GuardedRead::Read;
        return result;
    }
    result.reason = error.empty() ? std::string("its content does not decode") : error;
    std::string moveError;
    result.movedTo = AtomicFile::moveAside(path, &moveError, AtomicFile::FailureLog::Caller, beforeMove);
    if (result.movedTo.empty()) {
        // Still in the way: writing over it would lose what may be rescued.
        result.reason += "; cannot move it aside: " + moveError;
        result.outcome = GuardedRead::Unreadable;
        return result;
    }
    result.outcome = GuardedRead::MovedAside;
    return result;
}

namespace {

// Tells of every outcome but NoFile and Read, naming the file as `logName`.
GuardedRead logOutcome(const GuardedReadResult& result, const std::string& logName, std::string* movedTo)
{
    switch (result.outcome) {
    case GuardedRead::NoFile:
    case GuardedRead::Read:
        break;
    case GuardedRead::Unreadable:
        logLine("%s cannot be read (%s); it is left as it is and not written until it can be read",
                logName.c_str(), result.reason.c_str());
        break;
    case GuardedRead::MovedAside:
        logLine("%s is unreadable (%s); moved aside to %s, starting empty", logName.c_str(), result.reason.c_str(),
                result.movedTo.c_str());
        if (movedTo) *movedTo = result.movedTo;
        break;
    }
    return result.outcome;
}

} // namespace

GuardedRead readGuardedFile(const std::string& path, const std::string& logName, size_t limit,
                            const GuardedDecode& decode, std::string* movedTo)
{
    if (movedTo) movedTo->clear();
    return logOutcome(readGuardedFileQuietly(path, limit, decode), logName, movedTo);
}

namespace {

UnreadableFiles::Stamp stampOf(const std::string& path)
{
    UnreadableFiles::Stamp stamp;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        stamp.error = errno;
        return stamp;
    }
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.links = info.st_nlink;
    stamp.size = uint64_t(info.st_size);
    stamp.mode = info.st_mode;
    stamp.owner = info.st_uid;
    stamp.group = info.st_gid;
    stamp.modified = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changed = int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

// The folder's part in whether a file can be taken: whether it may be
// searched and take new names. Its times change with every file written
// beside, which says nothing of this one.
UnreadableFiles::Stamp folderStampOf(const std::string& path)
{
    UnreadableFiles::Stamp stamp = stampOf(std::filesystem::path(path).parent_path().string());
    stamp.links = stamp.size = 0;
    stamp.modified = stamp.changed = 0;
    return stamp;
}

bool isNothingThere(const UnreadableFiles::Stamp& stamp)
{
    return stamp.error == ENOENT || stamp.error == ENOTDIR;
}

} // namespace

GuardedReadResult UnreadableFiles::readQuietly(const std::string& path, size_t limit,
                                               const GuardedDecode& decode, WhenUnreadable whenUnreadable)
{
    // Taken before the read: a change made while it runs is a change since.
    const Stamp file = stampOf(path);
    const Stamp folder = folderStampOf(path);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (const auto found = findings_.find(path); found != findings_.end()) {
            const Finding& finding = found->second;
            const bool unchanged = finding.file == file && finding.folder == folder;
            if (unchanged && !finding.mayPassLater && !isNothingThere(file)) {
                GuardedReadResult result;
                result.outcome = GuardedRead::Unreadable;
                result.reason = finding.reason;
                result.toldBefore = true;
                return result;
            }
        }
    }
    GuardedReadResult result = readGuardedFileQuietly(path, limit, decode, whenUnreadable);
    std::lock_guard<std::mutex> guard(lock_);
    if (result.outcome != GuardedRead::Unreadable) {
        findings_.erase(path);
        return result;
    }
    Finding& finding = findings_[path];
    finding.file = file;
    finding.folder = folder;
    finding.mayPassLater = result.mayPassLater;
    finding.reason = result.reason;
    result.toldBefore = !finding.toldReasons.insert(result.reason).second;
    return result;
}

GuardedRead UnreadableFiles::read(const std::string& path, const std::string& logName, size_t limit,
                                  const GuardedDecode& decode, std::string* movedTo)
{
    if (movedTo) movedTo->clear();
    const GuardedReadResult result = readQuietly(path, limit, decode);
    if (result.toldBefore) return result.outcome;
    return logOutcome(result, logName, movedTo);
}

bool UnreadableFiles::holds(const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock_);
    return findings_.count(path) != 0;
}

void UnreadableFiles::clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    findings_.clear();
}

} // namespace mw

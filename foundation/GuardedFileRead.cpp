#include "foundation/GuardedFileRead.h"

#include <cerrno>
#include <sys/stat.h>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"

namespace mw {

GuardedReadResult readGuardedFileQuietly(const std::string& path, size_t limit, const GuardedDecode& decode)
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
    result.movedTo = AtomicFile::moveAside(path, &moveError, AtomicFile::FailureLog::Caller);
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
        logLine("%s cannot be read (%s); it is left as it is and not written this run", logName.c_str(),
                result.reason.c_str());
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

GuardedReadResult UnreadableFiles::readQuietly(const std::string& path, size_t limit,
                                               const GuardedDecode& decode)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (const auto found = reasons_.find(path); found != reasons_.end()) {
            GuardedReadResult result;
            result.outcome = GuardedRead::Unreadable;
            result.reason = found->second;
            result.foundBefore = true;
            return result;
        }
    }
    GuardedReadResult result = readGuardedFileQuietly(path, limit, decode);
    if (result.outcome == GuardedRead::Unreadable && !result.mayPassLater) {
        std::lock_guard<std::mutex> guard(lock_);
        reasons_.emplace(path, result.reason);
    }
    return result;
}

GuardedRead UnreadableFiles::read(const std::string& path, const std::string& logName, size_t limit,
                                  const GuardedDecode& decode, std::string* movedTo)
{
    if (movedTo) movedTo->clear();
    const GuardedReadResult result = readQuietly(path, limit, decode);
    if (result.foundBefore) return result.outcome;
    return logOutcome(result, logName, movedTo);
}

void UnreadableFiles::clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    reasons_.clear();
}

} // namespace mw

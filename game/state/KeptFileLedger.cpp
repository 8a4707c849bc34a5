#include "game/state/KeptFileLedger.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Log.h"
#include "foundation/Paths.h"

namespace mw {

namespace {

using Kept = AtomicFile::KeptFile;

constexpr const char* kLedgerName = ".supersave.plist.untold";
// A ledger far beyond what any run notes is no ledger of the game's: passed over.
constexpr size_t kLargestLedger = size_t(1) << 20;

constexpr std::pair<Kept::Why, std::string_view> kWhyWords[] = {
    {Kept::Why::NotPutBack, "not-put-back"},
    {Kept::Why::PathTakenAgain, "path-taken-again"},
    {Kept::Why::LeftByACrash, "left-by-a-crash"},
    {Kept::Why::WritersNewest, "writers-newest"},
    {Kept::Why::Damaged, "damaged"},
    {Kept::Why::PartCopy, "part-copy"},
};

std::string_view wordOf(Kept::Why why)
{
    for (const auto& [each, word] : kWhyWords) {
        if (each == why) return word;
    }
    return kWhyWords[0].second;
}

// Whether `name` is a plain name in the save's folder, as the game keeps files under.
bool isPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
           && name.find('\0') == std::string_view::npos;
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Notes and crossings-off of one process, one at a time; other processes
// wait on the ledger's own lock.
std::mutex& ledgerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The ledger, open to read and append and locked, as it stands under its
// name (not one another process removed while this one waited); -1 when
// there is none and `create` is false, or it cannot be opened (errno).
int openLocked(bool create)
{
    const std::string file = KeptFileLedger::path();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0),
                              0600);
        if (fd < 0) return -1;
        // Without locks on this file system, the process's own mutex is all there is.
        if (::flock(fd, LOCK_EX) != 0) return fd;
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::lstat(file.c_str(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    errno = EBUSY;
    return -1;
}

// The ledger's bytes through `fd`, within the bound; false when it cannot be read.
bool readAll(int fd, std::string& text)
{
    text.clear();
    char chunk[4096];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        if (text.size() + size_t(got) > kLargestLedger) return false;
        text.append(chunk, size_t(got));
        at += got;
    }
}

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(size_t(written));
    }
    return true;
}

// Appends `records` (whole lines) to the open, locked ledger and flushes
// them; a line a crash cut short is ended first, so it spoils no other.
bool append(int fd, std::string records)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    char last = '\n';
    if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) != 1) return false;
    if (last != '\n') records.insert(records.begin(), '\n');
    if (!writeAll(fd, records) || ::fsync(fd) != 0) return false;
    // A new ledger lasts only once its name reaches the disk too.
    return info.st_size > 0 || AtomicFile::syncFolder(Paths::documentsDirectory());
}

// The ledger's notes, owed minus crossed off, in the order noted; whole
// lines only (a crash may cut the last short).
std::vector<Kept> parse(std::string_view text, int& notUnderstood)
{
    std::vector<Kept> owed;
    notUnderstood = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) break;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (line.empty()) continue;
        const size_t tab = line.find('\t');
        const std::string_view verb = line.substr(0, tab);
        const std::string_view rest = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        std::string_view name = rest;
        std::optional<Kept::Why> why;
        if (verb == "owed") {
            const size_t second = rest.find('\t');
            const std::string_view word = rest.substr(0, second);
            name = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
            for (const auto& [each, known] : kWhyWords) {
                if (known == word) why = each;
            }
        }
        if ((verb != "owed" && verb != "told") || (verb == "owed" && !why) || !isPlainName(name)) {
            ++notUnderstood;
            continue;
        }
        std::erase_if(owed, [&](const Kept& kept) { return kept.name == name; });
        if (why) owed.push_back(Kept{std::string(name), *why});
    }
    return owed;
}

// Drops the notes whose file is gone (the player moved or deleted it), and
// names the rest by their path.
std::vector<Kept> stillThere(std::vector<Kept> owed)
{
    std::vector<Kept> there;
    for (Kept& kept : owed) {
        kept.name = Paths::documentsPath(kept.name);
        struct stat info {};
        if (::lstat(kept.name.c_str(), &info) == 0) there.push_back(std::move(kept));
    }
    return there;
}

} // namespace

std::string KeptFileLedger::path()
{
    return Paths::documentsPath(kLedgerName);
}

bool KeptFileLedger::owe(const AtomicFile::KeptFile& kept)
{
    const std::string name = nameOf(kept.name);
    if (!isPlainName(name)) return false;
    std::lock_guard<std::mutex> guard(ledgerMutex());
    const int fd = openLocked(true);
    if (fd < 0) return false;
    const bool noted = append(fd, "owed\t" + std::string(wordOf(kept.why)) + "\t" + name + "\n");
    ::close(fd);
    return noted;
}

std::vector<AtomicFile::KeptFile> KeptFileLedger::owed()
{
    std::lock_guard<std::mutex> guard(ledgerMutex());
    const int fd = openLocked(false);
    if (fd < 0) {
        if (errno != ENOENT) logLine("Save: cannot read %s: %s", path().c_str(), std::strerror(errno));
        return {};
    }
    std::string text;
    if (!readAll(fd, text)) {
        ::close(fd);
        logLine("Save: cannot read %s: it cannot be read whole, or holds more than %zu bytes; passed over",
                path().c_str(), kLargestLedger);
        return {};
    }
    int notUnderstood = 0;
    std::vector<Kept> owed = stillThere(parse(text, notUnderstood));
    if (notUnderstood > 0) logLine("Save: %d lines of %s are not understood; passed over", notUnderstood,
                                   path().c_str());
    // A run killed after it crossed off its last note, before the ledger went.
    if (owed.empty()) ::unlink(path().c_str());
    ::close(fd);
    return owed;
}

void KeptFileLedger::told(const std::vector<AtomicFile::KeptFile>& told)
{
    if (told.empty()) return;
    std::lock_guard<std::mutex> guard(ledgerMutex());
    const int fd = openLocked(false);
    if (fd < 0) return; // nothing owed, or nothing to cross off in
    std::string records;
    for (const Kept& kept : told) {
        const std::string name = nameOf(kept.name);
        if (isPlainName(name)) records += "told\t" + name + "\n";
    }
    std::string text;
    int notUnderstood = 0;
    if (append(fd, records) && readAll(fd, text) && stillThere(parse(text, notUnderstood)).empty()) {
        // Removed while still locked: a note another process waits to add
        // then finds the name gone, and starts a new ledger.
        ::unlink(path().c_str());
        AtomicFile::syncFolder(Paths::documentsDirectory());
    }
    ::close(fd);
}

} // namespace mw

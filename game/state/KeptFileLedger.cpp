#include "game/state/KeptFileLedger.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "game/state/SaveFile.h"

namespace mw {

namespace {

using Kept = AtomicFile::KeptFile;

constexpr const char* kLedgerName = ".supersave.plist.untold";
// A ledger far beyond what any run notes is no ledger of the game's: kept aside, and a new one begun.
constexpr size_t kLargestLedger = size_t(1) << 20;
// What a ledger that cannot be read is kept as beside the save: "supersave.plist.untold-<UTC time>".
constexpr const char* kUnreadableTag = "untold";

constexpr std::pair<Kept::Why, std::string_view> kWhyWords[] = {
    {Kept::Why::NotPutBack, "not-put-back"},
    {Kept::Why::PathTakenAgain, "path-taken-again"},
    {Kept::Why::LeftByACrash, "left-by-a-crash"},
    {Kept::Why::WritersNewest, "writers-newest"},
    {Kept::Why::Damaged, "damaged"},
    {Kept::Why::PartCopy, "part-copy"},
    {Kept::Why::NotLoaded, "not-loaded"},
    {Kept::Why::OwnUnreadable, "own-unreadable"},
};

std::string_view wordOf(Kept::Why why)
{
    for (const auto& [each, word] : kWhyWords) {
        if (each == why) return word;
    }
    return kWhyWords[0].second;
}

std::string nameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

bool allDigits(std::string_view text, size_t length)
{
    if (text.size() != length) return false;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Whether `name` has the shape of a name the game keeps a file under beside
// the save: "supersave.plist.<tag>-<YYYYMMDD>T<HHMMSS>Z", with "-<n>" after
// it when that was taken. The save itself, the settings, a hidden name and
// any other file are none of the game's keeps.
bool isKeptName(std::string_view name)
{
    static const std::string stem = nameOf(SaveFile::path()) + ".";
    if (!name.starts_with(stem)) return false;
    name.remove_prefix(stem.size());
    const size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos) return false;
    for (const char c : name.substr(0, dash)) {
        if (c < 'a' || c > 'z') return false;
    }
    name.remove_prefix(dash + 1);
    // "20261212T000000Z"
    if (name.size() < 16 || !allDigits(name.substr(0, 8), 8) || name[8] != 'T'
        || !allDigits(name.substr(9, 6), 6) || name[15] != 'Z')
        return false;
    name.remove_prefix(16);
    if (name.empty()) return true;
    return name[0] == '-' && name.size() >= 2 && name.size() <= 4
           && allDigits(name.substr(1), name.size() - 1);
}

// Notes and crossings-off of one process, one at a time; other processes
// wait on the ledger's own lock.
std::mutex& ledgerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The ledger, open to read and append and locked, as it stands under its
// name (not one another process removed or replaced while this one
// waited); -1 when there is none and `create` is false, or it cannot be
// opened or locked within a frame or two (errno).
int openLocked(bool create)
{
    const std::string file = KeptFileLedger::path();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0),
                              0600);
        if (fd < 0) return -1;
        // Without locks on this file system, the process's own mutex is all there is.
        if (!AtomicFile::lockBriefly(fd, LOCK_EX)) {
            if (errno == EWOULDBLOCK || errno == EINTR) {
                ::close(fd);
                errno = EWOULDBLOCK;
                return -1;
            }
            return fd;
        }
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::lstat(file.c_str(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    errno = EBUSY;
    return -1;
}

// What reading the ledger found.
enum class Read {
    Whole,
    Failed,     // an error of the read itself (logged by the caller)
    TooLarge,   // far larger than any ledger of the game's
};

// The ledger's bytes through `fd`, within the bound.
Read readAll(int fd, std::string& text)
{
    text.clear();
    char chunk[4096];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Read::Failed;
        }
        if (got == 0) return Read::Whole;
        if (text.size() + size_t(got) > kLargestLedger) return Read::TooLarge;
        text.append(chunk, size_t(got));
        at += got;
    }
}

// Keeps the open, locked ledger, which cannot be read, beside the save under
// a visible name, and begins a new ledger in its place that owes a tell of
// that name: the game tells it as any file it cannot read, and later notes
// last across a kill again. Killed before the new ledger is in place, the
// next start finds the same file kept already and goes on. The kept file,
// or none (logged) when it cannot be kept.
std::optional<Kept> keepUnreadable()
{
    const std::string ledger = KeptFileLedger::path();
    std::string failure;
    const std::string kept = AtomicFile::keepBeside(ledger, SaveFile::path(), kUnreadableTag, &failure,
                                                    AtomicFile::FailureLog::Caller);
    if (kept.empty()) {
        logLine("Save: %s cannot be read, nor kept aside (%s); passed over", ledger.c_str(), failure.c_str());
        return std::nullopt;
    }
    const Kept told{kept, Kept::Why::OwnUnreadable};
    const std::string note = "owed\t" + std::string(wordOf(told.why)) + "\t" + nameOf(kept) + "\n";
    if (!AtomicFile::write(ledger, note, &failure, AtomicFile::FailureLog::Caller)) {
        logLine("Save: %s cannot be read; it is kept as %s, and no new ledger can be begun: %s",
                ledger.c_str(), kept.c_str(), failure.c_str());
        return told;
    }
    logLine("Save: %s cannot be read (it is far larger than any ledger of the game's); it is kept as %s, "
            "and a new one is begun",
            ledger.c_str(), kept.c_str());
    return told;
}

// The ledger open and locked, as openLocked(); one too large to be a
// ledger is kept aside first (`setAside`), and a new one opened.
int openReadable(bool create, std::optional<Kept>& setAside)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = openLocked(create);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || size_t(info.st_size) <= kLargestLedger) return fd;
        setAside = keepUnreadable();
        ::close(fd);
        if (!setAside) break;
    }
    errno = EFBIG;
    return -1;
}

// The ledger's notes, owed minus crossed off, in the order noted (a note
// made again moves to the end); whole lines only (a crash may cut the last
// short). In time that grows with the ledger's length.
std::vector<Kept> parse(std::string_view text, int& notUnderstood)
{
    std::vector<std::optional<Kept>> notes;
    std::unordered_map<std::string_view, size_t> noteOf;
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
        if ((verb != "owed" && verb != "told") || (verb == "owed" && !why) || !isKeptName(name)) {
            ++notUnderstood;
            continue;
        }
        if (const auto noted = noteOf.find(name); noted != noteOf.end()) {
            notes[noted->second].reset();
            noteOf.erase(noted);
        }
        if (!why) continue;
        noteOf.emplace(name, notes.size());
        notes.push_back(Kept{std::string(name), *why});
    }
    std::vector<Kept> owed;
    for (std::optional<Kept>& note : notes) {
        if (note) owed.push_back(std::move(*note));
    }
    return owed;
}

// The notes whose file is there, named by their path. One whose file is
// not there is left in the ledger: its keep may still be under way.
std::vector<Kept> stillThere(std::vector<Kept> owed)
{
    const std::string folder = Paths::documentsDirectory();
    std::vector<Kept> there;
    for (Kept& kept : owed) {
        kept.name = Paths::join(folder, kept.name);
        struct stat info {};
        if (::lstat(kept.name.c_str(), &info) == 0) there.push_back(std::move(kept));
    }
    return there;
}

// Removes the open, locked ledger once it owes no tell of a file that is
// there: at once when it owes none at all; when its files are all gone
// (the player moved or deleted them), only while no keep is between its
// note and the file's landing, which holds the folder's lock meanwhile.
// Removed while still locked: a note another process waits to add then
// finds the name gone, and begins a new ledger.
void removeIfDone(const std::vector<Kept>& notes, bool anyThere)
{
    const std::string ledger = KeptFileLedger::path();
    auto drop = [&] {
        if (::unlink(ledger.c_str()) == 0) AtomicFile::syncFolder(Paths::documentsDirectory());
    };
    if (notes.empty()) {
        drop();
        return;
    }
    if (anyThere) return;
    (void)AtomicFile::whileFolderIdle(SaveFile::path(), [&] {
        if (stillThere(notes).empty()) drop();
    });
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
    if (!AtomicFile::writeAll(fd, records.data(), records.size()) || ::fsync(fd) != 0) return false;
    // A new ledger lasts only once its name reaches the disk too.
    return info.st_size > 0 || AtomicFile::syncFolder(Paths::documentsDirectory());
}

// The open, locked ledger's notes still owed, read whole; none (logged)
// when it cannot be read, and one too large (grown while this waited) is
// kept aside (`setAside`) and a new one begun.
std::optional<std::vector<Kept>> readOwed(int fd, std::optional<Kept>& setAside)
{
    std::string text;
    switch (readAll(fd, text)) {
    case Read::Failed:
        logLine("Save: cannot read %s: %s; passed over", KeptFileLedger::path().c_str(),
                std::strerror(errno));
        return std::nullopt;
    case Read::TooLarge:
        setAside = keepUnreadable();
        return std::nullopt;
    case Read::Whole:
        break;
    }
    int notUnderstood = 0;
    std::vector<Kept> owed = parse(text, notUnderstood);
    if (notUnderstood > 0)
        logLine("Save: %d lines of %s are not understood; passed over", notUnderstood,
                KeptFileLedger::path().c_str());
    return owed;
}

} // namespace

std::string KeptFileLedger::path()
{
    return Paths::documentsPath(kLedgerName);
}

bool KeptFileLedger::owe(const AtomicFile::KeptFile& kept)
{
    const std::string name = nameOf(kept.name);
    if (!isKeptName(name)) return false;
    std::lock_guard<std::mutex> guard(ledgerMutex());
    std::optional<Kept> setAside;
    const int fd = openReadable(true, setAside);
    if (fd < 0) {
        // Other failures come with the keep's own, which its caller logs.
        if (errno == EWOULDBLOCK)
            logLine("Save: cannot note %s in %s: another process holds it", name.c_str(), path().c_str());
        return false;
    }
    const bool noted = append(fd, "owed\t" + std::string(wordOf(kept.why)) + "\t" + name + "\n");
    ::close(fd);
    return noted;
}

std::vector<AtomicFile::KeptFile> KeptFileLedger::owed()
{
    std::lock_guard<std::mutex> guard(ledgerMutex());
    std::optional<Kept> setAside;
    int fd = openReadable(false, setAside);
    std::optional<std::vector<Kept>> notes;
    if (fd >= 0) {
        notes = readOwed(fd, setAside);
        if (!notes && setAside) {
            // Kept aside: the new ledger begun in its place notes it.
            ::close(fd);
            fd = openLocked(false);
            if (fd >= 0) notes = readOwed(fd, setAside);
        }
    } else if (errno != ENOENT) {
        logLine("Save: cannot read %s: %s; what it owes is told at a later start", path().c_str(),
                errno == EWOULDBLOCK ? "another process holds it" : std::strerror(errno));
    }
    std::vector<Kept> owed;
    if (notes) {
        owed = stillThere(*notes);
        // A run killed after it crossed off its last note, before the ledger went.
        removeIfDone(*notes, !owed.empty());
    } else if (setAside) {
        owed.push_back(*setAside);
    }
    if (fd >= 0) ::close(fd);
    return owed;
}

void KeptFileLedger::told(const std::vector<AtomicFile::KeptFile>& told)
{
    if (told.empty()) return;
    std::lock_guard<std::mutex> guard(ledgerMutex());
    std::optional<Kept> setAside;
    const int fd = openReadable(false, setAside);
    if (fd < 0) return; // nothing owed, or nothing to cross off in: told again at a later start
    std::string records;
    for (const Kept& kept : told) {
        const std::string name = nameOf(kept.name);
        if (isKeptName(name)) records += "told\t" + name + "\n";
    }
    if (append(fd, records)) {
        if (const std::optional<std::vector<Kept>> notes = readOwed(fd, setAside))
            removeIfDone(*notes, !stillThere(*notes).empty());
    }
    ::close(fd);
}

} // namespace mw

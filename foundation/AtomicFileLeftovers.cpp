// What a writer that died leaves taken out of its path, and the writers'
// keeping of files aside: the settling of leftovers under the folder's
// lock, with the writer's judge, and the keeping under visible names that
// the caller hears of before each keep.

#include <algorithm>
#include <optional>
#include <random>

#include <dirent.h>

#include "foundation/AtomicFile.h"
#include "foundation/AtomicFileParts.h"
#include "foundation/Log.h"

namespace mw {

using namespace atomic_file_parts;

namespace {

using Kept = AtomicFile::KeptFile;
using Leftover = AtomicFile::Leftover;

constexpr char kTokenLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Six characters of the kind mkstemp picks.
std::string randomSuffix()
{
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kTokenLetters - 2);
    std::string suffix(kTempSuffixLength, 'X');
    for (char& letter : suffix) letter = kTokenLetters[pick(random)];
    return suffix;
}

// The tag a file taken out of the path is kept under when its writer died
// before it judged it: the one a writer keeps another's file under.
const std::string& takenOutTag()
{
    static const std::string tag = AtomicFile::Replacing().keepTag;
    return tag;
}

// `noteKeep` told of each name a keep tries, as kept for `why`.
AtomicFile::BeforeKeep noting(const AtomicFile::NoteKeep& noteKeep, Kept::Why why)
{
    if (!noteKeep) return nullptr;
    return [noteKeep, why](const std::string& name) { noteKeep(Kept{name, why}); };
}

// The names in the folder of the hidden forms "." + target + infix + six
// characters: writers' temporary files and files taken out of the path, in
// one listing.
struct HiddenNames {
    std::vector<std::string> temporaries;
    std::vector<std::string> takenOut;
};
HiddenNames hiddenNamesOf(const std::string& folder, const std::string& target)
{
    HiddenNames names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (isHiddenNameOf(entry->d_name, target, kTempInfix))
            names.temporaries.emplace_back(entry->d_name);
        else if (isHiddenNameOf(entry->d_name, target, kTakenOutInfix))
            names.takenOut.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

// Keeps the file under the taken-out name `taken` under a visible name
// beside `path`, `noteKeep` told first; `what` names it in the log line.
// One a writer had kept under a visible name already (killed between that
// keep and the drop of this name) only loses this name. The visible name
// it is kept under, or none (logged) when it stays where it is.
std::optional<Kept> keepUnderVisibleName(const std::string& path, const std::string& taken, Kept::Why why,
                                         const AtomicFile::NoteKeep& noteKeep, const std::string& what)
{
    struct stat info {};
    if (::lstat(taken.c_str(), &info) != 0) return std::nullopt; // settled meanwhile
    const std::string keptAlready = info.st_nlink > 1 ? AtomicFile::keptNameOf(path, info) : std::string();
    if (!keptAlready.empty()) {
        // Noted again before this name goes: once it is gone, nothing else
        // leads a later start to the name to tell.
        const Kept kept{keptAlready, why};
        if (noteKeep) noteKeep(kept);
        if (::unlink(taken.c_str()) != 0) return std::nullopt;
        logLine("AtomicFile: removed %s, %s; it is kept as %s", taken.c_str(), what.c_str(), keptAlready.c_str());
        return kept;
    }
    bool moved = false;
    std::string failure;
    const std::string name = linkToAsideName(taken, path, takenOutTag(), "keep aside", moved, &failure,
                                             AtomicFile::FailureLog::Caller, noting(noteKeep, why));
    if (name.empty()) {
        logLine("AtomicFile: %s, %s, stays where it is: %s", taken.c_str(), what.c_str(), failure.c_str());
        return std::nullopt;
    }
    // Killed before this unlink, the next clean-up finds it kept already.
    if (!moved) ::unlink(taken.c_str());
    logLine("AtomicFile: %s, %s, is kept as %s", taken.c_str(), what.c_str(), name.c_str());
    return Kept{name, why};
}

// The newest file of a writer that died, under the taken-out name `taken`,
// goes back in place; what stands there leaves under that name in the same
// step, and is kept beside it. Killed between the two, the next clean-up
// finds that file taken out beside a file that does not name it, and keeps
// it too. Where the trade cannot be made, the newest file is kept aside.
std::optional<Kept> putBackNewest(const std::string& path, const std::string& taken,
                                  const AtomicFile::NoteKeep& noteKeep)
{
    const std::string what = "the newest file of a writer that did not finish at " + path;
    if (::renameat2(AT_FDCWD, taken.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno == ENOENT
            && ::renameat2(AT_FDCWD, taken.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
            logLine("AtomicFile: %s, %s, is back in place", taken.c_str(), what.c_str());
            return std::nullopt;
        }
        logLine("AtomicFile: %s, %s, cannot go back in place: %s", taken.c_str(), what.c_str(),
                std::strerror(errno));
        // Told as what a crash left, not as beside a file that stands in its stead: none does.
        return keepUnderVisibleName(path, taken, Kept::Why::LeftByACrash, noteKeep, what);
    }
    logLine("AtomicFile: %s, %s, is back in place; the file that stood there is now under that name",
            taken.c_str(), what.c_str());
    return keepUnderVisibleName(path, taken, Kept::Why::NotPutBack, noteKeep,
                                "which stood at " + path + " in place of the newest file of a writer that did not "
                                "finish");
}

// A file a writer took out of the path and died before it judged (or before
// it deleted its own new file after a trade back), under the taken-out name
// `taken`, settled as the writer's judge found it (`verdict`). A file that
// holds the bytes of the file now at the path is deleted whatever the
// verdict: that loses nothing.
std::optional<Kept> settleOne(const std::string& path, const std::string& taken, Leftover verdict,
                              const AtomicFile::NoteKeep& noteKeep)
{
    struct stat info {};
    if (::lstat(taken.c_str(), &info) != 0) return std::nullopt; // settled meanwhile
    const std::string what = "which a writer that did not finish took out of " + path;
    const bool newest = verdict == Leftover::WritersNewest || verdict == Leftover::PutBack;
    const Kept::Why why = newest ? Kept::Why::WritersNewest : Kept::Why::LeftByACrash;
    if (info.st_nlink > 1 && !AtomicFile::keptNameOf(path, info).empty())
        return keepUnderVisibleName(path, taken, why, noteKeep, what);
    const char* deleted = sameBytes(taken, path)              ? "the file there holds the same bytes"
                          : verdict == Leftover::Redundant ? "the file there supersedes it"
                                                           : nullptr;
    if (deleted) {
        if (::unlink(taken.c_str()) == 0)
            logLine("AtomicFile: removed %s, %s; %s", taken.c_str(), what.c_str(), deleted);
        return std::nullopt;
    }
    if (verdict == Leftover::PutBack) return putBackNewest(path, taken, noteKeep);
    return keepUnderVisibleName(path, taken, why, noteKeep, what);
}

// Temporary files of `path` (`names.temporaries`) that writers which died
// left, which `adopt` names the letters of, move to the taken-out name those
// letters make (added to `names.takenOut`), to be judged as that trade's new
// file; any other stays for the next write's clean-up. With the folder's
// lock held.
void adoptTemporaries(const std::string& path, const AtomicFile::AdoptTemporary& adopt, HiddenNames& names)
{
    const std::string folder = folderOf(path);
    for (const std::string& name : names.temporaries) {
        const std::string temporary = folder + "/" + name;
        const int fd = lockUnheldTemporary(temporary);
        if (fd < 0) continue;
        const std::string token = adopt(path, temporary);
        const std::string taken = folder + "/." + nameOf(path) + kTakenOutInfix + token;
        if (AtomicFile::isTradeToken(token)
            && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, taken.c_str(), RENAME_NOREPLACE) == 0) {
            logLine("AtomicFile: %s, the whole new file of a writer that did not finish at %s, is now %s",
                    temporary.c_str(), path.c_str(), taken.c_str());
            names.takenOut.push_back(nameOf(taken));
        }
        ::close(fd);
    }
}

} // namespace

namespace atomic_file_parts {

bool moveToTakenOutName(const std::string& from, const std::string& path, const std::string& token,
                        std::string& to)
{
    const std::string stem = folderOf(path) + "/." + nameOf(path) + kTakenOutInfix;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name
            = stem + (attempt == 0 && AtomicFile::isTradeToken(token) ? token : randomSuffix());
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            to = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

std::string keepTakenOut(const std::string& taken, const std::string& path, const std::string& tag,
                         std::string& where, const AtomicFile::NoteKeep& noteKeep,
                         AtomicFile::KeptFile::Why why)
{
    bool moved = false;
    std::string failure;
    const std::string kept = linkToAsideName(taken, path, tag, "keep aside", moved, &failure,
                                             AtomicFile::FailureLog::Caller, noting(noteKeep, why));
    if (!kept.empty()) {
        if (!moved) ::unlink(taken.c_str());
        where = "it is kept as " + kept;
        return kept;
    }
    where = "it stays as " + taken + " until a later write keeps it (" + failure + ")";
    return std::string();
}

} // namespace atomic_file_parts

std::vector<AtomicFile::KeptFile> AtomicFile::settleTakenOut(const std::string& path, const JudgeLeftovers& judge,
                                                             const NoteKeep& noteKeep,
                                                             const AdoptTemporary& adopt)
{
    std::vector<KeptFile> kept;
    const std::string folder = folderOf(path);
    const FolderLock sweeping(folder, LOCK_EX, FolderLock::Wait::Not);
    // A writer is at work (or no lock can be had here): a later write or start settles them.
    if (!sweeping.held()) return kept;
    // Listed under the lock: only names no live writer can be judging.
    HiddenNames names = hiddenNamesOf(folder, nameOf(path));
    if (adopt) adoptTemporaries(path, adopt, names);
    std::vector<std::string> leftovers = std::move(names.takenOut);
    if (leftovers.empty()) return kept;
    std::sort(leftovers.begin(), leftovers.end());
    for (std::string& name : leftovers) name = folder + "/" + name;
    std::vector<Leftover> verdicts = judge ? judge(path, leftovers) : std::vector<Leftover>();
    verdicts.resize(leftovers.size(), Leftover::Unproven);
    // Each judged against the file at the path as the judge saw it: the one
    // that goes back in place, changing that file, comes last.
    for (const bool last : {false, true}) {
        for (size_t i = 0; i < leftovers.size(); ++i) {
            if ((verdicts[i] == Leftover::PutBack) != last) continue;
            if (std::optional<KeptFile> one = settleOne(path, leftovers[i], verdicts[i], noteKeep))
                kept.push_back(std::move(*one));
        }
    }
    syncFolder(folder);
    return kept;
}

std::string AtomicFile::tradeTokenOf(const std::string& leftover)
{
    const std::string name = nameOf(leftover);
    const size_t infix = name.rfind(kTakenOutInfix);
    const size_t infixLength = sizeof kTakenOutInfix - 1;
    if (name.empty() || name[0] != '.' || infix == std::string::npos || infix == 0) return std::string();
    const std::string token = name.substr(infix + infixLength);
    return isTradeToken(token) ? token : std::string();
}

std::string AtomicFile::tradeTokenFrom(const uint8_t* bytes, size_t size)
{
    if (size < kTempSuffixLength) return std::string();
    std::string token;
    for (size_t i = 0; i < kTempSuffixLength; ++i)
        token.push_back(kTokenLetters[bytes[i] % (sizeof kTokenLetters - 1)]);
    return token;
}

bool AtomicFile::isTradeToken(std::string_view token)
{
    return token.size() == kTempSuffixLength
        && token.find_first_not_of(std::string_view(kTokenLetters, sizeof kTokenLetters - 1))
        == std::string_view::npos;
}

} // namespace mw

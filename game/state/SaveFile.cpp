#include "game/state/SaveFile.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/AtomicFile.h"
#include "foundation/Format.h"
#include "foundation/GuardedFileRead.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "game/state/KeptFileLedger.h"

namespace mw {

namespace {

constexpr const char* kFileName = "supersave.plist";
// A whole village saves in under a megabyte: a file far beyond that is no save.
constexpr size_t kLargestSave = size_t(32) << 20;
// The check line: "<!-- mosswick-save length=<n> crc32=<8 hex digits> -->\n",
// with " replaces=<64 hex digits>" before the "-->" when the save was written
// to replace one of the game's own, and " trade=<6 letters>" after it when
// the save was written to trade places from the hidden name those letters
// make (the CRC-32 then runs on over those fields).
constexpr std::string_view kCheckPrefix = "<!-- mosswick-save length=";
constexpr std::string_view kReplacesField = " replaces=";
constexpr std::string_view kTradeField = " trade=";
constexpr size_t kTradeTokenLength = 6;

// The CRC-32 of the bytes, continued from `start` (0: from the first byte).
uint32_t checksum(const void* data, size_t size, uint32_t start = 0)
{
    uLong crc = start;
    const auto* bytes = static_cast<const Bytef*>(data);
    while (size > 0) {
        const uInt chunk = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

// A digest as a check line writes it: 64 lower-case hexadecimal digits.
std::string hexOf(const SaveFile::Digest& digest)
{
    return hexDigits(digest.data(), digest.size());
}

// The check line of `body`, naming the digest `replaces` (its hexadecimal
// digits; empty: none) and the trade's letters `trade` (empty: none). The
// CRC-32 covers those fields too, so a damaged digest is refused like a
// damaged body.
std::string checkLine(std::string_view body, std::string_view replaces, std::string_view trade)
{
    std::string field
        = replaces.empty() ? std::string() : std::string(kReplacesField) + std::string(replaces);
    if (!trade.empty()) field += std::string(kTradeField) + std::string(trade);
    const uint32_t crc = checksum(field.data(), field.size(), checksum(body.data(), body.size()));
    char line[96];
    std::snprintf(line, sizeof line, "<!-- mosswick-save length=%zu crc32=%08" PRIx32, body.size(), crc);
    return line + field + " -->\n";
}

// A save's bytes whose check line matches them: the property list before the
// line, the digits of the digest the line names as replaced and the letters
// of its trade (each empty: none).
struct CheckedSave {
    std::string_view body;
    std::string_view replaces;
    std::string_view trade;
};

std::optional<CheckedSave> checkedSave(const uint8_t* data, size_t size, std::string* error)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t lineStart = bytes.rfind(kCheckPrefix);
    if (lineStart == std::string_view::npos) {
        if (error) *error = "no check line (the file was cut short or is no save)";
        return std::nullopt;
    }
    CheckedSave save{bytes.substr(0, lineStart), std::string_view(), std::string_view()};
    const std::string_view line = bytes.substr(lineStart);
    const size_t field = line.find(kReplacesField);
    if (field != std::string_view::npos)
        save.replaces = line.substr(field + kReplacesField.size(), 2 * sizeof(SaveFile::Digest));
    const size_t trade = line.find(kTradeField);
    if (trade != std::string_view::npos)
        save.trade = line.substr(trade + kTradeField.size(), kTradeTokenLength);
    // Rebuilt from what it claims, the line must come out byte for byte.
    if (line != checkLine(save.body, save.replaces, save.trade)) {
        if (error) *error = "the check line does not match the content (the file is damaged)";
        return std::nullopt;
    }
    return save;
}

void refuse(std::string* error, std::string reason)
{
    if (error) *error = std::move(reason);
}

// What a file says of its place among the game's saves: the digest of its
// bytes, and, when its check line matches, the digest that line names as
// the save it was written to replace and the letters of the trade it was
// written to make, each as a check line writes them (empty: none).
struct SaveLineage {
    bool loads = false; // a whole save the game loads (asked of the file at the path alone)
    std::string digest;
    std::string replaces;
    std::string trade;
};

// The lineage of `file`; with `loads`, also whether it is a whole save
// dictionary that `loads` takes (any, where `loads` is empty).
SaveLineage lineageOf(const std::string& file, const SaveFile::LoadCheck* loads = nullptr)
{
    SaveLineage lineage;
    std::vector<uint8_t> bytes;
    if (!AtomicFile::read(file, bytes, nullptr, kLargestSave)) return lineage;
    if (const std::optional<SaveFile::Digest> digest = SaveFile::digestOf(bytes.data(), bytes.size()))
        lineage.digest = hexOf(*digest);
    const std::optional<CheckedSave> checked = checkedSave(bytes.data(), bytes.size(), nullptr);
    if (!checked) return lineage;
    lineage.replaces = checked->replaces;
    lineage.trade = checked->trade;
    if (loads) {
        const std::optional<Value> save = SaveFile::decode(bytes.data(), bytes.size());
        lineage.loads = save && (!*loads || (*loads)(*save));
    }
    return lineage;
}

// The time a file was last written, for the newest of two.
struct timespec writtenAt(const std::string& file)
{
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 ? info.st_mtim : timespec{};
}

bool writtenBefore(const struct timespec& one, const struct timespec& other)
{
    return one.tv_sec != other.tv_sec ? one.tv_sec < other.tv_sec : one.tv_nsec < other.tv_nsec;
}

// The judge of the files a crash left taken out of the save's place (see
// AtomicFile::JudgeLeftovers), on the word of the save that left each: a
// save's trade moves it to the hidden name its check line's letters make.
// - A leftover whose check line carries the letters of its own hidden name
//   is that save itself, which never landed (killed before its trade, or
//   after it traded another's file back). At a start (`putBack` given),
//   while the path holds no village that loads (nothing, a file that is no
//   save, or a save `putBack` refuses), the newest of these goes back in
//   place. Else one is spare only when the save at the path is the one it
//   names as replaced; any other is the player's newest village, kept
//   beside the village that loads.
// - Any other leftover is a file a trade took out. It is spare only when
//   the save that made that trade still stands at the path (its check line
//   carries the leftover's letters) and names that file as replaced.
// Nothing else vouches for anything: a file the player or another program
// put at the path later, or another leftover, proves no leftover the game's.
std::vector<AtomicFile::Leftover> judgeLeftovers(const std::string& atPath,
                                                 const std::vector<std::string>& leftovers,
                                                 const SaveFile::LoadCheck* putBack)
{
    using Leftover = AtomicFile::Leftover;
    const SaveLineage current = lineageOf(atPath, putBack);
    const bool mayPutBack = putBack && !current.loads;
    std::vector<Leftover> verdicts(leftovers.size(), Leftover::Unproven);
    std::optional<size_t> newest;
    for (size_t i = 0; i < leftovers.size(); ++i) {
        const std::string token = AtomicFile::tradeTokenOf(leftovers[i]);
        const SaveLineage leftover = lineageOf(leftovers[i]);
        if (token.empty() || leftover.digest.empty()) continue;
        if (leftover.trade == token) {
            if (!mayPutBack && !leftover.replaces.empty() && leftover.replaces == current.digest) {
                verdicts[i] = Leftover::Redundant;
                continue;
            }
            verdicts[i] = Leftover::WritersNewest;
            if (mayPutBack
                && (!newest || writtenBefore(writtenAt(leftovers[*newest]), writtenAt(leftovers[i]))))
                newest = i;
        } else if (current.trade == token && current.replaces == leftover.digest) {
            verdicts[i] = Leftover::Redundant;
        }
    }
    if (newest) verdicts[*newest] = Leftover::PutBack;
    return verdicts;
}

// The letters of the trade a whole save under the temporary name
// `temporary` was written for, or "" for anything else. At a start, while
// the path holds no village that loads, such a save is the newest village:
// it is judged as the file of its trade (AtomicFile::AdoptTemporary). Beside
// a village that loads it never happened, and the next save's clean-up
// removes it.
std::string tradeOfWholeTemporary(const std::string& temporary)
{
    std::vector<uint8_t> bytes;
    if (!AtomicFile::read(temporary, bytes, nullptr, kLargestSave)) return std::string();
    const std::optional<CheckedSave> checked = checkedSave(bytes.data(), bytes.size(), nullptr);
    if (!checked || !AtomicFile::isTradeToken(checked->trade)
        || !SaveFile::decode(bytes.data(), bytes.size()).has_value())
        return std::string();
    return std::string(checked->trade);
}

// Notes a file about to be kept beside the save, to be told even across a crash.
void noteOwedTell(const AtomicFile::KeptFile& kept)
{
    (void)KeptFileLedger::owe(kept);
}

// The same, for a keep that names the file only.
AtomicFile::BeforeKeep noteOwedTellAs(AtomicFile::KeptFile::Why why)
{
    return [why](const std::string& name) { noteOwedTell(AtomicFile::KeptFile{name, why}); };
}

} // namespace

// ---- SaveSnapshot ----

void SaveSnapshot::setValue(const std::string& key, Value value)
{
    for (Entry& entry : entries_) {
        if (entry.key == key) {
            entry = {key, std::move(value), false};
            return;
        }
    }
    entries_.push_back({key, std::move(value), false});
}

bool SaveSnapshot::setArchive(const std::string& key, const KeyedArchiver& archiver)
{
    Value archive = archiver.archiveValue();
    if (archive.isNull()) {
        logLine("Save: the entry \"%s\" could not be archived; left out", key.c_str());
        return false;
    }
    setValue(key, std::move(archive));
    for (Entry& entry : entries_) {
        if (entry.key == key) entry.archive = true;
    }
    return true;
}

Value SaveSnapshot::toDictionary(std::string* error) const
{
    ValueDictionary dictionary;
    for (const Entry& entry : entries_) {
        if (!entry.archive) {
            dictionary.set(entry.key, entry.value);
            continue;
        }
        std::string reason;
        std::string text = writePropertyList(entry.value, &reason);
        if (text.empty()) {
            refuse(error, "the entry \"" + entry.key + "\" cannot be written: " + reason);
            return Value();
        }
        dictionary.set(entry.key, Value(Value::Bytes(text.begin(), text.end())));
    }
    return Value(std::move(dictionary));
}

// ---- SaveFile ----

SaveFile::~SaveFile()
{
    waitUntilIdle();
    if (background_.joinable()) background_.join();
}

std::string SaveFile::path()
{
    return Paths::documentsPath(kFileName);
}

bool SaveFile::isMissing()
{
    struct stat info {};
    if (::stat(path().c_str(), &info) == 0) return false;
    return errno == ENOENT || errno == ENOTDIR;
}

bool SaveFile::adoptCopyFromCaches(std::string* error)
{
    const std::string from = Paths::cachesPath(kFileName);
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) return true;
    const std::string to = path();
    // Never over a save already in place: the platform's move refused that too.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        logLine("Save: the save left in the caches folder is moved to %s", to.c_str());
        return true;
    }
    refuse(error, std::strerror(errno));
    return false;
}

namespace {

// The save's bytes; with `trade`, for a trade whose letters are drawn from
// the save itself (its property list and the digest it names).
std::string encodeSave(const Value& dictionary, const std::optional<SaveFile::Digest>& replaces,
                       std::string* trade, std::string* error)
{
    std::string reason;
    const std::string text = writePropertyList(dictionary, &reason);
    if (text.empty()) {
        refuse(error, reason);
        return {};
    }
    const std::string named = replaces ? hexOf(*replaces) : std::string();
    if (!trade) return text + checkLine(text, named, std::string_view());
    const std::string drawnFrom = text + named;
    const std::optional<SaveFile::Digest> drawn
        = SaveFile::digestOf(reinterpret_cast<const uint8_t*>(drawnFrom.data()), drawnFrom.size());
    if (!drawn) {
        refuse(error, "no digest of the save can be made");
        return {};
    }
    *trade = AtomicFile::tradeTokenFrom(drawn->data(), drawn->size());
    return text + checkLine(text, named, *trade);
}

} // namespace

std::string SaveFile::encode(const Value& dictionary, std::string* error,
                             const std::optional<Digest>& replaces)
{
    return encodeSave(dictionary, replaces, nullptr, error);
}

std::string SaveFile::encodeForTrade(const Value& dictionary, const std::optional<Digest>& replaces,
                                     std::string& trade, std::string* error)
{
    return encodeSave(dictionary, replaces, &trade, error);
}

std::optional<Value> SaveFile::decode(const uint8_t* data, size_t size, std::string* error)
{
    const std::optional<CheckedSave> checked = checkedSave(data, size, error);
    if (!checked) return std::nullopt;
    std::string reason;
    std::optional<Value> dictionary = readPropertyList(checked->body, &reason);
    if (!dictionary || !dictionary->isDict()) {
        refuse(error, dictionary ? "the save holds no dictionary" : reason);
        return std::nullopt;
    }
    return dictionary;
}

uint64_t SaveFile::beginWrite()
{
    std::lock_guard<std::mutex> guard(stateLock_);
    ++activeWrites_;
    if (activeFlag_) *activeFlag_ = true;
    return ++handedOver_;
}

void SaveFile::endWrite()
{
    std::lock_guard<std::mutex> guard(stateLock_);
    if (pending_ && activeWrites_.load() == 1) {
        // A background save was asked for during this write: it goes on
        // with this write's count instead of being dropped.
        startDraining();
        return;
    }
    endWriteLocked();
}

void SaveFile::endWriteLocked()
{
    if (--activeWrites_ > 0) return;
    if (activeFlag_) *activeFlag_ = false;
    idle_.notify_all();
}

void SaveFile::waitUntilIdle()
{
    std::unique_lock<std::mutex> guard(stateLock_);
    idle_.wait(guard, [this] { return activeWrites_.load() == 0; });
}

bool SaveFile::writeNow(const SaveSnapshot& snapshot, uint64_t order, std::string* error, Outcome* outcome)
{
    std::lock_guard<std::mutex> writer(writeLock_);
    if (outcome) *outcome = Outcome::Written;
    // A newer state is on disk already (a direct save overtook this one
    // while it waited): writing this one would take the game back.
    if (order < newestWritten_) return true;
    std::string reason;
    bool byAnother = false;
    bool ownAtPath = false;
    bool written = keepOwedCopy(reason) && mayReplace(reason, &byAnother, &ownAtPath);
    AtomicFile::Replacing replacing;
    std::string bytes;
    if (written) {
        const Value dictionary = snapshot.toDictionary(&reason);
        // Named in the new save, the save it replaces is proven the game's
        // own should a crash leave it taken out beside the new one; the
        // trade's letters tell the new save from the file it takes out.
        const std::optional<Digest> replaces = ownAtPath && known_ ? known_->digest : std::nullopt;
        bytes = dictionary.isNull() ? std::string()
                                    : encodeForTrade(dictionary, replaces, replacing.tradeToken, &reason);
        if (writeHook_) writeHook_();
        // The look above came before the encode and the write: a file put in
        // place since is judged again as the new one takes its place.
        replacing.isOwn = [this](const std::string& file) { return isOwnTakenOut(file); };
        replacing.judgeLeftovers = [](const std::string& at, const std::vector<std::string>& leftovers) {
            return judgeLeftovers(at, leftovers, nullptr);
        };
        replacing.noteKeep = noteOwedTell;
        replacing.lendMode = ownAtPath;
        replacedLink_.reset();
        written = !bytes.empty() &&
                  AtomicFile::write(path(), bytes, &reason, AtomicFile::FailureLog::Caller, &replacing);
    }
    noteKept(replacing.leftoversKept);
    if (written && replacing.othersKeptAside) {
        // The file taken out could not be put back: the new save stays in
        // its place, and the other file is kept beside it under a name of
        // its own, which the player is told.
        logLine("Save: a file was put at %s by someone else while the game saved, and could not be put back; "
                "this save is written: %s",
                path().c_str(), reason.c_str());
        if (!replacing.keptAs.empty()) noteKept({KeptFile{replacing.keptAs, KeptFile::Why::NotPutBack}});
        if (outcome) *outcome = Outcome::WrittenOthersKept;
    } else if (!written) {
        if (replacing.refused) {
            // Each time: a file that came while the game saved is news.
            logLine("Save: a file was put at %s by someone else while the game saved, and this save is not "
                    "written: %s",
                    path().c_str(), reason.c_str());
            byAnother = true;
            pathWatched_ = true;
            // The path was taken twice meanwhile: one of those files is kept beside the other.
            if (!replacing.keptAs.empty())
                noteKept({KeptFile{replacing.keptAs, KeptFile::Why::PathTakenAgain}});
        } else if (!failing_ && byAnother) {
            logLine("Save: the game is not saved: someone else's file stands in its place, and is kept as it "
                    "is (not logged again until a save works): %s",
                    reason.c_str());
        } else if (!failing_) {
            logLine("Save: the game could not be saved; the previous save is kept, and each later save tries "
                    "again (not logged again until one works): %s",
                    reason.c_str());
        }
        failing_ = true;
        refuse(error, reason);
        if (outcome)
            *outcome = byAnother             ? Outcome::NotOursKept
                       : replacing.folderHeld ? Outcome::FolderHeld
                                              : Outcome::Failed;
        return false;
    }
    if (replacedLink_) {
        logLine(
            "Save: the link at %s, which led to %s, is replaced by the save; what it led to is left as it is",
            path().c_str(), replacedLink_->c_str());
        replacedLink_.reset();
    }
    if (failing_) logLine("Save: the game is saved again");
    failing_ = false;
    newestWritten_ = order;
    knowWrittenFile(identityFrom(replacing.placed), bytes);
    return true;
}

std::vector<SaveFile::KeptFile> SaveFile::takeKeptFiles()
{
    std::lock_guard<std::mutex> guard(stateLock_);
    return std::exchange(keptFiles_, {});
}

std::vector<SaveFile::KeptFile> SaveFile::takeSetAside()
{
    std::lock_guard<std::mutex> guard(stateLock_);
    return std::exchange(setAside_, {});
}

void SaveFile::noteSetAside(const KeptFile& file)
{
    std::lock_guard<std::mutex> guard(stateLock_);
    setAside_.push_back(file);
}

void SaveFile::noteKept(const std::vector<KeptFile>& kept)
{
    if (kept.empty()) return;
    std::lock_guard<std::mutex> guard(stateLock_);
    for (const KeptFile& file : kept) {
        // Once each: the ledger of a crashed start and the settle after it may both name a file.
        const bool noted = std::any_of(keptFiles_.begin(), keptFiles_.end(),
                                       [&](const KeptFile& other) { return other.name == file.name; });
        if (!noted) keptFiles_.push_back(file);
    }
}

bool SaveFile::isKeptAside(const struct stat& info) const
{
    if (!keptAside_ || uint64_t(info.st_dev) != keptAside_->device ||
        uint64_t(info.st_ino) != keptAside_->inode)
        return false;
    // Only while the kept name still holds it: then a name of it may go.
    struct stat kept {};
    return ::lstat(keptAside_->name.c_str(), &kept) == 0 && uint64_t(kept.st_dev) == keptAside_->device &&
           uint64_t(kept.st_ino) == keptAside_->inode;
}

bool SaveFile::isOwnTakenOut(const std::string& file)
{
    struct stat named {};
    if (::lstat(file.c_str(), &named) != 0) return false;
    // A link is judged by what it leads to; one that leads nowhere holds
    // nothing to lose. Either way what it leads to is left as it is, and
    // the log says where it led.
    const bool link = S_ISLNK(named.st_mode);
    std::string target;
    struct stat led = named;
    if (link) {
        target.resize(4096);
        const ssize_t length = ::readlink(file.c_str(), target.data(), target.size());
        target.resize(length > 0 ? size_t(length) : 0);
        if (::stat(file.c_str(), &led) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) return false;
            replacedLink_ = target + " (where nothing is)";
            return true;
        }
    }
    // One this saver kept under another name already loses nothing.
    if (!isKeptAside(led) && !isKnownFile(file, identityFrom(led), true)) return false;
    if (link) replacedLink_ = target;
    return true;
}

namespace {

std::optional<struct stat> statOf(const std::string& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return info;
}

} // namespace

std::optional<SaveFile::FileIdentity> SaveFile::identityAtPath()
{
    return identityOf(path());
}

std::optional<SaveFile::FileIdentity> SaveFile::identityOf(const std::string& file)
{
    const std::optional<struct stat> now = statOf(file);
    if (!now) return std::nullopt;
    return identityFrom(*now);
}

SaveFile::FileIdentity SaveFile::identityFrom(const struct stat& info)
{
    return FileIdentity{uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
                        int64_t(info.st_ctim.tv_sec), int64_t(info.st_ctim.tv_nsec)};
}

std::optional<SaveFile::Digest> SaveFile::digestOf(const uint8_t* bytes, size_t size)
{
    Digest digest{};
    unsigned int length = 0;
    // Fails only when the library cannot allocate; the bytes then decide
    // nothing, and a file that is not seen as it was counts as another's.
    if (EVP_Digest(bytes, size, digest.data(), &length, EVP_sha256(), nullptr) != 1) return std::nullopt;
    return digest;
}

bool SaveFile::isKnownFile(const std::string& file, const FileIdentity& seen, bool byBytes) const
{
    if (!known_) return false;
    // A file about to be deleted is judged by its bytes wherever they are
    // known: a change in place within the clock's last tick keeps the
    // change time, and the quick look would miss it.
    if (known_->seen == seen && !(byBytes && known_->digest)) return true;
    // Other bytes of another length need no reading.
    if (!known_->digest || seen.size != known_->length) return false;
    std::vector<uint8_t> bytes;
    if (!AtomicFile::read(file, bytes, nullptr, kLargestSave)) return false;
    const std::optional<Digest> digest = digestOf(bytes.data(), bytes.size());
    return digest && *digest == *known_->digest;
}

bool SaveFile::mayReplace(std::string& reason, bool* byAnother, bool* ownAtPath)
{
    if (byAnother) *byAnother = false;
    if (ownAtPath) *ownAtPath = false;
    const std::optional<FileIdentity> now = identityAtPath();
    if (!now) {
        if (errno == ENOENT) {
            pathWatched_ = true;
            return true;
        }
        reason = std::string("cannot look at the save on disk: ") + std::strerror(errno);
        return false;
    }
    // A file kept aside (a new game's) is known too, but is not this saver's own save.
    struct stat named {};
    const bool keptAside = ::lstat(path().c_str(), &named) == 0 && isKeptAside(named);
    if (isKnownFile(path(), *now)) {
        known_->seen = *now;
        if (ownAtPath) *ownAtPath = !keptAside;
        return true;
    }
    if (keptAside) return true;
    // A save this saver never took in may be the player's only village, or
    // the backup they just put back.
    if (unreadable_) {
        reason = "the save on disk could not be read, and is not written over";
    } else if (pathWatched_) {
        reason = "the save on disk was put there or changed since this game last read or wrote it, and is "
                 "not written over";
        if (byAnother) *byAnother = true;
    } else {
        reason = "the save on disk has not been read, and is not written over";
    }
    return false;
}

void SaveFile::knowCurrentFile()
{
    unreadable_ = false;
    pathWatched_ = true;
    const std::optional<FileIdentity> seen = identityAtPath();
    if (!seen) {
        known_.reset();
        return;
    }
    known_ = KnownFile{*seen, std::nullopt, 0};
    // Its bytes as well where they can be read, so that a chmod before the
    // next write does not make it another's; unless it changed meanwhile.
    std::vector<uint8_t> bytes;
    if (AtomicFile::read(path(), bytes, nullptr, kLargestSave) && identityAtPath() == seen) {
        known_->digest = digestOf(bytes.data(), bytes.size());
        known_->length = int64_t(bytes.size());
    }
}

void SaveFile::noteKeptAside(const std::string& kept)
{
    // The file itself, not a link to it: keepAside links the name at the
    // path, and so does the look that found it kept already.
    struct stat atPath {}, underKept {};
    if (::lstat(path().c_str(), &atPath) == 0 && ::lstat(kept.c_str(), &underKept) == 0 &&
        atPath.st_dev == underKept.st_dev && atPath.st_ino == underKept.st_ino) {
        keptAside_ = KeptAside{kept, uint64_t(underKept.st_dev), uint64_t(underKept.st_ino)};
    }
}

void SaveFile::knowWrittenFile(const FileIdentity& placed, const std::string& bytes)
{
    known_ = KnownFile{placed, digestOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                       int64_t(bytes.size())};
    unreadable_ = false;
    pathWatched_ = true;
}

std::optional<std::string> SaveFile::keepUnreadAside(std::string* error)
{
    std::lock_guard<std::mutex> writer(writeLock_);
    return keepUnreadAsideLocked(error);
}

std::optional<std::string> SaveFile::keepUnreadAsideLocked(std::string* error)
{
    std::string reason;
    if (mayReplace(reason)) return std::string();
    const std::string file = path();
    const std::optional<struct stat> now = statOf(file);
    if (!now && errno != ENOENT) {
        logLine("Save: the save at %s is kept where it is: %s", file.c_str(), reason.c_str());
        refuse(error, reason);
        return std::nullopt;
    }
    // A new game that ended before its first save kept this very file
    // already: one name for it is enough.
    std::string kept = now ? AtomicFile::keptNameOf(file, *now) : std::string();
    if (!kept.empty()) {
        logLine("Save: the save at %s was not loaded; it is kept as %s already", file.c_str(), kept.c_str());
        // Told again: the run that kept it may have ended before its alert was seen.
        noteOwedTell(KeptFile{kept, KeptFile::Why::NotLoaded});
        noteKept({KeptFile{kept, KeptFile::Why::NotLoaded}});
        knowCurrentFile();
        noteKeptAside(kept);
        return kept;
    }
    std::string failure;
    kept = AtomicFile::keepAside(file, unreadable_ ? "unreadable" : "unread", &failure,
                                 AtomicFile::FailureLog::Caller, noteOwedTellAs(KeptFile::Why::NotLoaded));
    if (kept.empty()) {
        logLine("Save: the save at %s that was not loaded cannot be kept aside (%s); it is not written over",
                file.c_str(), failure.c_str());
        refuse(error, failure);
        return std::nullopt;
    }
    logLine("Save: the save at %s was not loaded; it is kept as %s", file.c_str(), kept.c_str());
    noteKept({KeptFile{kept, KeptFile::Why::NotLoaded}});
    // Kept under the new name, the file may now be replaced at the old one.
    knowCurrentFile();
    noteKeptAside(kept);
    return kept;
}

bool SaveFile::remove(std::string* error)
{
    waitUntilIdle();
    std::lock_guard<std::mutex> writer(writeLock_);
    std::string reason;
    if (mayReplace(reason) ? !linkOwedCopy(error) : !keepUnreadAsideLocked(error)) return false;
    const std::string file = path();
    // Taken out of the path before it is judged again and deleted: a file
    // put there since the look above is put back, never deleted.
    AtomicFile::Replacing replacing;
    replacing.isOwn = [this](const std::string& taken) { return isOwnTakenOut(taken); };
    replacing.judgeLeftovers = [](const std::string& at, const std::vector<std::string>& leftovers) {
        return judgeLeftovers(at, leftovers, nullptr);
    };
    replacing.noteKeep = noteOwedTell;
    replacedLink_.reset();
    if (writeHook_) writeHook_();
    bool deleted = false;
    const bool removed =
        AtomicFile::removeUnlessAnothers(file, replacing, &deleted, &reason, AtomicFile::FailureLog::Caller);
    noteKept(replacing.leftoversKept);
    if (!removed) {
        if (replacing.refused) {
            logLine("Save: a file was put at %s by someone else while the game reset, and is not deleted: %s",
                    file.c_str(), reason.c_str());
            if (!replacing.keptAs.empty())
                noteKept({KeptFile{replacing.keptAs, KeptFile::Why::PathTakenAgain}});
            known_.reset();
            unreadable_ = false;
            pathWatched_ = true;
        }
        refuse(error, reason);
        return false;
    }
    known_.reset();
    unreadable_ = false;
    if (replacedLink_) {
        logLine("Save: the link at %s, which led to %s, is deleted; what it led to is left as it is",
            file.c_str(), replacedLink_->c_str());
        replacedLink_.reset();
    } else if (deleted) {
        logLine("Save: the save at %s is deleted", file.c_str());
    }
    return true;
}

bool SaveFile::write(const SaveSnapshot& snapshot, std::string* error, Outcome* outcome)
{
    const uint64_t order = beginWrite();
    const bool written = writeNow(snapshot, order, error, outcome);
    endWrite();
    return written;
}

bool SaveFile::writeInBackground(SaveSnapshot snapshot, std::function<void(Outcome)> done)
{
    std::lock_guard<std::mutex> guard(stateLock_);
    pending_
        = std::make_unique<PendingWrite>(PendingWrite{std::move(snapshot), ++handedOver_, std::move(done)});
    // A write that runs now takes the pending one up when it ends; a newer
    // request replaces one still waiting, as it holds the newer state.
    if (activeWrites_.load() > 0) return true;
    ++activeWrites_;
    if (activeFlag_) *activeFlag_ = true;
    startDraining();
    return true;
}

void SaveFile::startDraining()
{
    // Any earlier thread has ended its writes; only its exit may be pending.
    if (background_.joinable()) background_.join();
    background_ = std::thread([this] {
        std::unique_ptr<PendingWrite> next;
        {
            std::lock_guard<std::mutex> guard(stateLock_);
            next = std::move(pending_);
        }
        while (next) {
            Outcome outcome = Outcome::Written;
            (void)writeNow(next->snapshot, next->order, nullptr, &outcome);
            if (next->done) next->done(outcome);
            std::lock_guard<std::mutex> guard(stateLock_);
            next = std::move(pending_);
            if (!next) endWriteLocked();
        }
    });
}

void SaveFile::noteNotTaken(const std::string& why, const std::string& aside)
{
    const std::string file = path();
    known_.reset();
    unreadable_ = aside.empty();
    if (aside.empty()) {
        logLine("Load: the save at %s is not taken (%s), so it stays where it is and is not written over",
                file.c_str(), why.c_str());
        return;
    }
    logLine("Load: the save at %s is not taken (%s); kept as %s", file.c_str(), why.c_str(), aside.c_str());
}

SaveFile::Found SaveFile::setAsideAfterRead(const std::string& why)
{
    std::lock_guard<std::mutex> writer(writeLock_);
    const std::optional<FileIdentity> now = identityAtPath();
    if (!now || !isKnownFile(path(), *now)) {
        // Another file took the place since the read: it is not this load's to move.
        logLine("Load: the save at %s is not taken (%s); the file there now was not read, and is left as "
                "it is",
                path().c_str(), why.c_str());
        known_.reset();
        unreadable_ = false;
        return Found::DamagedInPlace;
    }
    // The read took the file whole; only the tables in it turned out to be
    // no game, so the move aside the guarded read would have made comes now.
    std::string failure;
    const std::string aside = AtomicFile::moveAside(path(), &failure, AtomicFile::FailureLog::Line,
                                                    noteOwedTellAs(KeptFile::Why::Damaged));
    noteNotTaken(aside.empty() ? why + "; cannot move it aside: " + failure : why, aside);
    if (!aside.empty()) noteSetAside(KeptFile{aside, KeptFile::Why::Damaged});
    return aside.empty() ? Found::DamagedInPlace : Found::Damaged;
}

std::optional<Value> SaveFile::read(std::string* error, Found* found, const LoadCheck& loads)
{
    std::lock_guard<std::mutex> writer(writeLock_);
    const std::string file = path();
    // Files kept at an earlier start or save whose alert went unseen.
    noteKept(KeptFileLedger::owed());
    // Before the load, so that the save a crash took out of its place (or
    // another's file it set aside) is not left hidden while the game runs;
    // the newest save a crash left goes back in place where what stands
    // there is no village that loads.
    std::optional<bool> pathLoads; // looked at once, when a temporary file is left
    noteKept(AtomicFile::settleTakenOut(
        file,
        [&loads](const std::string& at, const std::vector<std::string>& leftovers) {
            return judgeLeftovers(at, leftovers, &loads);
        },
        noteOwedTell,
        [&loads, &pathLoads](const std::string& at, const std::string& temporary) {
            if (!pathLoads) pathLoads = lineageOf(at, &loads).loads;
            return *pathLoads ? std::string() : tradeOfWholeTemporary(temporary);
        }));
    // Taken before the read: a file changed while it is read no longer
    // matches, and is judged by the bytes that were read.
    const std::optional<FileIdentity> before = identityAtPath();
    std::optional<Value> dictionary;
    std::string damage; // why the bytes that were read are no save
    KnownFile taken{before.value_or(FileIdentity{}), std::nullopt, 0};
    const GuardedReadResult result
        = readGuardedFileQuietly(
            file, kLargestSave,
            [&](const std::vector<uint8_t>& bytes, std::string* why) {
                dictionary = decode(bytes.data(), bytes.size(), why);
                if (!dictionary && why) damage = *why;
                if (dictionary) {
                    taken.digest = digestOf(bytes.data(), bytes.size());
                    taken.length = int64_t(bytes.size());
                }
                return dictionary.has_value();
            },
            WhenUnreadable::Leave, noteOwedTellAs(KeptFile::Why::Damaged));
    pathWatched_ = true;
    Found outcome = Found::Nothing;
    std::string reason;
    switch (result.outcome) {
    case GuardedRead::NoFile:
        logLine("Load: there is no save at %s", file.c_str());
        reason = "no save file";
        break;
    case GuardedRead::Read:
        known_ = taken;
        unreadable_ = false;
        outcome = Found::Save;
        break;
    case GuardedRead::MovedAside:
        noteNotTaken("it is damaged: " + damage, result.movedTo);
        noteSetAside(KeptFile{result.movedTo, KeptFile::Why::Damaged});
        reason = damage;
        outcome = Found::Damaged;
        break;
    case GuardedRead::Unreadable:
        if (result.decoded) {
            // Damaged, and still in the way: the reason says why it could not be moved.
            noteNotTaken("it is damaged: " + result.reason, std::string());
            reason = damage;
            outcome = Found::DamagedInPlace;
            break;
        }
        logLine("Load: the save at %s cannot be read; it is left where it is: %s", file.c_str(),
                result.reason.c_str());
        known_.reset();
        unreadable_ = true;
        reason = result.reason;
        outcome = Found::Unreadable;
        break;
    }
    if (outcome != Found::Save) {
        dictionary.reset();
        refuse(error, reason);
    }
    if (found) *found = outcome;
    return dictionary;
}

// ---- a save taken in part ----

namespace {

// The copy of a save taken in part; a save that did not load at all is
// moved aside as "corrupt" (AtomicFile::moveAside).
constexpr const char* kPartTag = "partial";
// Earlier runs kept the copy of a save taken in part under this tag too.
constexpr const char* kEarlierPartTag = "corrupt";

// The copy of `bytes` kept beside the save already, under either tag, or "".
std::string copyKeptAlready(const std::string& file, const std::vector<uint8_t>& bytes)
{
    const std::string partTag = std::string(kPartTag) + "-";
    const std::string earlierTag = std::string(kEarlierPartTag) + "-";
    return AtomicFile::keptBeside(file, {partTag, earlierTag},
                                  [&](const std::string& candidate, const struct stat&) {
                                      return AtomicFile::holdsBytes(candidate, bytes.data(), bytes.size());
                                  });
}

} // namespace

std::string SaveFile::copyPartTaken(bool& made, std::string& failure)
{
    made = false;
    const std::string file = path();
    std::string notKnown;
    std::vector<uint8_t> bytes;
    if (isMissing() || !mayReplace(notKnown)) {
        failure = "the file there now is not the one read";
        return std::string();
    }
    if (!AtomicFile::read(file, bytes, &failure, kLargestSave)) return std::string();
    std::string kept = copyKeptAlready(file, bytes);
    if (!kept.empty()) return kept;
    kept = AtomicFile::writeAside(file, kPartTag, bytes.data(), bytes.size(), &failure,
                                  AtomicFile::FailureLog::Caller, noteOwedTellAs(KeptFile::Why::PartCopy));
    made = !kept.empty();
    return kept;
}

std::optional<SaveFile::KeptCopy> SaveFile::keepCopyOfPartTaken(const std::string& what, std::string* error)
{
    std::lock_guard<std::mutex> writer(writeLock_);
    KeptCopy copy;
    std::string failure;
    copy.name = copyPartTaken(copy.made, failure);
    if (copy.name.empty()) {
        owedCopy_ = what;
        logLine("Load: the save at %s is taken in part (%s); no copy of it can be kept (%s), so it is not "
                "written over until one is",
                path().c_str(), what.c_str(), failure.c_str());
        refuse(error, failure);
        return std::nullopt;
    }
    owedCopy_.reset();
    logLine("Load: the save at %s is taken in part (%s); the file as read is kept as %s%s", path().c_str(),
            what.c_str(), copy.name.c_str(), copy.made ? "" : " already");
    if (copy.made) noteSetAside(KeptFile{copy.name, KeptFile::Why::PartCopy});
    return copy;
}

bool SaveFile::keepOwedCopy(std::string& reason)
{
    if (!owedCopy_) return true;
    std::string notKnown;
    if (isMissing() || !mayReplace(notKnown)) {
        // The file taken in part is gone or replaced: mayReplace judges what stands there now.
        owedCopy_.reset();
        return true;
    }
    bool made = false;
    std::string failure;
    const std::string kept = copyPartTaken(made, failure);
    if (kept.empty()) {
        reason = "the save on disk was taken in part (" + *owedCopy_ + ") and no copy of it can be kept (" +
                 failure + "), so it is not written over";
        return false;
    }
    logLine("Save: the save at %s, taken in part (%s), is kept as %s before it is written over",
            path().c_str(), owedCopy_->c_str(), kept.c_str());
    // Told with the other kept files: the load told only that no copy could be kept.
    if (made) noteKept({KeptFile{kept, KeptFile::Why::PartCopy}});
    owedCopy_.reset();
    return true;
}

bool SaveFile::linkOwedCopy(std::string* error)
{
    if (!owedCopy_ || isMissing()) return true;
    // A second name for the file takes no room on the disk, which a copy of
    // its bytes did not find; and it outlives the delete.
    const std::string file = path();
    std::string failure;
    const std::string kept = AtomicFile::keepAside(file, kPartTag, &failure, AtomicFile::FailureLog::Caller,
                                                   noteOwedTellAs(KeptFile::Why::PartCopy));
    if (kept.empty()) {
        refuse(error, "the save at " + file + ", taken in part (" + *owedCopy_ +
                          "), is not deleted: no copy of it can be kept (" + failure + ")");
        return false;
    }
    logLine("Save: the save at %s, taken in part (%s), is kept as %s before it is deleted", file.c_str(),
            owedCopy_->c_str(), kept.c_str());
    noteKept({KeptFile{kept, KeptFile::Why::PartCopy}});
    owedCopy_.reset();
    return true;
}

} // namespace mw

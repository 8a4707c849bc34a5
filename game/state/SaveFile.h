#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "foundation/AtomicFile.h"
#include "foundation/KeyedArchive.h"
#include "foundation/Value.h"

namespace mw {

// The entries of one save, in the order they are written, taken on the main
// thread. Plain entries are property-list values; archive entries hold a
// keyed archive's value tree, turned into bytes only when the save is
// written. Nothing in it refers to the live state, so a background thread
// may write it while the game goes on.
class SaveSnapshot {
public:
    // Adds or replaces an entry (a replaced one keeps its place).
    void setValue(const std::string& key, Value value);
    // Adds the archive's content under `key`; false (logged) when the
    // archiver failed, and nothing is added.
    bool setArchive(const std::string& key, const KeyedArchiver& archiver);

    // The save dictionary with every archive as data, or null (with the
    // reason) when an archive cannot be written.
    [[nodiscard]] Value toDictionary(std::string* error = nullptr) const;

private:
    struct Entry {
        std::string key;
        Value value;
        bool archive = false;
    };
    std::vector<Entry> entries_;
};

// An owner of state that rides in the player's save beside the profile (the
// global object, the definitions manager). Called on the main thread.
class SaveParticipant {
public:
    virtual ~SaveParticipant() = default;
    // Adds the owner's entries to the save being taken.
    virtual void SaveTo(SaveSnapshot& save) = 0;
    // Takes the owner's entries from a save that has been read and checked;
    // with null (a new game) only what the owner keeps outside the file. An
    // entry named by DamagedEntries starts empty, or afresh.
    virtual void LoadFrom(const Value* save) = 0;
    // The owner's entries that are in the save but cannot be taken, each
    // named with what is wrong with it. The rest of the save is still taken;
    // the loader keeps a copy of the file before a save writes them over.
    virtual std::vector<std::string> DamagedEntries(const Value& save) const
    {
        (void)save;
        return {};
    }
};

// The file form of a save and its one writer.
//
// The file ("supersave.plist" in the documents folder) is an XML property
// list holding the save dictionary, followed by one comment line that
// carries the length and CRC-32 of everything before it, the SHA-256
// digest of the save of this game it was written to replace, when there was
// one, and the letters of the hidden name it trades places from. A file
// whose line is missing or does not match was cut short or damaged: it is
// refused as a whole, so a load never takes half a game.
// A crash in the middle of a write can leave a file taken out under that
// hidden name: the new save itself, or the file its trade took out. Its
// line proves which, and whether the save in place supersedes it (deleted);
// anything else is kept aside and the player told (see KeptFileLedger), and
// the game's newest save goes back in place where no save stands there.
//
// Writes go through AtomicFile (temporary file, fsync, rename, fsync of the
// folder): a killed writer or a full disk leaves the previous file whole.
// The rename trades places with the file there and puts it back unless it
// is this saver's own (AtomicFile::Replacing), so a file put in place
// while a save is encoded and written is not lost either.
// Only one write runs at a time; writeInBackground hands the write of a
// snapshot to a thread of its own and returns at once. Snapshots land in
// the order they were handed over: one that comes to be written after a
// newer one has been is dropped, as the file already holds a later state.
//
// Every write, move and delete of the file goes through this class.
class SaveFile {
public:
    // `activeFlag`, when given, is kept true while a write runs (the
    // profile's SaveActive); it must outlive the saver.
    explicit SaveFile(std::atomic<bool>* activeFlag = nullptr) : activeFlag_(activeFlag) {}
    // Waits for a background write still running.
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // The path of the player's save in the documents folder.
    static std::string path();
    // True only when there is no file at the save's path; one that cannot
    // be looked at (a permission, a loop of links) counts as there. Never
    // throws.
    static bool isMissing();
    // At start-up, before any saver reads: moves a save left in the caches
    // folder to the save's path, unless a file is there already (then both
    // stay). True when there was nothing to move or it was moved; false with
    // the reason otherwise (the caller logs it).
    static bool adoptCopyFromCaches(std::string* error = nullptr);

    // A SHA-256 digest of a file's bytes; none only when the library cannot allocate.
    using Digest = std::array<uint8_t, 32>;
    static std::optional<Digest> digestOf(const uint8_t* bytes, size_t size);

    // Encodes a save dictionary into the file's bytes (the property list and
    // its check line, naming the digest of the save it `replaces`), and
    // back. decode answers null (with the reason) for anything that is not a
    // whole, undamaged save dictionary; a check line without the digest or
    // the trade's letters (earlier saves) reads as well.
    [[nodiscard]] static std::string encode(const Value& dictionary, std::string* error = nullptr,
                                            const std::optional<Digest>& replaces = std::nullopt);
    // Encodes as encode() does, and names in the check line the six letters
    // (A-Z, a-z, 0-9) of the trade the save is written for (see
    // AtomicFile::Replacing::tradeToken), drawn from the save itself (its
    // property list and the digest it names), so that the same save is the
    // same file every time; they come back in `trade`.
    [[nodiscard]] static std::string encodeForTrade(const Value& dictionary, const std::optional<Digest>& replaces,
                                                    std::string& trade, std::string* error = nullptr);
    [[nodiscard]] static std::optional<Value> decode(const uint8_t* data, size_t size,
                                                     std::string* error = nullptr);

    // What became of a write.
    enum class Outcome {
        Written,
        Failed,      // not written (a full disk, no permission, a file it could not read or never read)
        NotOursKept, // the file on disk was changed or put there by someone else, and is kept as it is
        // Written; a file someone else put in the save's place while it was
        // written could not be put back, and is kept beside it (see
        // takeKeptFiles()).
        WrittenOthersKept,
        // Not written: another program or a second copy of the game holds
        // the save's folder; the next save tries again.
        FolderHeld,
    };

    // A file kept beside the save under a visible name, for the player to
    // hear of: another's (NotPutBack, PathTakenAgain), one a crash left
    // taken out that nothing proves superseded (LeftByACrash: another's, or
    // one of the game's own), the game's newest save, which a crash left
    // beside another save in place that loads (WritersNewest), a file at the
    // path the game never loaded, kept aside for a new village or a reset
    // (NotLoaded), or a ledger of tells owed that cannot be read
    // (OwnUnreadable, see KeptFileLedger).
    using KeptFile = AtomicFile::KeptFile;

    // Writes the snapshot now, on the calling thread, after any write still
    // running. False when it could not be written; the file on disk is then
    // the previous one, or someone else's, kept (`outcome` says which). The
    // first failure after a good write is logged with its reason, the others
    // only come back in `error`; the next good write says that saving works
    // again. A file someone else puts in place while the save is written is
    // found and kept as well (see read()), and logged.
    [[nodiscard]] bool write(const SaveSnapshot& snapshot, std::string* error = nullptr,
                             Outcome* outcome = nullptr);
    // The files kept beside the save since the last call, each given once,
    // in the order they were kept: by writes and resets that found the
    // save's place taken by another's file, by the settling of files a
    // crash left (at a read, a write or a reset), and, at a read, those an
    // earlier run kept and could not tell before it ended (KeptFileLedger).
    // Once the player is told, the caller crosses them off that ledger.
    // Any thread.
    std::vector<KeptFile> takeKeptFiles();
    // The files this saver moved aside as damaged (at a read) or copied
    // aside as taken in part (keepCopyOfPartTaken) since the last call. Each
    // has an alert of its own (SaveNotices::saveNotRead, partNotRead), once
    // which is up the caller crosses it off the ledger. Any thread.
    std::vector<KeptFile> takeSetAside();
    // Starts writing the snapshot on a thread of its own; `done` runs on that
    // thread afterwards with the outcome. While a write runs, the snapshot is
    // written right after it instead (a newer request replaces one still
    // waiting), so no asked-for save is lost. Always true.
    bool writeInBackground(SaveSnapshot snapshot, std::function<void(Outcome)> done);
    // True while a write of this saver runs.
    bool busy() const { return activeWrites_.load() > 0; }
    // The writes begun and not yet ended: each direct write, running or
    // waiting for the writer, counts one, and so does the thread that writes
    // the background saves (a background save queued behind them does not).
    // For tests that must know a write is waiting before they go on.
    int writesUnderway() const { return activeWrites_.load(); }
    // Returns once no write is running.
    void waitUntilIdle();

    // Whether the game loads a whole save's dictionary (the profile refuses
    // one whose tables do not decode); an empty check takes any.
    using LoadCheck = std::function<bool(const Value& save)>;

    // What a read found at the save's path.
    enum class Found {
        Nothing,        // no file: a new player
        Save,           // a whole save, now known to this saver
        Unreadable,     // a file that could not be read; left where it is
        Damaged,        // a file that is no whole save; moved aside
        DamagedInPlace, // a file that is no whole save and could not be moved; left where it is
    };

    // Reads the file. A missing file or one that cannot be read answers null
    // and stays where it is; a damaged one is moved aside (see
    // AtomicFile::moveAside). Each refusal is logged with its reason, which
    // also comes back in `error`; `found` (when given) says which it was.
    // Files that a write ended by a crash left taken out of the save's place
    // are settled first (AtomicFile::settleTakenOut): the game's own,
    // superseded ones are deleted; the game's newest save (taken out, or
    // whole under its temporary name) goes back in place where the path
    // holds no village that `loads` (nothing, a file that is no save, or a
    // save it refuses); the others are kept (takeKeptFiles()).
    //
    // No write replaces a file at the save's path that this saver has not
    // read whole or written itself (one it could not read, one it never
    // read, one put there by someone else): such a write fails and the file
    // stays as it is, until keepUnreadAside() has kept it. A file is the one
    // read or written when it holds the bytes of that read or write,
    // whatever became of its metadata: a chmod, a touch, a second link or an
    // extended attribute leave it this saver's, and so does a copy of the
    // same bytes over it. Any other bytes make it another, of the same size
    // or not, in the same inode or not. (Its device, inode, size and change
    // time, unchanged, spare reading it again.)
    [[nodiscard]] std::optional<Value> read(std::string* error = nullptr, Found* found = nullptr,
                                            const LoadCheck& loads = nullptr);

    // After a read: the save it gave holds no game that can be taken (`why`
    // says what is wrong). Moves it aside as a damaged file (Found::Damaged);
    // when it cannot be moved, or is no longer the file read, it stays where
    // it is and counts as unread again, so no write replaces it
    // (Found::DamagedInPlace). Logged either way.
    Found setAsideAfterRead(const std::string& why);

    // Before a new game is saved beside a save this saver has not read
    // (never read, or unreadable): keeps that file under
    // "supersave.plist.unread-<UTC time>" (".unreadable-" when its read
    // failed; never replacing an earlier kept copy, see
    // AtomicFile::keepAside), so that the new game's save may take the
    // name. A file already kept under such a name (an earlier new game that
    // ended before its first save) keeps that one name. Returns the kept
    // name (logged, noted in KeptFileLedger before the keep and given with
    // takeKeptFiles() to be told), an empty string when there was nothing
    // to keep, or null (logged, the reason in `error`) when it could not be
    // kept: the file then stays refused to writes.
    [[nodiscard]] std::optional<std::string> keepUnreadAside(std::string* error = nullptr);

    // Deletes the save (a game reset), after any write still running. A
    // file at the path that this saver has not read whole or written is
    // kept aside first (as keepUnreadAside does): the reset is for the game
    // that was played. A save taken in part whose copy is still owed (see
    // keepCopyOfPartTaken) is kept under the copy's name first, as a second
    // link to the file, which needs no room on the disk; when even that
    // cannot be made, the file is not deleted. True when no file is left at
    // the path; false (with the reason) otherwise.
    [[nodiscard]] bool remove(std::string* error = nullptr);

    // Tests: runs inside every write before the file is replaced, on the
    // writing thread, and inside a reset before the file is taken out.
    void setWriteHookForTesting(std::function<void()> hook) { writeHook_ = std::move(hook); }

    // A copy of the save as it was read, kept aside by keepCopyOfPartTaken.
    struct KeptCopy {
        std::string name; // its path
        bool made = false; // false: a copy of these very bytes was kept already (an earlier run)
    };
    // After a read whose save was taken in part (`what` says which part
    // could not be taken): the next write would drop that part for good, so
    // a byte-for-byte copy of the file, with the file's mode, is kept under
    // "supersave.plist.partial-<UTC time>" first, unless a copy of the same
    // bytes is kept already (under that tag, or under "corrupt-" as earlier
    // runs named it). Logged. Null (the reason in `error`) when no copy could
    // be made: then every write first tries again, and fails while it
    // cannot, so the file is never replaced without its copy, and remove()
    // keeps it under the copy's name before it deletes.
    [[nodiscard]] std::optional<KeptCopy> keepCopyOfPartTaken(const std::string& what,
                                                              std::string* error = nullptr);

private:
    bool writeNow(const SaveSnapshot& snapshot, uint64_t order, std::string* error, Outcome* outcome);
    // keepUnreadAside with writeLock_ held.
    std::optional<std::string> keepUnreadAsideLocked(std::string* error);
    // Logs a file at the path that is not taken, moved to `aside` (empty:
    // left in place, `why` then says why it could not be moved), and
    // forgets it; one left in place stays refused to writes. With
    // writeLock_ held.
    void noteNotTaken(const std::string& why, const std::string& aside);
    // The quick look at the file at the save's path: while its device,
    // inode, size and change time are those seen at a read or write, it has
    // not been touched since. Anything else (a chmod changes the change time
    // alone) sends the saver to its bytes.
    struct FileIdentity {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t changedSeconds = 0;
        int64_t changedNanoseconds = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    // The file at the save's path now, or under the name `file`, or none
    // (errno says why).
    static std::optional<FileIdentity> identityAtPath();
    static std::optional<FileIdentity> identityOf(const std::string& file);
    static FileIdentity identityFrom(const struct stat& info);

    // The file this saver last read whole or wrote: as it was seen then, and
    // the digest of its bytes (none when they were not in hand).
    struct KnownFile {
        FileIdentity seen;
        std::optional<Digest> digest;
        int64_t length = 0; // of the bytes digested
    };
    // Whether the file under the name `file`, seen as `seen`, is the one
    // this saver last read or wrote: seen so then, or holding its bytes (read
    // within a save's bound). `byBytes`: its bytes decide wherever they are
    // known (a file about to be deleted). With writeLock_ held.
    bool isKnownFile(const std::string& file, const FileIdentity& seen, bool byBytes = false) const;

    // Whether a write may replace what is at the path now; `byAnother` (when
    // given) tells a file someone else changed or put there from the other
    // refusals, and `ownAtPath` whether what is there is this saver's own
    // save (not one it kept aside). A known file seen anew is remembered as
    // seen now. With writeLock_ held.
    bool mayReplace(std::string& reason, bool* byAnother = nullptr, bool* ownAtPath = nullptr);
    // Adds files kept beside the save for the player to hear of, each name
    // once (any thread).
    void noteKept(const std::vector<KeptFile>& kept);
    // Adds a file moved or copied aside that an alert of its own tells (any thread).
    void noteSetAside(const KeptFile& file);
    // The judge of a file taken out of the path by a write or a reset: the
    // one this saver read or wrote (by its bytes), the one it kept under
    // another name already (which loses nothing by losing this name), or a
    // link that leads to such a file or nowhere (noted in replacedLink_).
    // With writeLock_ held.
    bool isOwnTakenOut(const std::string& file);
    // Whether `info` is the file kept aside under keptAside_'s name, still there.
    bool isKeptAside(const struct stat& info) const;
    // Notes the file at the path as kept under `kept` too, when it is.
    void noteKeptAside(const std::string& kept);
    // Notes the file now at the path as one this saver may replace, with the
    // digest of its bytes where they can be read (with writeLock_ held).
    void knowCurrentFile();
    // Notes the file a write just put in place (with writeLock_ held).
    void knowWrittenFile(const FileIdentity& placed, const std::string& bytes);
    uint64_t beginWrite(); // the order of the snapshot it writes
    void endWrite();
    void endWriteLocked(); // with stateLock_ held
    void startDraining();  // with stateLock_ held and a write counted for the thread

    struct PendingWrite {
        SaveSnapshot snapshot;
        uint64_t order = 0;
        std::function<void(Outcome)> done;
    };

    std::mutex writeLock_; // held for the whole of a write: one writer
    std::mutex stateLock_;
    std::condition_variable idle_;
    std::atomic<int> activeWrites_{0};
    std::atomic<bool>* activeFlag_ = nullptr;
    // The file this saver last read whole or wrote, or none; and whether the
    // last read failed. With writeLock_ held.
    std::optional<KnownFile> known_;
    bool unreadable_ = false;
    // This saver has read, written or found empty the save's path: a file
    // there that it does not know was changed or put there by someone else.
    // With writeLock_ held.
    bool pathWatched_ = false;
    // The last write failed: later failures are not logged again until a
    // write succeeds (a full disk fails every save point). With writeLock_ held.
    bool failing_ = false;
    std::thread background_;
    std::unique_ptr<PendingWrite> pending_; // the write that follows the running one
    uint64_t handedOver_ = 0; // snapshots handed to a write so far (with stateLock_ held)
    uint64_t newestWritten_ = 0; // the order of the newest snapshot on disk (with writeLock_ held)
    std::function<void()> writeHook_;

    // The copy of a save taken in part (with writeLock_ held): the kept name,
    // or "" with the reason; `made` as in KeptCopy.
    std::string copyPartTaken(bool& made, std::string& failure);
    // Before a write: makes the copy still owed, if any; false (the reason
    // in `reason`) while it cannot be made. With writeLock_ held.
    bool keepOwedCopy(std::string& reason);
    // Before a delete: keeps the file whose copy is still owed under the
    // copy's name, as a second link; false (the reason in `error`) when it
    // cannot. With writeLock_ held and the file known to this saver.
    bool linkOwedCopy(std::string* error);
    // What the save taken in part lacks, while its copy could not be made.
    std::optional<std::string> owedCopy_;
    // The unread file a new game kept under another name (with writeLock_ held).
    struct KeptAside {
        std::string name;
        uint64_t device = 0;
        uint64_t inode = 0;
    };
    std::optional<KeptAside> keptAside_;
    // Where a link at the path that the running write or reset replaces led.
    std::optional<std::string> replacedLink_;
    // See takeKeptFiles (with stateLock_ held).
    std::vector<KeptFile> keptFiles_;
    // See takeSetAside (with stateLock_ held).
    std::vector<KeptFile> setAside_;
};

} // namespace mw

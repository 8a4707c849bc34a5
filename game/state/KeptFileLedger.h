#pragma once

#include <string>
#include <vector>

#include "foundation/AtomicFile.h"

namespace mw {

// The files kept beside the save that the player is still owed a tell of,
// written down where they outlast a crash: a file kept during a start, a
// save or a reset is noted here before it is kept, and crossed off once
// the alert that names it has been shown. A start killed in between tells
// it at the next start (perhaps twice; never not at all).
//
// The ledger is a hidden file beside the save (".supersave.plist.untold"),
// appended to under a lock of its own, so that two copies of the game on
// one folder lose neither's notes; it goes once nothing is owed. Lines it
// cannot make out are passed over. Any thread.
class KeptFileLedger {
public:
    // The ledger's path.
    static std::string path();
    // Notes, flushed to disk, that `kept` is about to be kept beside the
    // save under its name (a path in the save's folder), and is owed a
    // tell. False when it could not be noted (a folder that takes no new
    // file, where the keep mostly fails as well, which its caller logs):
    // the caller tells it all the same, only not across a crash.
    static bool owe(const AtomicFile::KeptFile& kept);
    // The files still owed a tell that are still beside the save, each
    // once, in the order they were noted (their paths).
    static std::vector<AtomicFile::KeptFile> owed();
    // Crosses off files the player has been told of (once their alert is
    // shown); the ledger goes once nothing it names is owed.
    static void told(const std::vector<AtomicFile::KeptFile>& told);
};

} // namespace mw

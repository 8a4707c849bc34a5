#pragma once

#include <string>
#include <vector>

#include "foundation/AtomicFile.h"

namespace mw {

// The files kept beside the save that the player is still owed a tell of,
// written down where they outlast a crash: a file kept during a start, a
// save or a reset is noted here before it is kept, and crossed off once
// the player has dismissed the alert that names it. A start killed, or a
// game quit, in between tells it at the next start (perhaps twice; never
// not at all).
//
// The ledger is a hidden file beside the save (".supersave.plist.untold"),
// appended to under a lock of its own, so that two copies of the game on
// one folder lose neither's notes; it goes once nothing is owed. Only names
// of the shape the game keeps files under beside the save are noted and
// told; other lines are passed over. A ledger far larger than any the
// game writes cannot be read: it is kept beside the save under a visible
// name, owed a tell of its own, and a new one begun. Reading it costs time
// in proportion to its length.
//
// Any thread. Each call may wait a frame or two for the ledger's lock,
// never longer: where another process holds it, a note is not made (the
// caller tells the keep in this run all the same), and what is owed stays
// owed and is told at a later start.
class KeptFileLedger {
public:
    // The ledger's path.
    static std::string path();
    // Notes, flushed to disk, that `kept` is about to be kept beside the
    // save under its name (a path in the save's folder), and is owed a
    // tell. False (logged) when it could not be noted (a folder that takes
    // no new file, where the keep mostly fails as well; a ledger another
    // process holds): the caller tells it all the same, only not across a
    // crash.
    static bool owe(const AtomicFile::KeptFile& kept);
    // The files still owed a tell that are still beside the save, each
    // once, in the order they were noted (their paths).
    static std::vector<AtomicFile::KeptFile> owed();
    // Crosses off files the player has been told of (once their alert is
    // dismissed); the ledger goes once nothing it names is owed. A note of
    // a file that is not there is dropped only while no keep is under way
    // beside the save (AtomicFile::whileFolderIdle): its file may be about
    // to land.
    static void told(const std::vector<AtomicFile::KeptFile>& told);
};

} // namespace mw

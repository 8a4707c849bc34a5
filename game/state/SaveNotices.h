#pragma once

#include <string>

#include <vector>

#include "foundation/Ref.h"
#include "game/state/SaveFile.h"
#include "platform/AlertView.h"

namespace mw {

// Tells the player, in an alert in the game's own texts, when the saved
// village could not be read or a save could not be written; the log has the
// reasons (see SaveFile). One instance for the process: it remembers what
// was told this session. The files an alert names are crossed off the
// ledger of tells owed (KeptFileLedger) once the player dismisses it, not
// before: one whose alert went unseen (the game ended first) is told again
// at the next start. Main thread.
class SaveNotices : public AlertViewDelegate {
public:
    // The one instance, made on first use.
    static SaveNotices* sharedInstance();
    // Drops the instance (tests): it takes down the alerts it put up, and the
    // next access makes a fresh one, which has told nothing yet.
    static void purgeSharedInstance();
    SaveNotices() = default;
    ~SaveNotices() override;
    SaveNotices(const SaveNotices&) = delete;
    SaveNotices& operator=(const SaveNotices&) = delete;

    // The save on disk could not be read or taken (damaged, or unreadable),
    // and a new game will not write over it. `movedAside`: it has been moved
    // aside ("SAVE_UNREADABLE_TEXT"), else it stays where it is
    // ("SAVE_UNREADABLE_LEFT_TEXT"); under "SAVE_UNREADABLE_HEAD", unless
    // that alert is still on screen.
    void saveNotRead(bool movedAside);
    // A new game could not set the save it was not loaded from aside, so
    // its saves would write over that one and are refused: shows
    // "SAVE_NOT_SET_ASIDE_HEAD" / "SAVE_NOT_SET_ASIDE_TEXT". It stands for
    // the session's notice of saves not written: the failures that follow
    // have this reason, and saveNotWritten shows nothing more.
    void oldSaveNotSetAside();
    // A save could not be written; the previous one is kept, and the next
    // save point tries again. The first of the session shows
    // "SAVE_FAILED_HEAD" with "SAVE_FOLDER_HELD_TEXT" when another program
    // or a second copy of the game held the save's folder (`folderHeld`),
    // else "SAVE_FAILED_TEXT"; later ones show nothing.
    void saveNotWritten(bool folderHeld = false);
    // The saved village loaded, but part of it (achievements, timers or the
    // map's slots) could not be read and starts anew. `copyKept`: the save
    // as it was is kept aside ("SAVE_PART_UNREADABLE_TEXT"), else no copy
    // could be made and no save writes over the file until one is
    // ("SAVE_PART_NO_COPY_TEXT"); under "SAVE_PART_UNREADABLE_HEAD", the
    // first time of the session.
    void partNotRead(bool copyKept);
    // A save found the saved village on disk changed or put there by
    // another program: it is kept as it is, and no save of this run writes
    // over it. Shows "SAVE_CHANGED_HEAD" / "SAVE_CHANGED_TEXT" once a run.
    void savedVillageChanged();
    // Files were kept beside the saved village under names of their own:
    // one another program put in its place while a save was written, which
    // could not be put back ("SAVE_OTHER_KEPT_TEXT"); one a save or a reset
    // took out while other programs put files there one after another
    // ("SAVE_OTHERS_KEPT_TEXT"); one a save that a crash ended had taken
    // out of its place, which nothing proves superseded
    // ("SAVE_LEFTOVER_KEPT_TEXT"); or the game's newest save, which a crash
    // left beside another saved village that now loads
    // ("SAVE_NEWEST_KEPT_TEXT"); or, told late (a crash cut off their own
    // alert, or a later save made the copy), a damaged save moved aside
    // ("SAVE_UNREADABLE_TEXT") or a copy of a save taken in part
    // ("SAVE_PART_UNREADABLE_TEXT"); a file in the save's place the game
    // never loaded, kept aside for a new village or a reset
    // ("SAVE_UNLOADED_KEPT_TEXT"); or the game's ledger of these tells,
    // which it could not read ("SAVE_LEDGER_KEPT_TEXT"). Shows "SAVE_OTHER_KEPT_HEAD" with each
    // text that applies, followed by the names (without their folder). Each
    // time, as each is another file; an alert still on screen is shown anew
    // with the new names added to its own, so that none goes untold.
    void othersFileKept(const std::vector<SaveFile::KeptFile>& kept);
    // Files moved aside as damaged or copied aside as taken in part, once
    // their own alert (saveNotRead(true), partNotRead(true)) is up: each is
    // crossed off with that alert, or, where it is not on screen (told
    // earlier this session), told with othersFileKept.
    void setAsideTold(const std::vector<SaveFile::KeptFile>& files);
    // A game reset could not delete the save, which stays as it was; a new
    // game does not write over it. Shows "SAVE_NOT_DELETED_HEAD" /
    // "SAVE_NOT_DELETED_TEXT", unless that alert is still on screen.
    void saveNotDeleted();

    // The alerts shown so far (null before the first), for tests.
    AlertView* notReadAlert() const { return notRead_.get(); }
    AlertView* notWrittenAlert() const { return notWritten_.get(); }
    AlertView* partNotReadAlert() const { return partNotRead_.get(); }
    AlertView* notDeletedAlert() const { return notDeleted_.get(); }
    AlertView* changedAlert() const { return changed_.get(); }
    AlertView* othersFileKeptAlert() const { return othersFileKept_.get(); }

    void alertViewClickedButtonAtIndex(AlertView& alert, int index) override;

private:
    // Puts up an alert of which this hears the answer.
    Ref<AlertView> show(const char* head, const std::string& text);

    Ref<AlertView> notRead_;
    Ref<AlertView> notWritten_;
    Ref<AlertView> partNotRead_;
    Ref<AlertView> notDeleted_;
    Ref<AlertView> changed_;
    Ref<AlertView> othersFileKept_;
    // The files othersFileKept_ names.
    std::vector<SaveFile::KeptFile> keptShown_;
    // The files notRead_ and partNotRead_ name, as moved or copied aside.
    std::vector<SaveFile::KeptFile> movedShown_;
    std::vector<SaveFile::KeptFile> copiedShown_;
};

} // namespace mw

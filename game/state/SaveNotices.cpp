#include "game/state/SaveNotices.h"

#include <string>
#include <utility>
#include <vector>

#include "foundation/Shared.h"
#include "game/state/KeptFileLedger.h"
#include "game/state/LocalisationManager.h"

namespace mw {

namespace {

// The game's text under `key`.
std::string textOf(const char* key)
{
    return LocalisationManager::sharedInstance()->getValue(key);
}

} // namespace

Ref<AlertView> SaveNotices::show(const char* head, const std::string& text)
{
    auto alert = makeRef<AlertView>(textOf(head), text, this, std::vector<std::string>{textOf("BUTTON_OK")});
    alert->show();
    return alert;
}

SaveNotices* SaveNotices::sharedInstance()
{
    return Shared<SaveNotices>::get();
}

void SaveNotices::purgeSharedInstance()
{
    Shared<SaveNotices>::purge();
}

SaveNotices::~SaveNotices()
{
    for (AlertView* alert : {notRead_.get(), notWritten_.get(), partNotRead_.get(), notDeleted_.get(),
                              changed_.get(), othersFileKept_.get()}) {
        if (alert != nullptr) alert->dismissWithClickedButtonIndex(-1);
    }
}

void SaveNotices::saveNotRead(bool movedAside)
{
    if (notRead_ && notRead_->isVisible()) return;
    notRead_
        = show("SAVE_UNREADABLE_HEAD", textOf(movedAside ? "SAVE_UNREADABLE_TEXT" : "SAVE_UNREADABLE_LEFT_TEXT"));
}

void SaveNotices::oldSaveNotSetAside()
{
    if (notWritten_ && notWritten_->isVisible()) return;
    notWritten_ = show("SAVE_NOT_SET_ASIDE_HEAD", textOf("SAVE_NOT_SET_ASIDE_TEXT"));
}

void SaveNotices::saveNotWritten(bool folderHeld)
{
    // A save that keeps failing fails at every save point: once is enough
    // for the player, the log has each new reason.
    if (notWritten_) return;
    notWritten_ = show("SAVE_FAILED_HEAD", textOf(folderHeld ? "SAVE_FOLDER_HELD_TEXT" : "SAVE_FAILED_TEXT"));
}

void SaveNotices::partNotRead(bool copyKept)
{
    // A reload within the session (a session left early) finds the same
    // file: the player has heard of it.
    if (partNotRead_) return;
    const char* text = copyKept ? "SAVE_PART_UNREADABLE_TEXT" : "SAVE_PART_NO_COPY_TEXT";
    partNotRead_ = show("SAVE_PART_UNREADABLE_HEAD", textOf(text));
}

void SaveNotices::savedVillageChanged()
{
    // Every later save point meets the same file: once is enough.
    if (changed_) return;
    changed_ = show("SAVE_CHANGED_HEAD", textOf("SAVE_CHANGED_TEXT"));
}

void SaveNotices::othersFileKept(const std::vector<SaveFile::KeptFile>& kept)
{
    if (kept.empty()) return;
    if (othersFileKept_ && othersFileKept_->isVisible()) {
        othersFileKept_->dismissWithClickedButtonIndex(-1);
    } else {
        keptShown_.clear();
    }
    keptShown_.insert(keptShown_.end(), kept.begin(), kept.end());
    std::string message;
    using Why = SaveFile::KeptFile::Why;
    for (const auto& [why, text] : {std::pair{Why::NotPutBack, "SAVE_OTHER_KEPT_TEXT"},
                                    std::pair{Why::PathTakenAgain, "SAVE_OTHERS_KEPT_TEXT"},
                                    std::pair{Why::LeftByACrash, "SAVE_LEFTOVER_KEPT_TEXT"},
                                    std::pair{Why::WritersNewest, "SAVE_NEWEST_KEPT_TEXT"},
                                    std::pair{Why::Damaged, "SAVE_UNREADABLE_TEXT"},
                                    std::pair{Why::PartCopy, "SAVE_PART_UNREADABLE_TEXT"},
                                    std::pair{Why::NotLoaded, "SAVE_UNLOADED_KEPT_TEXT"},
                                    std::pair{Why::OwnUnreadable, "SAVE_LEDGER_KEPT_TEXT"}}) {
        std::string names;
        for (const SaveFile::KeptFile& file : keptShown_) {
            if (file.why != why) continue;
            // The name alone: the file lies beside the save.
            const size_t slash = file.name.rfind('/');
            names += "\n" + (slash == std::string::npos ? file.name : file.name.substr(slash + 1));
        }
        if (!names.empty()) message += (message.empty() ? "" : "\n\n") + textOf(text) + names;
    }
    othersFileKept_ = show("SAVE_OTHER_KEPT_HEAD", message);
}

void SaveNotices::setAsideTold(const std::vector<SaveFile::KeptFile>& files)
{
    std::vector<SaveFile::KeptFile> untold;
    for (const SaveFile::KeptFile& file : files) {
        const bool moved = file.why == SaveFile::KeptFile::Why::Damaged;
        AlertView* own = moved ? notRead_.get() : partNotRead_.get();
        if (own && own->isVisible())
            (moved ? movedShown_ : copiedShown_).push_back(file);
        else
            untold.push_back(file);
    }
    othersFileKept(untold);
}

void SaveNotices::alertViewClickedButtonAtIndex(AlertView& alert, int index)
{
    // Taken down unanswered (shown anew with more names, or at the end): not seen through.
    if (index < 0) return;
    std::vector<SaveFile::KeptFile>* named = &alert == othersFileKept_.get() ? &keptShown_
                                             : &alert == notRead_.get()      ? &movedShown_
                                             : &alert == partNotRead_.get()  ? &copiedShown_
                                                                             : nullptr;
    if (!named || named->empty()) return;
    KeptFileLedger::told(std::exchange(*named, {}));
}

void SaveNotices::saveNotDeleted()
{
    if (notDeleted_ && notDeleted_->isVisible()) return;
    notDeleted_ = show("SAVE_NOT_DELETED_HEAD", textOf("SAVE_NOT_DELETED_TEXT"));
}

} // namespace mw

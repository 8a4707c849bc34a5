#include "platform/Keychain.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "foundation/AtomicFile.h"
#include "foundation/GuardedFileRead.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"

namespace mw {

namespace {

// A handful of small items: a file far larger is no keychain of ours.
constexpr size_t kLargestKeychain = size_t(4) << 20;

// Tightens a file or folder of ours (a regular file, or a folder, as `kind`
// says) that others could read; logs when it had to. Anything else in its
// place (a symbolic link, a pipe, a device) is not ours and is left as it
// is. The rights are changed on what was opened and looked at, never by
// name, so neither a link in its place nor a swap after the look can lead
// the change to another file. One we may not even open for reading is left
// too: its own read tells of it.
void makePrivate(const std::string& path, mode_t kind, mode_t wanted)
{
    // A first look by name, only to leave alone what needs nothing: opening
    // a pipe would wake a writer waiting at its other end.
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || (named.st_mode & S_IFMT) != kind) return;
    if ((named.st_mode & 0777) == wanted) return;
    const int folder = kind == S_IFDIR ? O_DIRECTORY : 0;
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | folder;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & S_IFMT) == kind && (info.st_mode & 0777) != wanted) {
        const bool others = (info.st_mode & 077) != 0;
        const unsigned mode = static_cast<unsigned>(info.st_mode & 0777);
        if (::fchmod(fd, wanted) != 0) {
            if (others) {
                logLine("Keychain: %s can be read by others (mode %o) and cannot be made private: %s",
                        path.c_str(), mode, std::strerror(errno));
            }
        } else if (others) {
            logLine("Keychain: %s could be read by others (mode %o); made private", path.c_str(), mode);
        }
    }
    ::close(fd);
}

bool sameItem(const KeychainQuery& a, const KeychainQuery& b)
{
    return a.account == b.account && a.service == b.service && a.accessGroup == b.accessGroup;
}

std::string encode(const std::vector<KeychainItem>& items)
{
    Value::Array list;
    for (const KeychainItem& item : items) {
        ValueDictionary entry;
        entry.set("account", item.query.account);
        entry.set("service", item.query.service);
        if (item.query.accessGroup) entry.set("accessGroup", *item.query.accessGroup);
        entry.set("value", Value(item.value));
        list.push_back(Value(std::move(entry)));
    }
    return writePropertyList(Value::dictionary({{"items", Value(std::move(list))}}));
}

// Holds an exclusive lock on a file for its lifetime.
class FileLock {
public:
    explicit FileLock(const std::string& path)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0) ::close(fd_); // closing drops the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

std::mutex gLock;
std::shared_ptr<Keychain>& installed()
{
    static std::shared_ptr<Keychain> keychain;
    return keychain;
}

std::shared_ptr<Keychain> makeDefault()
{
    return std::make_shared<FileKeychain>(Paths::documentsPath("Keychain"));
}

} // namespace

std::shared_ptr<Keychain> Keychain::sharedInstance()
{
    std::lock_guard<std::mutex> guard(gLock);
    if (!installed()) installed() = makeDefault();
    return installed();
}

std::shared_ptr<Keychain> Keychain::replaceSharedInstance(std::shared_ptr<Keychain> keychain)
{
    std::lock_guard<std::mutex> guard(gLock);
    std::swap(keychain, installed());
    return keychain;
}

FileKeychain::FileKeychain(std::string folder)
    : folder_(std::move(folder)), file_(folder_ + "/keychain.plist"), lockFile_(folder_ + "/keychain.lock")
{
}

std::optional<std::vector<KeychainItem>> FileKeychain::parse(const uint8_t* data, size_t size)
{
    const std::optional<Value> root = readPropertyList(data, size);
    if (!root || !root->isDict() || !root->get("items").isArray()) return std::nullopt;
    std::vector<KeychainItem> items;
    for (const Value& entry : root->get("items").asArray()) {
        const Value& group = entry["accessGroup"];
        if (!entry.isDict() || !entry["account"].isString() || !entry["service"].isString() ||
            !entry["value"].isData() || !(group.isNull() || group.isString())) {
            return std::nullopt;
        }
        KeychainItem item;
        item.query.account = entry["account"].asString();
        item.query.service = entry["service"].asString();
        if (group.isString()) item.query.accessGroup = group.asString();
        item.value = entry["value"].asData();
        const bool duplicate = std::any_of(items.begin(), items.end(), [&](const KeychainItem& held) {
            return sameItem(held.query, item.query);
        });
        if (duplicate) return std::nullopt;
        items.push_back(std::move(item));
    }
    return items;
}

// Runs `operation(items)` on the file's items under the lock; it answers the
// call's status and whether the items changed, in which case they are written.
template <typename Operation>
int32_t FileKeychain::transact(Operation operation)
{
    if (!Paths::createDirectories(folder_)) return KeychainStatus::kNoKeychain;
    makePrivate(folder_, S_IFDIR, 0700);
    FileLock lock(lockFile_);
    if (!lock.held()) {
        logLine("Keychain: cannot lock %s: %s", lockFile_.c_str(), std::strerror(errno));
        return KeychainStatus::kNoKeychain;
    }
    std::vector<KeychainItem> items;
    makePrivate(file_, S_IFREG, 0600);
    const GuardedRead read = unreadable_.read(
        file_, "Keychain: " + file_, kLargestKeychain, [&](const std::vector<uint8_t>& bytes, std::string* error) {
            std::optional<std::vector<KeychainItem>> stored = parse(bytes.data(), bytes.size());
            if (!stored) {
                *error = "no keychain file";
                return false;
            }
            items = std::move(*stored);
            return true;
        });
    // A file that could not be read or moved aside is told of once and
    // refused at every call, never written over, until it has changed: then
    // it is read again.
    if (read == GuardedRead::Unreadable) return KeychainStatus::kNoKeychain;
    if (read != GuardedRead::Read) items.clear();
    const auto [status, changed] = operation(items);
    if (!changed) return status;
    if (!Paths::fileExists(file_)) {
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    if (!AtomicFile::write(file_, encode(items))) return KeychainStatus::kIOError;
    return status;
}

int32_t FileKeychain::add(const KeychainQuery& query, const Bytes& value)
{
    return transact([&](std::vector<KeychainItem>& items) -> std::pair<int32_t, bool> {
        for (const KeychainItem& item : items) {
            if (sameItem(item.query, query)) return {KeychainStatus::kDuplicateItem, false};
        }
        items.push_back({query, value});
        return {KeychainStatus::kSuccess, true};
    });
}

int32_t FileKeychain::update(const KeychainQuery& query, const Bytes& value)
{
    return transact([&](std::vector<KeychainItem>& items) -> std::pair<int32_t, bool> {
        for (KeychainItem& item : items) {
            if (!sameItem(item.query, query)) continue;
            item.value = value;
            return {KeychainStatus::kSuccess, true};
        }
        return {KeychainStatus::kItemNotFound, false};
    });
}

int32_t FileKeychain::remove(const KeychainQuery& query)
{
    return transact([&](std::vector<KeychainItem>& items) -> std::pair<int32_t, bool> {
        const auto found = std::find_if(items.begin(), items.end(), [&](const KeychainItem& item) {
            return sameItem(item.query, query);
        });
        if (found == items.end()) return {KeychainStatus::kItemNotFound, false};
        items.erase(found);
        return {KeychainStatus::kSuccess, true};
    });
}

int32_t FileKeychain::search(const KeychainQuery& query, Bytes& value)
{
    return transact([&](std::vector<KeychainItem>& items) -> std::pair<int32_t, bool> {
        for (const KeychainItem& item : items) {
            if (!sameItem(item.query, query)) continue;
            value = item.value;
            return {KeychainStatus::kSuccess, false};
        }
        return {KeychainStatus::kItemNotFound, false};
    });
}

} // namespace mw

#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

namespace mw::test {

// Counts how often one file (or folder) is opened while it lives; a folder's
// count leaves out the files opened inside it. The watch is on what stands at
// the path when it is made, wherever it goes afterwards. Closes are watched
// too: the kernel merges an event into an identical one not yet read, so
// only open-close-open tells two opens apart. An open that fails is no open.
class OpenCount {
public:
    explicit OpenCount(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0 && ::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OpenCount()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenCount(const OpenCount&) = delete;
    OpenCount& operator=(const OpenCount&) = delete;

    // False when the file could not be watched (its opens are then unknown).
    bool watching() const { return fd_ >= 0; }
    int opens()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) && event->len == 0) ++opens_;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return opens_;
    }

private:
    int fd_;
    int opens_ = 0;
};

} // namespace mw::test

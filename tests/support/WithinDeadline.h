#pragma once

// Work that must not wait on what it reads (a pipe nobody writes, say), run
// under a deadline: on a thread of its own, waited for up to 20 s. Past the
// deadline the test fails, and `release` is called until the work ends (it
// may give a pipe a writer), so that the test itself can go on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace mw::test {

template <class Work>
auto withinDeadline(Work work, const std::function<void()>& release = [] {},
                    std::chrono::seconds deadline = std::chrono::seconds(20)) -> decltype(work())
{
    auto done = std::async(std::launch::async, std::move(work));
    if (done.wait_for(deadline) != std::future_status::ready) {
        ADD_FAILURE() << "still at work after " << deadline.count() << " s";
        while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) release();
    }
    return done.get();
}

// Opens the pipe at `path` for writing for a moment, so that a reader waiting
// in its open goes on (and reads its end). Nothing when it is no pipe or no
// one waits.
inline void givePipeAWriter(const std::string& path)
{
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
}

} // namespace mw::test

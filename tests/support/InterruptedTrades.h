#pragma once

// Ways to interrupt a write that trades places with the file at its path,
// for the tests of what such an interruption leaves.
//
// FailingExchange makes one trade of two names (renameat2 with RENAME_EXCHANGE) of this
// process fail with a chosen error, and lets every other one run: a seccomp
// filter hands each such call to a watcher thread, which answers the n-th
// with the error and lets the rest go on. A filter cannot be lifted, so
// this is only for a child process that a test forks and then ends.
//
// Linux on x86-64 only; start() answers false with the reason elsewhere, or
// where the kernel refuses the filter.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/AtomicFile.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace mw::test {

// A seccomp filter on renameat2 for the calling thread (and the threads it
// starts later): a call whose flags are `flags` (with `equal`; without, whose
// flags are anything else) meets `action`, every other call runs. Installed
// with `seccompFlags`; answers what seccomp answers (the listener's
// descriptor with SECCOMP_FILTER_FLAG_NEW_LISTENER), or -1 with the reason.
inline long filterRenames(bool equal, uint32_t flags, uint32_t action, unsigned int seccompFlags,
                          std::string& why)
{
#if !defined(__x86_64__)
    (void)equal;
    (void)flags;
    (void)action;
    (void)seccompFlags;
    why = "the filter is written for x86-64 only";
    return -1;
#else
    const auto onMatch = static_cast<uint8_t>(equal ? 0 : 1); // jumps past the lines after the test
    const auto onOther = static_cast<uint8_t>(equal ? 1 : 0);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, flags, onMatch, onOther),
        BPF_STMT(BPF_RET | BPF_K, action),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        why = std::string("no_new_privs: ") + std::strerror(errno);
        return -1;
    }
    const long answer = ::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, seccompFlags, &program);
    if (answer < 0) why = std::string("no filter: ") + std::strerror(errno);
    return answer;
#endif
}

class FailingExchange {
public:
    // The `nth` trade from now (1: the next one) fails with `error`.
    bool start(int nth, int error, std::string& why)
    {
        const long listener = filterRenames(true, RENAME_EXCHANGE, SECCOMP_RET_USER_NOTIF,
                                            SECCOMP_FILTER_FLAG_NEW_LISTENER, why);
        if (listener < 0) return false;
        // Started after the filter, so it carries it too (it makes no trade).
        // Never joined: the child ends with the watcher still waiting.
        std::thread([fd = int(listener), nth, error] {
            for (int seen = 1;; ++seen) {
                seccomp_notif request {};
                if (::ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
                    if (errno == EINTR || errno == ENOENT) {
                        --seen;
                        continue;
                    }
                    return;
                }
                seccomp_notif_resp answer {};
                answer.id = request.id;
                if (seen == nth) {
                    answer.error = -error;
                } else {
                    answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
                }
                (void)::ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &answer);
            }
        }).detach();
        return true;
    }
};

// Writes `bytes` at `path` as a writer that must not replace another's file
// does, in a child process killed the moment it has traded places with the
// file there (as its judge of the file taken out begins). True when the
// child died so; false (with the reason) otherwise.
inline bool writeKilledAtItsJudgement(const std::string& path, const std::string& bytes, std::string& why)
{
    const pid_t child = ::fork();
    if (child < 0) {
        why = std::string("no child: ") + std::strerror(errno);
        return false;
    }
    if (child == 0) {
        struct rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        AtomicFile::Replacing replacing;
        replacing.isOwn = [](const std::string&) -> bool {
            ::raise(SIGKILL);
            return false;
        };
        (void)AtomicFile::write(path, bytes, nullptr, AtomicFile::FailureLog::Line, &replacing);
        ::_exit(0); // reached only when there was nothing to trade with
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        why = std::string("no wait: ") + std::strerror(errno);
        return false;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    why = "the writer was not killed at its judgement; status " + std::to_string(status);
    return false;
}

} // namespace mw::test

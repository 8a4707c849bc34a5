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
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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

// One rule of a seccomp filter: the system call `call`, when its argument
// `argument` (its low 32 bits; -1: any arguments) equals `value` (or, with
// `equal` false, differs from it), meets `action`.
struct CallRule {
    long call;
    int argument = -1;
    uint32_t value = 0;
    bool equal = true;
    uint32_t action = SECCOMP_RET_ALLOW;
};

// Installs a seccomp filter of `rules` for the calling thread (and the
// threads it starts later); every other call runs. Installed with
// `seccompFlags`; answers what seccomp answers (the listener's descriptor
// with SECCOMP_FILTER_FLAG_NEW_LISTENER), or -1 with the reason.
inline long filterCalls(const std::vector<CallRule>& rules, unsigned int seccompFlags, std::string& why)
{
#if !defined(__x86_64__)
    (void)rules;
    (void)seccompFlags;
    why = "the filter is written for x86-64 only";
    return -1;
#else
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    for (const CallRule& rule : rules) {
        // Each rule: load the call's number, skip the rule unless it matches, then test the argument.
        const bool withArgument = rule.argument >= 0;
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        filter.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(rule.call), 0, uint8_t(withArgument ? 3 : 1)));
        if (withArgument) {
            filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                                      uint32_t(offsetof(seccomp_data, args) + 8 * size_t(rule.argument))));
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, rule.value, uint8_t(rule.equal ? 0 : 1),
                                      uint8_t(rule.equal ? 1 : 0)));
        }
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, rule.action));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        why = std::string("no_new_privs: ") + std::strerror(errno);
        return -1;
    }
    const long answer = ::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, seccompFlags, &program);
    if (answer < 0) why = std::string("no filter: ") + std::strerror(errno);
    return answer;
#endif
}

// A filter on renameat2 alone: a call whose flags are `flags` (with `equal`;
// without, whose flags are anything else) meets `action`.
inline long filterRenames(bool equal, uint32_t flags, uint32_t action, unsigned int seccompFlags,
                          std::string& why)
{
    return filterCalls({CallRule{__NR_renameat2, 4, flags, equal, action}}, seccompFlags, why);
}

// Hands each call the listener `fd` is told of to `answer` on a thread of
// its own, which carries the filter too (it must make none of the calls the
// filter watches). `answer` gets the call and its number among those seen
// (from 1), and fills in the reply: continue, or fail with an error. Never
// joined: the child ends with the watcher still waiting.
inline void watchCalls(int fd, std::function<void(const seccomp_notif&, int, seccomp_notif_resp&)> answer)
{
    std::thread([fd, answer = std::move(answer)] {
        for (int seen = 1;; ++seen) {
            seccomp_notif request{};
            if (::ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
                if (errno == EINTR || errno == ENOENT) {
                    --seen;
                    continue;
                }
                return;
            }
            seccomp_notif_resp reply{};
            reply.id = request.id;
            reply.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            answer(request, seen, reply);
            (void)::ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &reply);
        }
    }).detach();
}

class FailingExchange {
public:
    // The `nth` trade from now (1: the next one) fails with `error`, and
    // with `every` set, each `every`-th trade after it too.
    bool start(int nth, int error, std::string& why, int every = 0)
    {
        const long listener = filterRenames(true, RENAME_EXCHANGE, SECCOMP_RET_USER_NOTIF,
                                            SECCOMP_FILTER_FLAG_NEW_LISTENER, why);
        if (listener < 0) return false;
        watchCalls(int(listener),
                   [nth, error, every](const seccomp_notif&, int seen, seccomp_notif_resp& reply) {
                       if (seen == nth || (every > 0 && seen > nth && (seen - nth) % every == 0)) {
                           reply.flags = 0;
                           reply.error = -error;
                       }
                   });
        return true;
    }
};

// Kills this process (SIGKILL) just before its `nth` call (from 1) of any of
// `calls`, letting the earlier ones run: a sweep over n kills a piece of
// work between each two of its steps. For a child process only; false with
// the reason where the filter cannot be had.
inline bool killBeforeNthCall(const std::vector<long>& calls, int nth, std::string& why)
{
    std::vector<CallRule> rules;
    for (const long call : calls) rules.push_back(CallRule{call, -1, 0, true, SECCOMP_RET_USER_NOTIF});
    const long listener = filterCalls(rules, SECCOMP_FILTER_FLAG_NEW_LISTENER, why);
    if (listener < 0) return false;
    watchCalls(int(listener), [nth](const seccomp_notif&, int seen, seccomp_notif_resp&) {
        if (seen == nth) ::kill(::getpid(), SIGKILL);
    });
    return true;
}

// Runs `before` on the watcher thread just before the `nth` trade of two
// names (renameat2 with `flags`) of this process, then lets the call run:
// what another program does at that very moment. `before` must make no
// such call itself. For a child process only.
inline bool actBeforeNthRename(uint32_t flags, int nth, std::function<void()> before, std::string& why)
{
    const long listener
        = filterRenames(true, flags, SECCOMP_RET_USER_NOTIF, SECCOMP_FILTER_FLAG_NEW_LISTENER, why);
    if (listener < 0)
        return false;
    watchCalls(int(listener),
               [nth, before = std::move(before)](const seccomp_notif&, int seen, seccomp_notif_resp&) {
                   if (seen == nth)
                       before();
               });
    return true;
}

// Kills this process (SIGSYS, as a crash) at the first call of `call`
// whose argument `argument` is `value` (-1: at any), before the call runs.
// For a child process only.
inline bool killAtCall(long call, std::string& why, int argument = -1, uint32_t value = 0)
{
    return filterCalls({CallRule{call, argument, value, true, SECCOMP_RET_KILL_PROCESS}}, 0, why) >= 0;
}

// Runs `work` in a child process, for what must not touch the test process
// (a seccomp filter, a read that may never end). What it says and its wait
// status: it exits 1 when a check failed within it, and a child killed by a
// signal says what it wrote before.
struct ChildAnswer {
    std::string said;
    int status = 0;
    // Whether the child ran to its end and no check within it failed.
    ::testing::AssertionResult endedClean() const
    {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << (WIFEXITED(status) ? "a check failed in the child" : "the child did not end by itself")
               << "; it said: " << said;
    }
    // Whether the child died of a crash (a signal), as a filter that kills it makes it.
    bool crashed() const { return WIFSIGNALED(status); }
    // Whether the child said it could not do its work here ("skip: <why>").
    bool skipped() const { return said.rfind("skip: ", 0) == 0; }
};

inline ChildAnswer answerOfChild(const std::function<std::string()>& work)
{
    ChildAnswer answer;
    int channel[2];
    if (::pipe(channel) != 0) {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return answer;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        struct rlimit noCore {
            0, 0
        };
        ::setrlimit(RLIMIT_CORE, &noCore);
        const std::string said = work();
        (void)!::write(channel[1], said.data(), said.size());
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        ADD_FAILURE() << "no child: " << std::strerror(errno);
        return answer;
    }
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.said.append(buffer, size_t(got));
    ::close(channel[0]);
    ::waitpid(child, &answer.status, 0);
    return answer;
}

// Writes `bytes` at `path` as a writer that must not replace another's file
// does, in a child process killed the moment it has traded places with the
// file there (as its judge of the file taken out begins), trading from the
// hidden name `tradeToken` makes (see AtomicFile::Replacing). True when the
// child died so; false (with the reason) otherwise.
inline bool writeKilledAtItsJudgement(const std::string& path, const std::string& bytes, std::string& why,
                                      const std::string& tradeToken = std::string())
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
        replacing.tradeToken = tradeToken;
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

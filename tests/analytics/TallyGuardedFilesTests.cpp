// The analytics client's files: an unread file that cannot be moved aside
// stays unread, and nothing writes over it until it can be moved.

#include <gtest/gtest.h>

#include "analytics/TallyAdStateCallbacks.h"
#include "analytics/TallySession.h"
#include "analytics/TallySessionStore.h"
#include "tests/analytics/TallySessionTestSupport.h"
#include "tests/support/UnmovableFile.h"

namespace mw {
namespace {

using Bytes = TallySessionStore::Bytes;

class TallyGuardedFilesTest : public test::TallySessionFixture {
protected:
    void SetUp() override { TallySessionStore::setApplicationKey(kKey); }
    void TearDown() override { TallyAdStateCallbacks::resetForTesting(); }

    static constexpr const char* kKey = "QX3TR7WMB2KJ9PLD4HSZ";
};

TEST_F(TallyGuardedFilesTest, AFileThatCannotBeMovedAsideIsNeverWrittenOver)
{
    Ref<TallySession> session;
    // Each is read again once its folder takes the new name: the file is
    // moved aside, and what the run kept in memory meanwhile is written anew.
    const test::GuardedFileKind kinds[] = {
        {"the stored sessions",
         [] { return TallySessionStore::sessionsFilePath(); },
         [] { TallySessionStore::addToSavedSessions(Bytes {1}); },
         [] {
             TallySessionStore::addToSavedSessions(Bytes {2});
             EXPECT_EQ(TallySessionStore::savedSessions(), (std::vector<Bytes> {{1}, {2}}));
         },
         true},
        {"the ad-state callbacks",
         [] { return TallySessionStore::adStateCallbacksFilePath(); },
         [] {
             TallyAdStateCallbacks::resetForTesting();
             TallyAdStateCallbacks::addToSavedAdStateCallbacks({"https://ads.example/a", 1});
         },
         [] {
             TallyAdStateCallbacks::addToSavedAdStateCallbacks({"https://ads.example/b", 2});
             TallyAdStateCallbacks::setSavedAdStateCallbacks(TallyAdStateCallbacks::savedAdStateCallbacks());
             using Callback = TallySessionStore::AdStateCallback;
             EXPECT_EQ(TallySessionStore::savedAdStateCallbacks(),
                       (std::vector<Callback> {{"https://ads.example/a", 1}, {"https://ads.example/b", 2}}));
         },
         true},
        {"the first-use date",
         [] { return TallySessionStore::initialTimestampFilePath(); },
         [] { EXPECT_EQ(TallySessionStore::initialTimestamp(test::kTestNow), test::kTestNow); },
         [] {
             EXPECT_EQ(TallySessionStore::initialTimestamp(test::kTestNow + 5), test::kTestNow + 5);
             EXPECT_EQ(TallySessionStore::initialTimestamp(test::kTestNow + 9), test::kTestNow + 5);
         },
         true},
        // Read at a start before the new session is made.
        {"the current session",
         [] { return TallySessionStore::currentSessionFilePath(); },
         [] { EXPECT_FALSE(TallySessionStore::readCurrentSession()); },
         [&] {
             session = launch(kKey);
             session->pauseSession();
             session->resumeSession();
             EXPECT_TRUE(TallySessionStore::readCurrentSession());
         },
         true,
         [&] { session = nullptr; }},
    };
    for (const test::GuardedFileKind& kind : kinds) {
        if (const auto notHere = test::checkFailedMoveAside(kind)) GTEST_SKIP() << *notHere;
    }
}

} // namespace
} // namespace mw

// A keep-alive whose owner page cannot be mapped would run unseen: `status`
// and `keepalive stop` read the page. Its claim fails with the reason and
// leaves the names free for the next keep-alive.
#include <windows.h>

#include <gtest/gtest.h>

#include "KeepAlive/Published/KeepAliveInstance.h"

namespace {

void *NoPage(void *, unsigned long) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

cli::KeepAliveOwner Self() {
    cli::KeepAliveOwner self = {};
    self.processId = GetCurrentProcessId();
    self.timeoutSeconds = 30;
    self.intervalSeconds = 10;
    return self;
}

TEST(OwnerPageClaim, AnUnmappedPageFailsTheClaimWithItsReasonAndFreesTheNames) {
    cli::KeepAliveOwner running;
    {
        cli::KeepAliveInstance unseen(NoPage);
        ASSERT_EQ(cli::ClaimResult::Failed, unseen.Claim(Self(), running));
        EXPECT_NE(std::string::npos, unseen.FailureText().find("owner page (Windows error 8)")) << unseen.FailureText();
        EXPECT_EQ(nullptr, unseen.StopEvent());
        cli::KeepAliveOwner seen;
        EXPECT_FALSE(cli::ReadKeepAliveOwner(seen)) << "nothing may look claimed";

        // The names are free at once, under the plain set: nothing was left held.
        cli::KeepAliveInstance next;
        ASSERT_EQ(cli::ClaimResult::Claimed, next.Claim(Self(), running));
        ASSERT_TRUE(cli::ReadKeepAliveOwner(seen));
        EXPECT_EQ(GetCurrentProcessId(), seen.processId);
    }
    cli::KeepAliveOwner gone;
    EXPECT_FALSE(cli::ReadKeepAliveOwner(gone));
}

}  // namespace

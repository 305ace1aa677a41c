// What happens when the display process is lost: a reload that says why,
// until losses come more than three times a minute; the halted page; the
// diagnostics log's line.

#include "page_loss_log.hpp"
#include "shell/page_recovery.hpp"

#include <gtest/gtest.h>

using namespace barsmith;
using namespace barsmith::shell;
using namespace std::chrono_literals;

namespace {

// The default LossLimit halts on the fourth loss inside a minute. record reports how many losses,
// the new one included, are still inside the window, and reset empties the window so the next loss
// counts as 1.
TEST(LossLimit, HaltsOnTheFourthLossWithinAMinuteAndCountsAfreshAfterAReset)
{
    LossLimit limit;
    LossLimit::Clock::time_point start {};
    struct Step {
        std::chrono::seconds at;
        std::size_t recent;
        bool halted;
    };
    // Losses at 0, 20, 40 s reload; the fourth at 50 s halts; by 95 s the
    // ones at 0 and 20 s have left the minute.
    for (auto [at, recent, halted] : { Step { 0s, 1, false }, Step { 20s, 2, false }, Step { 40s, 3, false }, Step { 50s, 4, true }, Step { 95s, 3, false } }) {
        auto report = limit.record(WebProcessLoss::Crashed, start + at);
        EXPECT_EQ(report.recent, recent) << at.count();
        EXPECT_EQ(report.halted, halted) << at.count();
    }
    limit.reset();
    EXPECT_EQ(limit.record(WebProcessLoss::Unresponsive, start + 96s).recent, 1u);
}

// The limit here is 1 loss in a 60 s window. At 59 s one earlier loss is in the window, so it
// halts. At 119 s the loss from 0 s is 119 s old and the one from 59 s exactly 60 s old, so
// neither counts and it does not halt.
TEST(LossLimit, ALossExactlyAMinuteOldNoLongerCounts)
{
    LossLimit limit(1, 60s);
    LossLimit::Clock::time_point start {};
    EXPECT_FALSE(limit.record(WebProcessLoss::Crashed, start).halted);
    EXPECT_TRUE(limit.record(WebProcessLoss::Crashed, start + 59s).halted);
    EXPECT_FALSE(limit.record(WebProcessLoss::Crashed, start + 119s).halted);
}

// Spaces in the reason are written as %20.
TEST(RecoveryQuery, CarriesTheReasonPercentEncoded)
{
    EXPECT_EQ(recovery_query(WebProcessLoss::Crashed), "?recovered=crashed");
    EXPECT_EQ(recovery_query(WebProcessLoss::OutOfMemory), "?recovered=out%20of%20memory");
    EXPECT_EQ(recovery_query(WebProcessLoss::Unresponsive), "?recovered=not%20responding");
}

// The diagnostics path is HTML-escaped, so its angle brackets and ampersand cannot become markup.
// The Reload link carries the recovery query, and the fresh-start link is the bare page address.
TEST(HaltedPage, SaysWhatHappenedAndOffersReloadAndAFreshStart)
{
    auto page = halted_page({ WebProcessLoss::OutOfMemory, 4, true }, "barsmith://app/index.html", "/tmp/<odd>&/barsmith-diag.log");
    EXPECT_NE(page.find("It stopped 4 times within a minute (last: out of memory)."), std::string::npos);
    EXPECT_NE(page.find(R"(href="barsmith://app/index.html?recovered=out%20of%20memory">Reload</a>)"), std::string::npos);
    EXPECT_NE(page.find(R"(href="barsmith://app/index.html">Start at the projects list</a>)"), std::string::npos);
    EXPECT_NE(page.find("/tmp/&lt;odd&gt;&amp;/barsmith-diag.log"), std::string::npos);
    EXPECT_EQ(page.find("<odd>"), std::string::npos);
}

// The sender count picks singular or plural wording. The halted flag picks "page reloaded" or "not
// reloaded", with the recent-loss count in either case.
TEST(PageLossLine, SaysWhenWhyWhatStoppedAndWhatFollows)
{
    auto when = std::chrono::system_clock::from_time_t(1773524401); // 2026-03-14 21:40:01 UTC
    EXPECT_EQ(page_loss_line(when, { WebProcessLoss::Crashed, 1, false }, 2),
        "2026-03-14T21:40:01Z display process stopped (crashed); 2 NDI senders stopped; page reloaded (1 stop in the last minute)");
    EXPECT_EQ(page_loss_line(when, { WebProcessLoss::Unresponsive, 4, true }, 1),
        "2026-03-14T21:40:01Z display process stopped (not responding); 1 NDI sender stopped; not reloaded: 4 stops in the last minute");
}

}

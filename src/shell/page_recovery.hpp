#pragma once

// What the shell does when a window's web process is lost: reload the
// document at once, telling the new page why, unless losses come so often
// that reloading only keeps the machine busy; then a page says so and waits
// for the user. Toolkit-free, so that it can be tested on its own.

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace barsmith::shell {

// Why a window's web process went away.
enum class WebProcessLoss {
    Crashed,
    OutOfMemory,
    Unresponsive, // stopped answering and was ended by the shell
    Ended,        // ended from outside (the system, another program)
};

// What the user reads in brackets: "The display process stopped (crashed) …".
std::string_view loss_reason_text(WebProcessLoss);

struct WebProcessLossReport {
    WebProcessLoss reason { WebProcessLoss::Crashed };
    std::size_t recent { 1 }; // losses within the last window, this one included
    bool halted { false };    // too many: the page is not reloaded
};

// Counts losses over a sliding window; more than `allowed` in it halts.
class LossLimit {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t default_allowed = 3;
    static constexpr std::chrono::seconds default_window { 60 };

    explicit LossLimit(std::size_t allowed = default_allowed, Clock::duration window = default_window)
        : m_allowed(allowed),
          m_window(window)
    {
    }

    WebProcessLossReport record(WebProcessLoss, Clock::time_point now);
    // The user asked for the document again: count afresh.
    void reset() { m_losses.clear(); }

private:
    std::size_t m_allowed;
    Clock::duration m_window;
    std::deque<Clock::time_point> m_losses;
};

// The query that tells a reloaded page why: "?recovered=" and the reason text,
// percent-encoded.
inline constexpr std::string_view recovered_parameter = "recovered";
std::string recovery_query(WebProcessLoss);

// The page shown instead of the document once the limit is reached: what
// happened, where the log is, a Reload button that opens the document again
// (restoring the project) and a way to start at the projects list.
// `entry_uri` is the document's address; `log_path` the diagnostics log.
std::string halted_page(const WebProcessLossReport&, std::string_view entry_uri, std::string_view log_path);

}

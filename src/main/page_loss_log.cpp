/*
 * Formats the diagnostics line for a lost web process from a UTC timestamp, the reason text, the
 * count of stopped senders, and whether the page was reloaded.
 */
#include "page_loss_log.hpp"

#include <ctime>

namespace barsmith {

namespace {

std::string utc_time(std::chrono::system_clock::time_point when)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    char text[32];
    // strftime returns 0 when the text does not fit 32 bytes; the line then starts with a question
    // mark.
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0)
        return "?";
    return text;
}

// counted(1, "stop", "stops") gives "1 stop"; 0 and 2 take the plural.
std::string counted(std::size_t count, std::string_view one, std::string_view many)
{
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}

std::string page_loss_line(std::chrono::system_clock::time_point when, const shell::WebProcessLossReport& report, std::size_t senders_stopped)
{
    std::string line = utc_time(when) + " display process stopped (" + std::string(shell::loss_reason_text(report.reason)) + "); "
        + counted(senders_stopped, "NDI sender", "NDI senders") + " stopped; ";
    std::string stops = counted(report.recent, "stop", "stops") + " in the last minute";
    if (report.halted)
        return line + "not reloaded: " + stops;
    return line + "page reloaded (" + stops + ")";
}

}

/*
 * Decides what happens after a web process is lost and builds the text for each outcome. LossLimit
 * keeps the times of recent losses and reports whether there have been too many to keep reloading.
 * recovery_query builds the query string that tells a reloaded page why it was reloaded.
 * halted_page builds the page shown instead of the document once reloading stops. Both take the
 * reason from loss_reason_text, and halted_page HTML-escapes the address, the reason and the log
 * path before inserting them.
 */
#include "page_recovery.hpp"

namespace barsmith::shell {

namespace {

// Letters, digits and - _ . ~ pass through unchanged; every other byte becomes %XX in uppercase
// hex, so "out of memory" turns into "out%20of%20memory".
std::string percent_encoded(std::string_view text)
{
    constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Reading each byte as unsigned char keeps c >> 4 in 0..15 for bytes above 127, such as those
    // in multibyte UTF-8.
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble first, then low: a space (0x20) gives hex[2] and then hex[0], which is
            // "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Replaces the five characters that matter in HTML text and in quoted attribute values, so the
// result can go into element content and into the double-quoted href.
std::string html_escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

}

std::string_view loss_reason_text(WebProcessLoss loss)
{
    switch (loss) {
    case WebProcessLoss::Crashed: return "crashed";
    case WebProcessLoss::OutOfMemory: return "out of memory";
    case WebProcessLoss::Unresponsive: return "not responding";
    case WebProcessLoss::Ended: return "ended from outside";
    }
    // Reached only for a value outside the listed enumerators.
    return "crashed";
}

WebProcessLossReport LossLimit::record(WebProcessLoss loss, Clock::time_point now)
{
    // Drops losses that are a full window old or older. With a 60 s window, losses at 0 s and 30 s
    // and a new one at 60 s, the 0 s entry goes, because 60 - 0 >= 60.
    while (!m_losses.empty() && now - m_losses.front() >= m_window)
        m_losses.pop_front();
    m_losses.push_back(now);
    // The count includes this loss. With the default of 3 allowed, the fourth loss within the
    // window sets halted.
    return { loss, m_losses.size(), m_losses.size() > m_allowed };
}

std::string recovery_query(WebProcessLoss loss)
{
    return "?" + std::string(recovered_parameter) + "=" + percent_encoded(loss_reason_text(loss));
}

std::string halted_page(const WebProcessLossReport& report, std::string_view entry_uri, std::string_view log_path)
{
    // The Reload link carries the recovery query, so the reloaded page learns the reason. The
    // second link uses the bare address.
    std::string reload = html_escaped(std::string(entry_uri) + recovery_query(report.reason));
    std::string fresh = html_escaped(entry_uri);
    std::string reason = html_escaped(loss_reason_text(report.reason));
    // Only decimal digits, so it needs no escaping.
    std::string count = std::to_string(report.recent);
    // Self-contained: this page must show even when the document itself is
    // what keeps taking the display process down.
    return R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Barsmith</title>
<style>
  html { background: #0a0a0c; color: #ececf1; font: 15px/1.5 system-ui, sans-serif; }
  main { max-width: 560px; margin: 96px auto; padding: 0 24px; }
  h1 { font-size: 22px; font-weight: 600; margin: 0 0 12px; }
  p { margin: 0 0 12px; color: rgba(236, 236, 241, 0.75); }
  code { font: 13px monospace; color: #ececf1; }
  .actions { display: flex; gap: 12px; margin-top: 24px; }
  a { display: inline-block; padding: 8px 18px; border: 1px solid rgba(255, 255, 255, 0.25); border-radius: 999px;
      color: #ececf1; text-decoration: none; }
  a.primary { border-color: #7c6fff; background: #7c6fff; color: #fff; }
  a:hover, a:focus-visible { border-color: #7c6fff; outline: none; }
</style></head>
<body><main>
  <h1>The display process keeps stopping</h1>
  <p id="what">It stopped )"
        + count + R"( times within a minute (last: )" + reason + R"(). Barsmith has stopped restarting it, so that the machine stays usable. NDI outputs are off.</p>
  <p>Each stop is recorded in <code>)"
        + html_escaped(log_path) + R"(</code>.</p>
  <div class="actions">
    <a class="primary" id="reload" href=")"
        + reload + R"(">Reload</a>
    <a id="fresh" href=")"
        + fresh + R"(">Start at the projects list</a>
  </div>
</main>
<script>document.getElementById('reload').focus();</script>
</body></html>
)";
}

}

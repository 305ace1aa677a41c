#pragma once

// Keeps a window's page alive. A lost web process is not replaced by WebKit
// itself: the window keeps its last picture and ignores every input until the
// view loads again. The guard reloads the document at once (or shows the
// halted page once losses come too often) and ends a web process that has not
// answered for 10 s while the window is shown, which then counts as a loss.

#include "page_recovery.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace barsmith::shell {

struct PageGuardOptions {
    std::string entry_uri; // the document, e.g. "barsmith://app/index.html"
    std::string log_path;  // named on the halted page
    // Runs before the page is loaded again: the host stops what the old page
    // left running and logs the loss.
    std::function<void(const WebProcessLossReport&)> on_loss;
};

// Guards `view` until it is destroyed.
void guard_page(WebKitWebView* view, PageGuardOptions);

// A page's script dialog (alert, confirm) holds its web process until the
// user answers: it does not count as not answering meanwhile.
void page_dialog_opened(WebKitWebView* view);
void page_dialog_closed(WebKitWebView* view);

}

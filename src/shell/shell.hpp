#pragma once

// The web-view application shell: one window with a web view that shows the
// embedded front end, the script bridge into it and the native dialogs.
// This header is toolkit-free; the GTK/WebKitGTK implementation lives in the
// .cpp files next to it, and another platform can implement the same class.

#include "page_recovery.hpp"
#include "save_dialog.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace barsmith::shell {

struct WindowOptions {
    std::string label;
    std::string title;
    int width { 0 };
    int height { 0 };
    int min_width { 0 };
    int min_height { 0 };
};

struct Version {
    unsigned major { 0 };
    unsigned minor { 0 };
    unsigned micro { 0 };
};

struct AppConfig {
    std::string product_name;
    Version version;
    std::string identifier; // reverse-domain application id
    std::string entry;      // the document loaded at start, e.g. "index.html"
    WindowOptions window;
};

struct Asset {
    std::string content_type;
    std::vector<std::byte> bytes;
};

// One call of the page's `invoke`.
struct InvokeCall {
    std::string command; // percent-encoded, as sent by the page
    std::string headers; // percent-encoded JSON object, or empty
    bool raw { false };  // body is raw bytes rather than JSON arguments
    std::vector<std::byte> body;
    // Bytes the host reads in place instead of `body` (a frame in the shared
    // frame region), valid while `shared_mapping` is held.
    std::span<const std::byte> shared;
    std::shared_ptr<const void> shared_mapping;

    std::span<const std::byte> bytes() const { return shared.data() ? shared : std::span<const std::byte>(body); }
};

struct InvokeResult {
    bool ok { false };
    std::string body; // JSON text when ok, else the error text
};

// Takes the result of one call, once, from any thread: the shell replies on
// its main thread.
using InvokeAnswer = std::function<void(InvokeResult)>;

// Runs one call on the main thread and answers it through the answer given,
// at once or later; the call (and so its bytes) lives as long as the handler
// keeps it.
using InvokeHandler = std::function<void(std::shared_ptr<const InvokeCall>, InvokeAnswer)>;

struct AppContext {
    AppConfig config;
    // The decompressed file under a URL path such as "/index.html".
    std::function<std::optional<Asset>(std::string_view path)> assets;
    // PNG images of the product icon, smallest first.
    std::vector<std::span<const unsigned char>> icons;
};

enum class Automation {
    Off,
    Allowed, // WebDriver may drive the app (started with --automation)
};

struct ShellOptions {
    Automation automation { Automation::Off };
    // The diagnostics log, named on the page shown when the display process
    // keeps stopping.
    std::string diagnostics_log;
};

class Shell {
public:
    // Initialises the toolkit; fails when no display can be opened.
    static std::expected<std::unique_ptr<Shell>, std::string> create(AppContext, ShellOptions);
    virtual ~Shell() = default;

    // The native save dialog, parented to the main window.
    SaveDialog& save_dialog() { return save_dialog_impl(); }

    // The handler of every `invoke` call; runs on the main thread.
    void set_invoke_handler(InvokeHandler handler) { set_invoke_handler_impl(std::move(handler)); }

    // Called on the main thread each time a window's web process is lost,
    // before the page is loaded again (or the halted page shown).
    void set_web_process_loss_handler(std::function<void(const WebProcessLossReport&)> handler) { set_web_process_loss_handler_impl(std::move(handler)); }

    // Opens the window and runs the event loop until the last window closes.
    std::expected<void, std::string> run() { return run_impl(); }

protected:
    Shell() = default;

private:
    virtual SaveDialog& save_dialog_impl() = 0;
    virtual void set_invoke_handler_impl(InvokeHandler) = 0;
    virtual void set_web_process_loss_handler_impl(std::function<void(const WebProcessLossReport&)>) = 0;
    virtual std::expected<void, std::string> run_impl() = 0;
};

}

/*
 * Guards each web view through a PageGuard stored as view data, which watches for web-process
 * loss, page commits and a one-second timer. On each tick, while the window is shown and no script
 * dialog is open, the guard evaluates a trivial script. An answer clears the question; a question
 * left open for 10 s makes the guard end the web process itself. On each loss the guard records it
 * in a LossLimit and calls the host's handler. It then reloads the entry document with a recovery
 * query or, once the limit halts, shows a halted page until the document commits again.
 */
#include "page_guard.hpp"

#include "glib_ptr.hpp"

#include <gtk/gtk.h>

#include <exception>

namespace barsmith::shell {

namespace {

constexpr char guard_key[] = "barsmith-page-guard";
// How long a shown page may leave a question unanswered before its web
// process is ended, and how often it is asked.
constexpr auto unresponsive_after = std::chrono::seconds(10);
constexpr guint ping_interval_ms = 1000;

using Clock = std::chrono::steady_clock;

// Any reason not listed in the switch maps to Crashed.
WebProcessLoss loss_of(WebKitWebProcessTerminationReason reason)
{
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return WebProcessLoss::Crashed;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return WebProcessLoss::OutOfMemory;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return WebProcessLoss::Ended;
    }
    return WebProcessLoss::Crashed;
}

class PageGuard {
public:
    // The three callbacks take this as their data; the destructor disconnects them and removes the
    // timer, so none of them outlives the guard.
    PageGuard(WebKitWebView* view, PageGuardOptions options)
        : m_view(view),
          m_options(std::move(options))
    {
        g_signal_connect(view, "web-process-terminated", G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) noexcept {
            static_cast<PageGuard*>(self)->lost(reason);
        }),
            this);
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) noexcept {
            if (event == WEBKIT_LOAD_COMMITTED)
                static_cast<PageGuard*>(self)->committed();
        }),
            this);
        m_timer = g_timeout_add(
            ping_interval_ms, +[](gpointer self) noexcept -> gboolean {
                static_cast<PageGuard*>(self)->tick();
                return G_SOURCE_CONTINUE;
            },
            this);
    }

    ~PageGuard()
    {
        // Cancelling makes the pending question finish in on_answer's cancelled branch, which
        // touches no guard.
        g_source_remove(m_timer);
        if (m_ping)
            g_cancellable_cancel(m_ping.get());
        g_signal_handlers_disconnect_by_data(m_view, this);
    }

    PageGuard(const PageGuard&) = delete;
    PageGuard& operator=(const PageGuard&) = delete;

    // Counts dialogs that are open together; the guard waits while any of them is open.
    void dialog_opened() { ++m_dialogs; }
    void dialog_closed()
    {
        // Never goes below zero, for example on a close that comes after lost() reset the count.
        if (m_dialogs > 0)
            --m_dialogs;
    }

    void answered(unsigned serial)
    {
        // A reply to an older question, one sent before a loss reset m_ping, does not clear the
        // current one.
        if (serial == m_serial)
            m_ping.reset();
    }

private:
    // The window counts as hidden when it is not mapped or is minimized; time spent hidden does
    // not count.
    bool shown() const
    {
        GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(m_view));
        if (!window || !gtk_widget_get_mapped(window))
            return false;
        GdkWindow* surface = gtk_widget_get_window(window);
        return surface && !(gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED);
    }

    // Asks the page for nothing: any answer shows its web process runs its
    // main loop. Only time while the window is shown and no script dialog
    // holds the page counts towards the limit.
    void tick()
    {
        // No questions are asked while the halted page shows, or while the guard's own termination
        // is pending.
        if (m_halted || m_ending)
            return;
        auto now = Clock::now();
        if (!shown() || m_dialogs > 0) {
            // Restarting the clock means the 10 s count begins afresh once the window is shown and
            // free again, even for a question already pending.
            m_asked_at = now;
            return;
        }
        if (!m_ping) {
            m_ping = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
            m_asked_at = now;
            // The script does nothing and only tests the round trip; the serial travels as the
            // callback data, so on_answer can tell which question was answered.
            webkit_web_view_evaluate_javascript(m_view, "0", -1, nullptr, nullptr, m_ping.get(), on_answer, GUINT_TO_POINTER(++m_serial));
            return;
        }
        // For example, a question sent at 0 s while shown waits through the ticks at 1 to 9 s; at
        // 10 s with no answer, the process is ended.
        if (now - m_asked_at >= unresponsive_after) {
            // m_ending makes lost() report this as Unresponsive instead of the reason WebKit
            // gives.
            m_ending = true;
            webkit_web_view_terminate_web_process(m_view);
        }
    }

    static void on_answer(GObject* source, GAsyncResult* result, gpointer serial) noexcept
    {
        auto* view = WEBKIT_WEB_VIEW(source);
        g_autoptr(GError) error = nullptr;
        // The result value is released at once; only the fact that an answer came matters.
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(view, result, &error))
            g_object_unref(value);
        // A script error is an answer too; a cancelled question is not.
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            return;
        // The guard may already be gone with its view; there is then nothing to update.
        if (auto* guard = static_cast<PageGuard*>(g_object_get_data(G_OBJECT(view), guard_key)))
            guard->answered(GPOINTER_TO_UINT(serial));
    }

    void lost(WebKitWebProcessTerminationReason reason)
    {
        // m_ending is reset so that a later loss is judged by WebKit's reason again.
        WebProcessLoss loss = m_ending ? WebProcessLoss::Unresponsive : loss_of(reason);
        m_ending = false;
        if (m_ping) {
            g_cancellable_cancel(m_ping.get());
            m_ping.reset();
        }
        // The new process has no open script dialogs, so the count restarts from zero.
        m_dialogs = 0;
        auto report = m_limit.record(loss, Clock::now());
        if (m_options.on_loss) {
            // The host handler's exceptions must not cross the GLib signal, so they are logged.
            try {
                m_options.on_loss(report);
            } catch (std::exception const& error) {
                g_warning("handling the lost display process failed: %s", error.what());
            } catch (...) {
                g_warning("handling the lost display process failed");
            }
        }
        if (report.halted) {
            m_halted = true;
            auto page = halted_page(report, m_options.entry_uri, m_options.log_path);
            auto base = m_options.entry_uri.substr(0, m_options.entry_uri.rfind('/') + 1);
            webkit_web_view_load_html(m_view, page.c_str(), base.c_str());
            return;
        }
        // When not halted, the document loads again with a query that tells it what was lost.
        auto uri = m_options.entry_uri + recovery_query(loss);
        webkit_web_view_load_uri(m_view, uri.c_str());
    }

    // The user left the halted page for the document: losses count afresh.
    void committed()
    {
        char const* uri = webkit_web_view_get_uri(m_view);
        // Only a commit of the entry document after a halt resets the limit; ordinary loads leave
        // the loss history alone.
        if (!m_halted || !uri || !g_str_has_prefix(uri, m_options.entry_uri.c_str()))
            return;
        m_halted = false;
        m_limit.reset();
    }

    WebKitWebView* m_view; // owns the guard
    PageGuardOptions m_options;
    LossLimit m_limit;
    guint m_timer { 0 };
    GObjectPtr<GCancellable> m_ping; // the question in flight, if any
    unsigned m_serial { 0 };
    Clock::time_point m_asked_at {};
    int m_dialogs { 0 };
    bool m_ending { false }; // the guard itself ended the web process
    bool m_halted { false };
};

PageGuard* guard_of(WebKitWebView* view)
{
    return static_cast<PageGuard*>(g_object_get_data(G_OBJECT(view), guard_key));
}

}

void guard_page(WebKitWebView* view, PageGuardOptions options)
{
    // Setting the key again deletes any previous guard, so a view holds one guard at a time.
    g_object_set_data_full(G_OBJECT(view), guard_key, new PageGuard(view, std::move(options)), [](gpointer guard) {
        delete static_cast<PageGuard*>(guard);
    });
    // Gone with the widget, before the view is finalised: no more questions
    // to a page that is closing.
    g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget* view, gpointer) noexcept {
        // Clearing the key runs the destroy notify, which deletes the guard, its timer and its
        // handlers while the widget is being destroyed.
        g_object_set_data(G_OBJECT(view), guard_key, nullptr);
    }),
        nullptr);
}

void page_dialog_opened(WebKitWebView* view)
{
    // Views without a guard are ignored.
    if (auto* guard = guard_of(view))
        guard->dialog_opened();
}

void page_dialog_closed(WebKitWebView* view)
{
    if (auto* guard = guard_of(view))
        guard->dialog_closed();
}

}

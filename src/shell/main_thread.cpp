/*
 * Hands a task to the thread that runs the default GLib main context. The task runs directly when
 * the caller already owns that context; otherwise it is queued as a one-shot idle source. The
 * source owns a heap copy of the task and frees it through its destroy notify.
 */
#include "main_thread.hpp"

#include <glib.h>

#include <exception>

namespace barsmith::shell {

void run_on_main_thread(std::function<void()> task)
{
    GMainContext* context = g_main_context_default();
    // Ownership, not thread identity, decides here: the thread that runs the default loop owns its
    // context.
    if (g_main_context_is_owner(context)) {
        task();
        return;
    }
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        +[](gpointer data) noexcept -> gboolean {
            // An exception must not cross the C callback, so it is logged and dropped.
            try {
                (*static_cast<std::function<void()>*>(data))();
            } catch (std::exception const& error) {
                g_warning("a reply failed: %s", error.what());
            } catch (...) {
                g_warning("a reply failed");
            }
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, context);
    g_source_unref(source);
}

}

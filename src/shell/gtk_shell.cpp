// The GTK 3 / WebKitGTK implementation of the application shell.

#include "shell.hpp"

#include "barsmith/host_protocol.hpp"
#include "bridge_script.hpp"
#include "glib_ptr.hpp"
#include "gtk_dialogs.hpp"
#include "main_thread.hpp"
#include "page_guard.hpp"
#include "shared_frames.hpp"
#include "uri_scheme.hpp"
#include "webext/frame_messages.hpp"

#include <gio/gunixfdlist.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>

namespace barsmith::shell {

namespace {

constexpr char const* app_scheme = protocol::scheme;
constexpr char const* app_origin = protocol::origin;

// The folder holding the web extension: beside the program in the build tree,
// else under the installed library folder. None when it is not there or
// BARSMITH_WEB_EXTENSION=off (frames then go through the app scheme).
std::string web_extension_dir()
{
    if (char const* choice = std::getenv("BARSMITH_WEB_EXTENSION"); choice && std::string_view(choice) == "off")
        return {};
    // /proc/self/exe gives the program's own path on Linux; if it cannot be read, no extension
    // folder is set.
    g_autofree char* program = g_file_read_link("/proc/self/exe", nullptr);
    if (!program)
        return {};
    g_autofree char* program_dir = g_path_get_dirname(program);
    // Each folder is joined to the program's folder and tried in turn, the build tree first; the
    // first one that holds the module as a regular file wins.
    for (char const* relative : { "web-extensions", BARSMITH_WEB_EXTENSION_INSTALLED }) {
        g_autofree char* dir = g_build_filename(program_dir, relative, nullptr);
        g_autofree char* module = g_build_filename(dir, "libbarsmith-web-extension.so", nullptr);
        if (g_file_test(module, G_FILE_TEST_IS_REGULAR))
            return dir;
    }
    return {};
}

// Answers a frame message with an (ok, text) pair; the reply carries the frame message's name.
void reply_to_frame(WebKitUserMessage* message, bool ok, std::string const& text)
{
    webkit_user_message_send_reply(message,
        webkit_user_message_new(webext::frame_message, g_variant_new("(bs)", ok, text.c_str())));
}

// Decodes one PNG into a pixbuf and gives an empty result on any failure, so activate simply skips
// a bad icon.
GObjectPtr<GdkPixbuf> load_png(std::span<const unsigned char> png)
{
    auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader)
        return {};
    bool ok = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr);
    // The loader is closed even after a failed write so it is finished either way; the result
    // counts only if both steps succeed.
    ok = gdk_pixbuf_loader_close(loader.get(), nullptr) && ok;
    if (!ok)
        return {};
    // The pixbuf belongs to the loader, which goes away on return, so the result takes its own
    // reference.
    return GObjectPtr<GdkPixbuf>::retain(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

// Drives one GtkApplication. run_impl starts it, and activate sets up the shared WebKit context
// and then opens the window, or waits for an automation session to ask for one. Each opened view
// carries its own frame region, page guard and message handler, which route the page's calls to
// the invoke handler.
class GtkShell final : public Shell {
public:
    // m_scheme is built from m_context.assets, which is already moved in because m_context is
    // declared first.
    GtkShell(AppContext context, ShellOptions options)
        : m_context(std::move(context)),
          m_options(options),
          m_scheme(m_context.assets)
    {
    }

    // Handlers connected with this as their data are disconnected, so no callback reaches a
    // destroyed shell. The weak pointer is removed so GObject does not write into the shell when
    // the view is finalized later.
    ~GtkShell() override
    {
        if (m_app)
            g_signal_handlers_disconnect_by_data(m_app.get(), this);
        if (m_web_context)
            g_signal_handlers_disconnect_by_data(m_web_context.get(), this);
        if (m_automation_view)
            g_object_remove_weak_pointer(G_OBJECT(m_automation_view), reinterpret_cast<gpointer*>(&m_automation_view));
        // Each icon in the list holds the one reference taken in activate.
        g_list_free_full(m_icons, g_object_unref);
    }

private:
    SaveDialog& save_dialog_impl() override { return m_save_dialog; }

    void set_invoke_handler_impl(InvokeHandler handler) override
    {
        // A copy is kept for frame messages, which this class handles itself; the scheme handler
        // gets the other copy for requests made through the app scheme.
        m_invoke = handler;
        m_scheme.set_invoke_handler(std::move(handler));
    }

    void set_web_process_loss_handler_impl(std::function<void(const WebProcessLossReport&)> handler) override
    {
        m_on_loss = std::move(handler);
    }

    // The web extension's messages: a new frame region, and calls whose raw
    // bodies are in it, each run as the call the page made.
    bool on_user_message(WebKitWebView* view, WebKitUserMessage* message)
    {
        // open_window sets this on every view it creates, and only those views connect this
        // handler.
        auto* frames = static_cast<SharedFrames*>(g_object_get_data(G_OBJECT(view), "barsmith-frames"));
        std::string_view name = webkit_user_message_get_name(message);
        GVariant* parameters = webkit_user_message_get_parameters(message);
        if (name == webext::region_message) {
            GUnixFDList* fds = webkit_user_message_get_fd_list(message);
            bool taken = false;
            // A region is taken only with the exact (utu) shape and exactly one file descriptor;
            // anything else is answered with false.
            if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(utu)")) && fds && g_unix_fd_list_get_length(fds) == 1) {
                guint32 generation = 0, slots = 0;
                guint64 slot_size = 0;
                // The tuple order is generation, slot size, slot count, which differs from the
                // order in which the variables are declared.
                g_variant_get(parameters, "(utu)", &generation, &slot_size, &slots);
                // g_unix_fd_list_get hands attach a duplicate descriptor, separate from the one
                // the message's list keeps.
                auto attached = frames->attach(g_unix_fd_list_get(fds, 0, nullptr), generation, slot_size, slots);
                if (!attached)
                    g_warning("frame region refused: %s", attached.error().c_str());
                taken = attached.has_value();
            }
            // A refused region sends the page's frames back to requests.
            webkit_user_message_send_reply(message, webkit_user_message_new(webext::region_message, g_variant_new("(b)", taken)));
            return true;
        }
        if (name != webext::frame_message)
            return false;
        // A malformed frame message still gets a reply, with false and a reason.
        if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(suuts)"))) {
            reply_to_frame(message, false, "bad frame message");
            return true;
        }
        guint32 generation = 0, slot = 0;
        guint64 length = 0;
        char const* command = nullptr;
        char const* headers = nullptr;
        // The &s formats borrow strings owned by the parameters variant, so they stay valid only
        // while the message does.
        g_variant_get(parameters, "(&suut&s)", &command, &generation, &slot, &length, &headers);
        // An error from the region lookup becomes the reply text sent back to the page.
        auto bytes = frames->frame(generation, slot, length);
        if (!bytes) {
            reply_to_frame(message, false, bytes.error());
            return true;
        }
        // Until set_invoke_handler_impl runs, frame calls are refused instead of dropped.
        if (!m_invoke) {
            reply_to_frame(message, false, "the host is not ready");
            return true;
        }
        auto call = std::make_shared<InvokeCall>();
        call->command = command;
        call->headers = headers;
        call->raw = true;
        call->shared = *bytes;
        // The slot stays the frame's until the reply: the web process writes
        // no other frame into it before then, and the region stays mapped.
        call->shared_mapping = frames->mapping();
        // The reply may come later and on another thread, so the message is held through a shared
        // pointer that the completion lambda and the main-thread task both copy.
        auto held = std::make_shared<GObjectPtr<WebKitUserMessage>>(GObjectPtr<WebKitUserMessage>::retain(message));
        // This ensures at most one reply: whichever of the completion callback and the catch
        // blocks sets the flag first sends it, and later ones do nothing. For example, a handler
        // that calls back and then throws sends only its callback's reply.
        auto answered = std::make_shared<std::atomic_flag>();
        try {
            m_invoke(std::move(call), [held, answered](InvokeResult result) {
                if (answered->test_and_set())
                    return;
                // The reply is always made on the main thread; when the callback already runs
                // there, it is sent at once.
                run_on_main_thread([held, result = std::move(result)] { reply_to_frame(held->get(), result.ok, result.body); });
            });
        } catch (std::exception const& error) {
            // A throw before any answer becomes an error reply; a throw after the handler has
            // answered is dropped.
            if (!answered->test_and_set())
                reply_to_frame(message, false, std::string("internal error: ") + error.what());
        } catch (...) {
            if (!answered->test_and_set())
                reply_to_frame(message, false, "internal error");
        }
        // Returning true tells WebKit the message was handled here.
        return true;
    }

    std::expected<void, std::string> run_impl() override
    {
        // With NON_UNIQUE, each start is its own instance and does not hand over to one already
        // running.
        m_app = GObjectPtr<GtkApplication>::adopt(gtk_application_new(m_context.config.identifier.c_str(), G_APPLICATION_NON_UNIQUE));
        if (!m_app)
            return std::unexpected(std::string("cannot create the application"));
        // The unary plus turns the captureless lambda into a plain function pointer that
        // G_CALLBACK can cast.
        g_signal_connect(m_app.get(), "activate", G_CALLBACK(+[](GtkApplication*, gpointer self) noexcept {
            static_cast<GtkShell*>(self)->activate();
        }),
            this);

        // Our own options were read already; GApplication sees only the program name.
        char program[] = "barsmith";
        char* argv[] = { program, nullptr };
        // Blocks until the application quits; activate and every later signal run inside this
        // call.
        int status = g_application_run(G_APPLICATION(m_app.get()), 1, argv);
        if (status != 0)
            return std::unexpected("the application exited with status " + std::to_string(status));
        return {};
    }

    // Runs inside g_application_run. The web context must exist before any window, because
    // open_window uses it.
    void activate()
    {
        set_up_web_context();
        for (auto const& png : m_context.icons) {
            if (auto pixbuf = load_png(png))
                m_icons = g_list_append(m_icons, g_object_ref(pixbuf.get()));
        }
        // The list also applies to windows that set no icon of their own.
        gtk_window_set_default_icon_list(m_icons);

        if (m_options.automation == Automation::Allowed) {
            // The driver asks for the window through the automation session;
            // keep the application alive until then.
            g_application_hold(G_APPLICATION(m_app.get()));
            // m_holding makes the first open_window release this hold.
            m_holding = true;
        } else {
            open_window(Automation::Off);
        }
    }

    void set_up_web_context()
    {
        g_autofree char* data_dir = g_build_filename(g_get_user_data_dir(), "barsmith", nullptr);
        g_autofree char* cache_dir = g_build_filename(g_get_user_cache_dir(), "barsmith", nullptr);
        // A per-user data folder keeps local storage (the projects) between runs.
        auto data_manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(
            webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr));
        // The context holds the data manager through its property, so the local handle may go at
        // the end of this function.
        m_web_context = GObjectPtr<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(
            g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager.get(), nullptr)));
        webkit_web_context_set_cache_model(m_web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        // When the folder is empty the directory is not set, and frames go through the app scheme.
        if (auto dir = web_extension_dir(); !dir.empty())
            webkit_web_context_set_web_extensions_directory(m_web_context.get(), dir.c_str());

        // Every request to the app scheme is passed to m_scheme, whose address is the callback
        // data.
        webkit_web_context_register_uri_scheme(
            m_web_context.get(), app_scheme,
            +[](WebKitURISchemeRequest* request, gpointer scheme) noexcept {
                static_cast<UriSchemeHandler*>(scheme)->handle(request);
            },
            &m_scheme, nullptr);
        // A secure context is what WebCodecs needs; CORS-enabled lets fetch use the scheme.
        auto* security = webkit_web_context_get_security_manager(m_web_context.get());
        webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);

        m_settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
        // Only whether the variable is set matters; any value turns the option on.
        if (std::getenv("BARSMITH_DEVTOOLS"))
            webkit_settings_set_enable_developer_extras(m_settings.get(), TRUE);
        if (std::getenv("BARSMITH_CONSOLE"))
            webkit_settings_set_enable_write_console_messages_to_stdout(m_settings.get(), TRUE);
        // The page draws large canvases (the preview, exports, NDI frames) and
        // reads many of them back. Where GL is a software renderer, WebKit's
        // GPU path rasterises them 10-20 times slower than its CPU path (a
        // 7680 x 2160 output map: about 0.9 s a frame against 50-100 ms), long
        // enough to starve pointer and key handling.
        webkit_settings_set_hardware_acceleration_policy(m_settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

        m_content_manager = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
        // Injected at document start in the top frame only, so the bridge exists before the page's
        // own scripts run.
        auto* script = webkit_user_script_new(bridge_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(m_content_manager.get(), script);
        // The manager keeps its own reference, so this one is dropped.
        webkit_user_script_unref(script);

        // The automation-started handler is connected only here, so without Allowed no session can
        // ask for a window.
        if (m_options.automation == Automation::Allowed) {
            webkit_web_context_set_automation_allowed(m_web_context.get(), TRUE);
            g_signal_connect(m_web_context.get(), "automation-started",
                G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) noexcept {
                    static_cast<GtkShell*>(self)->start_automation(session);
                }),
                this);
        }
    }

    void start_automation(WebKitAutomationSession* session)
    {
        // The session reports the product name and version to the driver.
        auto* info = webkit_application_info_new();
        webkit_application_info_set_name(info, m_context.config.product_name.c_str());
        auto const& version = m_context.config.version;
        webkit_application_info_set_version(info, version.major, version.minor, version.micro);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        // WebKit asks the session for a view through this signal; the answer is always the single
        // automation window.
        g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) noexcept -> WebKitWebView* {
            return static_cast<GtkShell*>(self)->automation_view();
        }),
            this);
    }

    // The program has one window. A driver ends its session when the page's
    // web process is lost; a session that attaches afterwards drives the same
    // window, now showing the page loaded again.
    WebKitWebView* automation_view()
    {
        // The view is reused while it exists. The weak pointer set below turns this member back to
        // null once the view is finalized, and the next request then opens a new window.
        if (m_automation_view)
            return m_automation_view;
        m_automation_view = open_window(Automation::Allowed);
        g_object_add_weak_pointer(G_OBJECT(m_automation_view), reinterpret_cast<gpointer*>(&m_automation_view));
        return m_automation_view;
    }

    // Opens a window like "main": same scheme, bridge, storage and settings.
    WebKitWebView* open_window(Automation automation)
    {
        // Label, title, sizes and minimum sizes all come from the config's window entry.
        auto const& options = m_context.config.window;
        GtkWidget* window = gtk_application_window_new(m_app.get());
        gtk_widget_set_name(window, options.label.c_str());
        gtk_window_set_role(GTK_WINDOW(window), options.label.c_str());
        gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
        gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);
        if (m_icons)
            gtk_window_set_icon_list(GTK_WINDOW(window), m_icons);

        // All views share the one context, settings and content manager, so the scheme, storage
        // and bridge are the same in each.
        auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
            "web-context", m_web_context.get(),
            "settings", m_settings.get(),
            "user-content-manager", m_content_manager.get(),
            "is-controlled-by-automation", automation == Automation::Allowed,
            nullptr));
        // The size request of the only child is the window's minimum inner size.
        gtk_widget_set_size_request(GTK_WIDGET(view), options.min_width, options.min_height);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

        // The window is the data for the dialog and policy handlers, so their dialogs and the
        // opened links belong to it.
        g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), window);
        // A page's window.close() destroys the whole window, not only the view.
        g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer window) noexcept {
            gtk_widget_destroy(GTK_WIDGET(window));
        }),
            window);
        g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), window);
        // Each view owns its own frame region state, which is deleted with the view's data.
        g_object_set_data_full(G_OBJECT(view), "barsmith-frames", new SharedFrames, [](gpointer frames) {
            delete static_cast<SharedFrames*>(frames);
        });
        g_signal_connect(view, "user-message-received", G_CALLBACK(+[](WebKitWebView* view, WebKitUserMessage* message, gpointer self) noexcept -> gboolean {
            return static_cast<GtkShell*>(self)->on_user_message(view, message);
        }),
            this);

        // Only the first window becomes the save dialog's parent. Its destroy handler clears the
        // parent, and the next window opened after that takes over the role.
        if (!m_save_dialog_window) {
            m_save_dialog_window = window;
            m_save_dialog.set_parent(GTK_WINDOW(window));
            g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) noexcept {
                auto* shell = static_cast<GtkShell*>(self);
                shell->m_save_dialog_window = nullptr;
                shell->m_save_dialog.set_parent(nullptr);
            }),
                this);
        }

        std::string uri = std::string(app_origin) + m_context.config.entry;
        // The guard is set before loading, so its load-changed and web-process-terminated handlers
        // see the first load too.
        guard_page(view, { uri, m_options.diagnostics_log, m_on_loss });
        webkit_web_view_load_uri(view, uri.c_str());
        gtk_widget_show_all(window);
        gtk_widget_grab_focus(GTK_WIDGET(view));

        if (m_holding) {
            // From now on the application lives as long as its windows.
            m_holding = false;
            g_application_release(G_APPLICATION(m_app.get()));
        }
        return view;
    }

    // The app never navigates away from its own document: web links open in
    // the user's browser instead.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer window) noexcept
    {
        // Other decisions, such as responses, are left to WebKit's default.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // The app's own origin, about:, blob: and data: addresses load in place, and a null URI is
        // let through as well.
        if (!uri || g_str_has_prefix(uri, app_origin) || g_str_has_prefix(uri, "about:") || g_str_has_prefix(uri, "blob:") || g_str_has_prefix(uri, "data:"))
            return FALSE;
        webkit_policy_decision_ignore(decision);
        // Every other address is refused in the view. Only an http or https link the user clicked
        // goes to the default browser; other schemes and script-started navigations are dropped.
        if (webkit_navigation_action_is_user_gesture(action) && (g_str_has_prefix(uri, "https:") || g_str_has_prefix(uri, "http:")))
            gtk_show_uri_on_window(GTK_WINDOW(window), uri, GDK_CURRENT_TIME, nullptr);
        // TRUE tells WebKit the decision was made here.
        return TRUE;
    }

    AppContext m_context;
    ShellOptions m_options;
    // This member is declared after m_context because the constructor builds it from
    // m_context.assets; moving it above would read an unconstructed member.
    UriSchemeHandler m_scheme;
    // Stays empty until set_invoke_handler_impl runs; frame messages that arrive before then are
    // refused.
    InvokeHandler m_invoke;
    std::function<void(const WebProcessLossReport&)> m_on_loss;
    GtkSaveDialog m_save_dialog;
    // The window the save dialog is parented to, or null when there is none.
    GtkWidget* m_save_dialog_window { nullptr };
    GObjectPtr<GtkApplication> m_app;
    GObjectPtr<WebKitWebContext> m_web_context;
    GObjectPtr<WebKitSettings> m_settings;
    GObjectPtr<WebKitUserContentManager> m_content_manager;
    // The window icons, one reference each, built in activate and freed in the destructor.
    GList* m_icons { nullptr };
    WebKitWebView* m_automation_view { nullptr }; // weak
    // True from an automation-mode activate until the first window opens.
    bool m_holding { false };
};

}

// The program name is set before gtk_init_check and the program class after it. A failed
// gtk_init_check, when no display can be opened, ends creation with an error before any shell
// exists.
std::expected<std::unique_ptr<Shell>, std::string> Shell::create(AppContext context, ShellOptions options)
{
    // The application id doubles as the program name and class: it becomes the
    // window's WM_CLASS (X11) and app id (Wayland), which the desktop shell
    // matches against the installed desktop entry of the same name.
    g_set_prgname(context.config.identifier.c_str());
    g_set_application_name(context.config.product_name.c_str());
    if (!gtk_init_check(nullptr, nullptr))
        return std::unexpected(std::string("cannot open a display"));
    gdk_set_program_class(context.config.identifier.c_str());
    return std::unique_ptr<Shell>(new GtkShell(std::move(context), options));
}

}

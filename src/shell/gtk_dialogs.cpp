/*
 * Provides two native GTK dialogs for the shell: a save-path chooser and a handler for the page's
 * alert and confirm requests. The chooser runs modally and yields a local path, nothing on cancel,
 * or an error text. The script-dialog handler shows a non-blocking message dialog and stores the
 * WebKit script dialog and the view on it as object data. The response callback reads both back,
 * sends the answer, tells the page guard the dialog closed and destroys the widget, so
 * page_dialog_opened and page_dialog_closed stay paired.
 */
#include "gtk_dialogs.hpp"

#include "glib_ptr.hpp"
#include "page_guard.hpp"

#include <string>

namespace barsmith::shell {

// There are three outcomes: a path on accept, an empty optional for any other response (cancel, or
// the dialog closed), and an error when the choice cannot be turned into a local path.
std::expected<std::optional<std::filesystem::path>, std::string> GtkSaveDialog::choose_save_path(std::string_view suggested_name, const std::filesystem::path& start_folder)
{
    // No title, no filters: the toolkit's defaults.
    auto chooser = GObjectPtr<GtkFileChooserNative>::adopt(
        gtk_file_chooser_native_new(nullptr, m_parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
    auto* file_chooser = GTK_FILE_CHOOSER(chooser.get());
    // The chooser itself asks before an existing file is replaced.
    gtk_file_chooser_set_do_overwrite_confirmation(file_chooser, TRUE);
    // Without a folder GTK opens in the working directory, which is no place
    // for a user's files (a source checkout, when started from one).
    if (!start_folder.empty())
        gtk_file_chooser_set_current_folder(file_chooser, start_folder.c_str());
    // The name is copied into a std::string because a string_view need not end in a NUL.
    gtk_file_chooser_set_current_name(file_chooser, std::string(suggested_name).c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);

    // Runs a nested main loop: the command stays blocked until the user answers.
    gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser.get()));
    if (response != GTK_RESPONSE_ACCEPT)
        return std::optional<std::filesystem::path>();

    g_autoptr(GFile) file = gtk_file_chooser_get_file(file_chooser);
    if (!file)
        return std::unexpected(std::string("no file was chosen"));
    // g_file_get_path gives null for a location that has no local path; the URI is then put in the
    // error text instead.
    g_autofree char* path = g_file_get_path(file);
    if (!path) {
        g_autofree char* uri = g_file_get_uri(file);
        return std::unexpected("the chosen location is not a local file: " + std::string(uri ? uri : "?"));
    }
    return std::optional<std::filesystem::path>(path);
}

namespace {

// Runs once per answer. For the confirm kinds, OK means confirmed and any other response,
// including closing the window, means not confirmed; an alert is only closed.
void on_message_response(GtkDialog* dialog, gint response, gpointer) noexcept
{
    auto* script_dialog = static_cast<WebKitScriptDialog*>(g_object_get_data(G_OBJECT(dialog), "script-dialog"));
    if (script_dialog) {
        auto type = webkit_script_dialog_get_dialog_type(script_dialog);
        if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
            webkit_script_dialog_confirm_set_confirmed(script_dialog, response == GTK_RESPONSE_OK);
        webkit_script_dialog_close(script_dialog);
    }
    // This pairs with page_dialog_opened in on_script_dialog, so the guard's dialog count drops
    // again and its unresponsiveness timing resumes.
    if (auto* view = static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(dialog), "web-view")))
        page_dialog_closed(view);
    // Destroying the widget drops its reference on the script dialog.
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

}

// Returning TRUE tells WebKit the dialog is handled here, and the page's script waits until
// webkit_script_dialog_close runs in on_message_response. FALSE hands a prompt, or any other kind,
// back to WebKit's default dialog.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* script_dialog, gpointer window) noexcept
{
    auto type = webkit_script_dialog_get_dialog_type(script_dialog);
    bool is_confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && !is_confirm)
        return FALSE; // prompt keeps WebKit's own dialog

    auto* dialog = gtk_message_dialog_new(GTK_WINDOW(window), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        is_confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
        webkit_script_dialog_get_message(script_dialog));
    if (is_confirm)
        gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    // These references keep the script dialog and the view alive as long as the GTK dialog; they
    // are dropped when it is destroyed.
    g_object_set_data_full(G_OBJECT(dialog), "script-dialog", webkit_script_dialog_ref(script_dialog),
        reinterpret_cast<GDestroyNotify>(webkit_script_dialog_unref));
    // The page waits for the answer; it is not stuck meanwhile.
    g_object_set_data_full(G_OBJECT(dialog), "web-view", g_object_ref(view), g_object_unref);
    page_dialog_opened(view);
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), nullptr);
    gtk_widget_show(dialog);
    return TRUE;
}

}

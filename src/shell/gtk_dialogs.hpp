#pragma once

#include "save_dialog.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace barsmith::shell {

// The native save dialog: GtkFileChooserNative in save mode (a portal when
// one is available, else the GTK dialog), run modally to the main window.
class GtkSaveDialog final : public SaveDialog {
public:
    void set_parent(GtkWindow* parent) { m_parent = parent; }
    std::expected<std::optional<std::filesystem::path>, std::string> choose_save_path(std::string_view suggested_name, const std::filesystem::path& start_folder) override;

private:
    GtkWindow* m_parent { nullptr }; // not owned; cleared when the window goes
};

// Answers the page's alert and confirm with a native message dialog that does
// not block the event loop; the answer reaches the page when the user gives it.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer window) noexcept;

}

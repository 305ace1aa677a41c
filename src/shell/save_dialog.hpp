#pragma once

// The save-file dialog as commands see it. The GTK shell provides the real
// one; tests inject their own. No toolkit types cross this seam.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace barsmith::shell {

class SaveDialog {
public:
    virtual ~SaveDialog() = default;

    // Asks the user where to save, with `suggested_name` pre-filled, opening
    // in `start_folder` (the dialog's own default when empty); asks before
    // replacing an existing file; blocks until answered. std::nullopt when
    // cancelled; an error text when the chosen location is not a local
    // file-system path.
    virtual std::expected<std::optional<std::filesystem::path>, std::string> choose_save_path(std::string_view suggested_name, const std::filesystem::path& start_folder) = 0;
};

}

#pragma once

// The user's own folders as the desktop names them (XDG user directories),
// toolkit-free for the commands that choose where a save dialog opens.

#include <filesystem>
#include <optional>

namespace barsmith::shell {

enum class UserFolder {
    Videos,
    Pictures,
    Documents,
    Home,
};

// The folder configured for `kind` (it may not exist); std::nullopt when the
// desktop names none.
std::optional<std::filesystem::path> user_folder(UserFolder kind);

}

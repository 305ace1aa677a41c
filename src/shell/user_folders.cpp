/*
 * Looks up the XDG folder for each UserFolder kind through GLib, or the home directory for Home,
 * and returns std::nullopt when GLib gives null or an empty string.
 */
#include "user_folders.hpp"

#include <glib.h>

namespace barsmith::shell {

std::optional<std::filesystem::path> user_folder(UserFolder kind)
{
    char const* path = nullptr;
    switch (kind) {
    case UserFolder::Videos: path = g_get_user_special_dir(G_USER_DIRECTORY_VIDEOS); break;
    case UserFolder::Pictures: path = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES); break;
    case UserFolder::Documents: path = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); break;
    case UserFolder::Home: path = g_get_home_dir(); break;
    }
    if (!path || !*path)
        return std::nullopt;
    return std::filesystem::path(path);
}

}

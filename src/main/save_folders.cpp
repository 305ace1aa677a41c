/*
 * Chooses where the save dialog opens. It prefers the folder of the last saved file while that
 * folder still exists, then the user folder matching the file's extension, then home, and finally
 * an empty path. SaveFolders holds the folder lookup and the last folder. saved() must be called
 * after a save for the first preference to apply.
 */
#include "save_folders.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>
#include <utility>

namespace barsmith {

namespace {

bool is_folder(const std::filesystem::path& path)
{
    std::error_code error;
    // File-system errors count as "not a folder", so a missing or unreadable path is skipped
    // rather than thrown.
    return !path.empty() && std::filesystem::is_directory(path, error);
}

std::string lower_extension(std::string_view file_name)
{
    // The last dot decides, so "clip.final.MOV" yields "mov". A name without a dot yields an empty
    // extension, which matches no entry and falls back to Home.
    auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(file_name.substr(dot + 1));
    std::ranges::transform(extension, extension.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

}

shell::UserFolder folder_for(std::string_view file_name)
{
    using shell::UserFolder;
    static constexpr std::array<std::pair<std::string_view, UserFolder>, 11> kinds { {
        { "mp4", UserFolder::Videos },
        { "mov", UserFolder::Videos },
        { "mkv", UserFolder::Videos },
        { "mxf", UserFolder::Videos },
        { "png", UserFolder::Pictures },
        { "jpg", UserFolder::Pictures },
        { "jpeg", UserFolder::Pictures },
        { "tif", UserFolder::Pictures },
        { "tiff", UserFolder::Pictures },
        { "json", UserFolder::Documents },
        { "zip", UserFolder::Documents },
    } };
    auto extension = lower_extension(file_name);
    for (auto const& [known, folder] : kinds) {
        if (extension == known)
            return folder;
    }
    return UserFolder::Home;
}

std::filesystem::path SaveFolders::existing(shell::UserFolder kind) const
{
    auto folder = m_lookup ? m_lookup(kind) : std::nullopt;
    return folder && is_folder(*folder) ? *folder : std::filesystem::path();
}

std::filesystem::path SaveFolders::start_for(std::string_view file_name) const
{
    if (is_folder(m_last))
        return m_last;
    if (auto folder = existing(folder_for(file_name)); !folder.empty())
        return folder;
    return existing(shell::UserFolder::Home);
}

void SaveFolders::saved(const std::filesystem::path& file)
{
    if (file.has_parent_path())
        m_last = file.parent_path();
}

}

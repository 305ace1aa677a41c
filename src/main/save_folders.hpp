#pragma once

// Where the save dialog opens: the folder the user last saved to in this run;
// before that, the user's folder for the kind of file (Videos for clips,
// Pictures for stills, Documents for project files and archives); home where
// that folder does not exist or no folder fits. Never the program's working
// directory.

#include "shell/user_folders.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace barsmith {

// The user folder that fits a file, by its extension.
shell::UserFolder folder_for(std::string_view file_name);

class SaveFolders {
public:
    using Lookup = std::function<std::optional<std::filesystem::path>(shell::UserFolder)>;

    explicit SaveFolders(Lookup lookup) : m_lookup(std::move(lookup)) { }

    // The folder to open the dialog in for `file_name`; empty when not even
    // home is known (the dialog then keeps its own default).
    std::filesystem::path start_for(std::string_view file_name) const;

    // A file was written at `file`: later dialogs open in its folder.
    void saved(const std::filesystem::path& file);

private:
    std::filesystem::path existing(shell::UserFolder) const;

    Lookup m_lookup;
    std::filesystem::path m_last;
};

}

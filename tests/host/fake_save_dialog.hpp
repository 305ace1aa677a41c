#pragma once

#include "shell/save_dialog.hpp"

#include <string>
#include <vector>

namespace barsmith::testing_support {

// Answers the save dialog with a fixed choice and records what it was asked.
class FakeSaveDialog final : public shell::SaveDialog {
public:
    std::expected<std::optional<std::filesystem::path>, std::string> answer { std::optional<std::filesystem::path>() };
    std::vector<std::string> suggestions;
    std::vector<std::filesystem::path> start_folders;

    std::expected<std::optional<std::filesystem::path>, std::string> choose_save_path(std::string_view suggested_name, const std::filesystem::path& start_folder) override
    {
        suggestions.emplace_back(suggested_name);
        start_folders.push_back(start_folder);
        return answer;
    }
};

}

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

    std::expected<std::optional<std::filesystem::path>, std::string> choose_save_path(std::string_view suggested_name) override
    {
        suggestions.emplace_back(suggested_name);
        return answer;
    }
};

}

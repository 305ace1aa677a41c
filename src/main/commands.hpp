#pragma once

// The command bodies, after argument extraction.

#include "command.hpp"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace barsmith {

// What export_blob answers once the file is written.
enum class WrittenReply {
    True,     // true
    FileName, // the name the file was written under (true when it is not valid UTF-8)
};

// Writes `body` to a path the user picks, in a dialog that opens where
// `folders` says (and remembers where a file was written). `body` is
// std::nullopt when the call carried named arguments instead of bytes.
Reply export_blob(std::optional<std::string_view> name_header, std::optional<std::span<const std::byte>> body, shell::SaveDialog&,
    SaveFolders* folders = nullptr, WrittenReply written = WrittenReply::True);

// Appends `msg` and a line feed to "barsmith-diag.log" in `folder`; every
// failure is ignored.
void diag(std::string_view msg, const std::filesystem::path& folder);

}

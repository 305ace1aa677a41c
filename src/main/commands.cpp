#include "commands.hpp"

#include "common/text.hpp"
#include "file_io.hpp"
#include "save_folders.hpp"
#include "shell/save_dialog.hpp"

namespace barsmith {

Reply export_blob(std::optional<std::string_view> name_header, std::optional<std::span<const std::byte>> body, shell::SaveDialog& dialog,
    SaveFolders* folders, WrittenReply written)
{
    std::string_view suggested = name_header.value_or("export.bin");
    if (!body)
        return std::unexpected(std::string("expected raw body"));

    auto choice = dialog.choose_save_path(suggested, folders ? folders->start_for(suggested) : std::filesystem::path());
    if (!choice)
        return std::unexpected(choice.error());
    if (!*choice)
        return json::Value(false);

    // The bytes go to the file as they came: no conversion, no added extension.
    if (auto written = write_whole_file(**choice, *body); !written)
        return std::unexpected(written.error());
    if (folders)
        folders->saved(**choice);
    // The user may have named the file otherwise than suggested.
    if (auto name = (*choice)->filename().string(); written == WrittenReply::FileName && text::is_valid_unicode(name))
        return json::Value(name);
    return json::Value(true);
}

void diag(std::string_view msg, const std::filesystem::path& folder)
{
    // One write, so concurrent appends land whole as far as append mode allows.
    std::string line;
    line.reserve(msg.size() + 1);
    line.append(msg);
    line += '\n';
    // Every failure (folder missing, disk full) is ignored.
    (void)append_to_file(folder / "barsmith-diag.log", std::as_bytes(std::span(line)));
}

}

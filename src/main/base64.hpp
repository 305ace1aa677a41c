#pragma once

// Encoded chunks travel back to the page inside JSON replies.

#include <cstddef>
#include <span>
#include <string>

namespace barsmith {

std::string base64_encode(std::span<const std::byte>);

}

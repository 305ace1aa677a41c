#pragma once

#include <string>

namespace barsmith::shell {

// The page side of the script bridge, installed as a user script at document
// start in the top frame, so it exists before any page script runs.
std::string bridge_script();

}

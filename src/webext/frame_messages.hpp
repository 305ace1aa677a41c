#pragma once

// The user messages between the web process extension and the UI process
// that carry NDI frames through a shared memory region.

namespace barsmith::webext {

// Web process → UI: a new region, its descriptor in the message's fd list.
// Parameters "(utu)": generation, slot size in bytes, number of slots. The
// reply is "(b)": whether the host took the region.
inline constexpr char region_message[] = "barsmith-frame-region";
// Web process → UI: one call whose bytes are in a slot (`ndi_frame`, or an
// encoder's `encoder_input`). Parameters "(uutss)": generation, slot, length
// in bytes, the call's headers as percent-encoded JSON (as the bridge sends
// them) and the command's name.
// The reply's parameters are "(bs)": ok, and the JSON reply or error text.
inline constexpr char frame_message[] = "barsmith-frame";
// The only commands whose bytes may come through the region.
inline constexpr const char* region_commands[] = { "ndi_frame", "encoder_input" };

}

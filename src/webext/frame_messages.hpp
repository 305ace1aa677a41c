#pragma once

// The user messages between the web process extension and the UI process
// that carry large raw bodies (NDI frames) through a shared memory region.

namespace barsmith::webext {

// Web process → UI: a new region, its descriptor in the message's fd list.
// Parameters "(utu)": generation, slot size in bytes, number of slots. The
// reply is "(b)": whether the host took the region.
inline constexpr char region_message[] = "barsmith-frame-region";
// Web process → UI: one host call whose raw body is in a slot.
// Parameters "(suuts)": the command, generation, slot, length in bytes, and
// the call's headers as percent-encoded JSON (as the bridge sends them).
// The reply's parameters are "(bs)": ok, and the JSON reply or error text.
inline constexpr char frame_message[] = "barsmith-frame";

}

#pragma once

// The host encoder's commands, over the encoder service:
//   encoder_open   {kind: "h264", codec, width, height, bitrate, fpsN, fpsD}
//                  or {kind: "aac", sampleRate, channels, bitrate}
//                  → {id, description (base64), priming, frameSize}
//                  or {kind: "hap" | "hap_q" | "prores_hq", width, height,
//                  fpsN, fpsD, audio}: a QuickTime file the host writes
//                  (with a 48 kHz PCM beep track when `audio`) → {id}
//   encoder_input  raw body (RGBA pixels, or 32-bit float samples), headers
//                  `id`, `index` and `key` ("1" for a key frame)
//                  → {chunks: [{key, index, data (base64)}]}: what the
//                  encoder gave out so far; answered once the input is taken.
//                  With header `track` "audio": samples for a file's beep track
//   encoder_flush  {id} → {chunks} with everything still held back; for a
//                  file, {chunks: [], size} once it is complete
//   encoder_save   {id} and header `name`: the save dialog for a complete
//                  file, which is moved there → the name written, or false
//   encoder_close  {id} → null
//   encoder_info   → {webviewEncoders}: true when the program was started
//                  with BARSMITH_WEBVIEW_ENCODERS=1, to keep the web view's
//                  own encoders for comparison
// Each answers from the session's worker thread, never running an encoder
// on the caller's.

#include "command.hpp"

#include <optional>

namespace barsmith {

std::optional<Reply> encoder_open(const CommandRequest&, CommandEnv&, const Answer&);
std::optional<Reply> encoder_input(const CommandRequest&, CommandEnv&, const Answer&);
std::optional<Reply> encoder_flush(const CommandRequest&, CommandEnv&, const Answer&);
Reply encoder_close(const CommandRequest&, CommandEnv&);
Reply encoder_info(const CommandRequest&, CommandEnv&);
Reply encoder_save(const CommandRequest&, CommandEnv&);

// Runs a command that answers later and waits for its answer (for callers
// that cannot take a later reply).
Reply wait_for(std::optional<Reply> (*run)(const CommandRequest&, CommandEnv&, const Answer&), const CommandRequest&, CommandEnv&);

}

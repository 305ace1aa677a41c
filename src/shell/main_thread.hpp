#pragma once

// Replies to the web view must be made on the main thread, but a command may
// finish on another (an NDI frame is answered by its sender's thread).

#include <functional>

namespace barsmith::shell {

// Runs `task` on the thread of the default main context: at once when called
// there, else from that context's loop, soon. Callable from any thread.
void run_on_main_thread(std::function<void()> task);

}

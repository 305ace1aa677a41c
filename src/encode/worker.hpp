#pragma once

// One thread that runs the jobs posted to it, in order. The thread keeps its
// own state alive, so a worker can be let go of from any thread (the GTK
// main thread included) without waiting for the job that is running.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace barsmith::encode {

class Worker {
public:
    static std::shared_ptr<Worker> start();

    void post(std::function<void()> job);
    // Runs the jobs already posted, then ends the thread; later posts are dropped.
    void stop();

private:
    Worker() = default;
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping { false };
};

}

/*
 * Runs posted jobs one at a time, in posting order, on a detached thread; stop lets the queue
 * empty before the thread returns.
 */
#include "worker.hpp"

#include <thread>

namespace barsmith::encode {

std::shared_ptr<Worker> Worker::start()
{
    auto worker = std::shared_ptr<Worker>(new Worker);
    // The thread holds its own shared_ptr, so the Worker lives until run returns, even after every
    // caller has let go.
    std::thread([worker] { worker->run(); }).detach();
    return worker;
}

void Worker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void Worker::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
}

void Worker::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

}

// One piece of long work on a thread of its own, which owns nothing of the
// window: it is asked to stop through a flag it checks, and it is joined
// before it goes, so that no work outlives the window that started it.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace ui {

class BackgroundWork {
public:
    BackgroundWork() = default;
    ~BackgroundWork() { Stop(); }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs `work` on a new thread, after the work before it has ended.
    void Start(std::function<void(const std::atomic<bool>& stop)> work) {
        Stop();
        m_stop.store(false);
        m_done.store(false);
        m_thread = std::thread([this, work = std::move(work)] {
            work(m_stop);
            m_done.store(true);
        });
    }
    void RequestStop() { m_stop.store(true); }
    // Asks the work to stop and waits until it has.
    void Stop() {
        RequestStop();
        Join();
    }
    // Waits for work that has said it is done.
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    // Whether work was started and has not ended yet.
    bool Running() const { return m_thread.joinable() && !m_done.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

}  // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

// Ends the test process with a failure when what it guards has not finished within the time
// given: a program that stops answering, whose event loop a test runs, would otherwise hang the
// suite, since the test's own checks run on that loop's thread. `beforeExit` runs on the guard's
// own thread first (stopping the servers a test started, which no destructor stops then).
class HangGuard {
public:
    HangGuard(std::string what, std::chrono::seconds limit, std::function<void()> beforeExit = {})
        : m_what(std::move(what))
        , m_beforeExit(std::move(beforeExit))
        , m_watch([this, limit] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                std::fprintf(stderr, "FAIL!  : %s did not finish within %lld s: the program stopped answering\n",
                             m_what.c_str(), static_cast<long long>(limit.count()));
                std::fflush(stderr);
                if (m_beforeExit)
                    m_beforeExit();
                _exit(1);
            }
        })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_watch.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::string m_what;
    std::function<void()> m_beforeExit;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watch; // last: it starts once the rest is made
};

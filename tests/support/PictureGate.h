// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Form1.h"
#include "PictureLoader.h"
#include "PictureWorker.h"

#include <QCoreApplication>
#include <QTest>

#include <condition_variable>
#include <mutex>

// A picture loader in front of another that holds back the files a test names: their decode
// waits at the gate until the test opens it, as one blocked in a read on a hanging volume would,
// and then runs to its end whatever stop was asked meanwhile, as a decoder that has read its file
// already does. Other files pass at once. It waits for every decode that came through it when
// it goes, so that none outlives the loader behind it.
class PictureGate final : public PictureLoader {
public:
    explicit PictureGate(PictureLoader& inner)
        : m_inner(inner)
    {
    }
    ~PictureGate() override
    {
        open();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_inside == 0; });
    }
    PictureGate(const PictureGate&) = delete;
    PictureGate& operator=(const PictureGate&) = delete;

    // The next decodes of files whose name ends in `suffix` wait.
    void hold(const QString& suffix)
    {
        const std::lock_guard lock(m_mutex);
        m_held = suffix;
    }
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held.clear();
        }
        m_changed.notify_all();
    }
    // Whether a decode waits at the gate now.
    bool holding() const
    {
        const std::lock_guard lock(m_mutex);
        return m_waiting > 0;
    }

    Result<QImage> load(const QString& path, QSize frame, std::stop_token stop = {}) override
    {
        std::unique_lock lock(m_mutex);
        ++m_inside;
        const bool held = !m_held.isEmpty() && path.endsWith(m_held);
        if (held) {
            ++m_waiting;
            m_changed.wait(lock, [this] { return m_held.isEmpty(); });
            --m_waiting;
            stop = {};
        }
        lock.unlock();
        Result<QImage> picture = m_inner.load(path, frame, stop);
        lock.lock();
        --m_inside;
        m_changed.notify_all();
        return picture;
    }

private:
    PictureLoader& m_inner;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_held;
    int m_waiting = 0;
    int m_inside = 0;
};

// Waits until the main window's picture thread has nothing left to do and the picture it sent
// last, if any, is shown; false when it does not settle.
[[nodiscard]] inline bool picturesSettled(Form1& form)
{
    const auto* worker = form.findChild<PictureWorker*>(QStringLiteral("pictureWorker"));
    if (worker && !QTest::qWaitFor([worker] { return worker->isIdle(); }, 60000))
        return false;
    QCoreApplication::processEvents(); // the picture sent just before it fell idle
    return true;
}

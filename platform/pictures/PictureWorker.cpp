// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureWorker.h"

#include "PictureLoader.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

#include <pthread.h>

namespace {
std::atomic<int> s_decoding = 0;
} // namespace

// What the worker and its thread share; whichever goes last frees it.
struct PictureWorker::Shared {
    struct Job {
        quint64 ticket;
        QString path;
        QSize frame;
        std::stop_token stop;
    };

    explicit Shared(PictureLoader& loader, PictureWorker* receiver)
        : loader(loader)
        , receiver(receiver)
    {
    }

    PictureLoader& loader;
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> next; // the newest request, not begun
    std::stop_source newest; // the newest request's stop
    PictureWorker* receiver; // null once the worker is gone: the thread then ends
    bool busy = false;       // a decode is under way
};

PictureWorker::PictureWorker(PictureLoader& loader, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>(loader, this))
{
}

PictureWorker::~PictureWorker()
{
    bool busy = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->receiver = nullptr;
        m_shared->next.reset();
        m_shared->newest.request_stop();
        busy = m_shared->busy;
    }
    m_shared->wake.notify_all();
    if (!m_thread.joinable())
        return;
    // An idle thread ends at once; a busy one ends when its decode returns, if ever.
    if (busy)
        m_thread.detach();
    else
        m_thread.join();
}

void PictureWorker::request(const QString& path, QSize frame)
{
    const quint64 ticket = ++m_latest;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->newest.request_stop();
        m_shared->newest = std::stop_source();
        m_shared->next = Shared::Job{ticket, path, frame, m_shared->newest.get_token()};
    }
    m_shared->wake.notify_one();
    if (!m_thread.joinable())
        m_thread = std::thread(&PictureWorker::run, m_shared);
}

bool PictureWorker::isIdle() const
{
    const std::lock_guard lock(m_shared->mutex);
    return !m_shared->next && !m_shared->busy;
}

bool PictureWorker::decoding()
{
    return s_decoding.load() > 0;
}

void PictureWorker::run(std::shared_ptr<Shared> shared)
{
    ::pthread_setname_np(::pthread_self(), "pictures");
    for (;;) {
        std::unique_lock lock(shared->mutex);
        shared->wake.wait(lock, [&] { return shared->next || !shared->receiver; });
        if (!shared->receiver)
            return;
        const Shared::Job job = *std::move(shared->next);
        shared->next.reset();
        shared->busy = true;
        ++s_decoding;
        lock.unlock();

        const Result<QImage> picture = shared->loader.load(job.path, job.frame, job.stop);

        lock.lock();
        shared->busy = false;
        --s_decoding;
        // Under the lock, so that the worker cannot go in between; a call queued to it is dropped
        // with it if it goes before the call runs.
        if (PictureWorker* receiver = shared->receiver; receiver && picture && !job.stop.stop_requested()) {
            QMetaObject::invokeMethod(
                receiver, [receiver, ticket = job.ticket, image = *picture] { receiver->deliver(ticket, image); },
                Qt::QueuedConnection);
        }
    }
}

void PictureWorker::deliver(quint64 ticket, const QImage& picture)
{
    // A request made since the picture was sent makes it late.
    if (ticket == m_latest)
        emit loaded(picture);
}

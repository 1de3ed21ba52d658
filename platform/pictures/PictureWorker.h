// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>
#include <thread>

class PictureLoader;

// Decodes pictures for the Preview window on a thread of its own, one at a time, and hands each
// to this object's thread by a queued call. A newer request wins: the decode under way is told to
// stop at its next read, and only the newest request's picture is handed on; a picture that
// fails or comes late is not. The worker never waits for its thread: a read on a dead network or
// FUSE volume may never return, and neither closing the window nor ending the program waits for it.
class PictureWorker final : public QObject {
    Q_OBJECT
public:
    // `loader` must outlive every decode, also one still blocked when the worker goes.
    explicit PictureWorker(PictureLoader& loader, QObject* parent = nullptr);
    ~PictureWorker() override;

    void request(const QString& path, QSize frame);
    // No request waits and none is being decoded; a picture sent meanwhile is in this thread's queue.
    bool isIdle() const;

    // Whether a decode is under way anywhere in the process, perhaps blocked in a read.
    static bool decoding();

signals:
    // The picture of the newest request, on this object's thread.
    void loaded(const QImage& picture);

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);
    void deliver(quint64 ticket, const QImage& picture);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread; // started by the first request
    quint64 m_latest = 0;
};

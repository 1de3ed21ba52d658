// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

// A named pipe that tells whether anyone opened it to read. Such a reader would wait for ever
// for a writer; the pipe's own thread lets it go on at once (it reads the end of the file), so
// that a program that opens it fails the test instead of hanging it.
class WatchedPipe {
public:
    explicit WatchedPipe(const QString& path)
        : m_path(QFile::encodeName(path))
        , m_created(::mkfifo(m_path.constData(), 0644) == 0)
    {
        if (m_created)
            m_watcher = std::thread([this] { watch(); });
    }
    ~WatchedPipe()
    {
        m_stop = true;
        if (m_watcher.joinable())
            m_watcher.join();
    }
    WatchedPipe(const WatchedPipe&) = delete;
    WatchedPipe& operator=(const WatchedPipe&) = delete;

    bool created() const { return m_created; }
    bool wasOpened() const { return m_opened; }

private:
    void watch()
    {
        while (!m_stop) {
            // Opening the writing end without waiting succeeds only while a reader has it open.
            const int descriptor = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (descriptor >= 0) {
                m_opened = true;
                ::close(descriptor);
            }
            ::usleep(1000);
        }
    }

    QByteArray m_path;
    bool m_created;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_opened = false;
    std::thread m_watcher;
};

// Tells whether a file was opened since the watch began, by the kernel's own account.
class OpenWatch {
public:
    explicit OpenWatch(const QString& path)
        : m_descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_valid =
            m_descriptor >= 0 && ::inotify_add_watch(m_descriptor, QFile::encodeName(path).constData(), IN_OPEN) >= 0;
    }
    ~OpenWatch()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool isValid() const { return m_valid; }
    bool wasOpened()
    {
        alignas(inotify_event) char buffer[4096];
        return ::read(m_descriptor, buffer, sizeof buffer) > 0;
    }

private:
    int m_descriptor;
    bool m_valid = false;
};

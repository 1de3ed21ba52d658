// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The start-up programs' only addition to what they time: once their window is first exposed
// (and so painted), they print the moment on the monotonic clock and quit.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <functional>

namespace bench {

inline long long monotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// Prints "SHOWN <nanoseconds> <detail>" and quits from the event loop's next turn: by then the
// expose that showed the window has been handled, its painting included.
class ExposedExit : public QObject {
public:
    ExposedExit(QWidget& window, std::function<long long()> detail)
        : m_detail(std::move(detail))
    {
        QWindow* handle = window.windowHandle();
        if (handle && handle->isExposed())
            finish();
        else if (handle)
            handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            finish();
        }
        return false;
    }

private:
    void finish()
    {
        QTimer::singleShot(0, this, [this] {
            std::printf("SHOWN %lld %lld\n", monotonicNanoseconds(), m_detail());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

    std::function<long long()> m_detail;
};

} // namespace bench

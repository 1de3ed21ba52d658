// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <functional>
#include <memory>

// The program's hand-off between two entries of a batch, and its end.
class Program {
public:
    Program();
    virtual ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Between two entries of a batch, on the batch's own thread: whether it goes on to the next
    // entry. The window's thread paints and answers meanwhile by itself; once the program is
    // ending, the answer is no and the batch stops there.
    virtual bool handOff();
    // Quits the event loop and marks the program as ending; stores nothing itself.
    virtual void end();
    // Any thread may ask: a batch's thread reads the mark before each entry.
    bool isEnding() const { return m_ending.load(std::memory_order_acquire); }
    // Runs the unload step, then end(). While the step runs, an end the system asks for ends the
    // program at once: the step may be waiting on a report that no one answers at logout, and the
    // logout must not wait for it.
    void endAfter(const std::function<void()>& unload);

    // When the system ends the program (SIGTERM, SIGHUP at logout or shutdown, the session
    // manager's quit, an event loop left without end()), `endRequested` runs from the event loop on the user-interface
    // thread, as a close of the main window would: it is to run the unload step through endAfter(). One program in
    // the process watches at a time; the signals get their previous handling back when it goes. A signal the
    // process was started with ignored (nohup) is left ignored.
    void watchSystemEnd(std::function<void()> endRequested);

private:
    class SystemEndWatch;
    std::atomic<bool> m_ending = false;
    bool m_unloading = false;
    std::unique_ptr<SystemEndWatch> m_watch;
};

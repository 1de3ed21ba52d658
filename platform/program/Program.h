// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The program's hand-off to the window system and its end.
class Program {
public:
    Program();
    virtual ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Between two entries of a batch: processes the pending window events and returns, unless
    // it did so less than `pace` ago; then it returns at once. A batch renames an entry in tens of
    // microseconds, and a hand-off that finds nothing to do changes nothing: at this pace the
    // window still repaints the count and answers input within a frame, and an Exit or a close
    // still takes effect between two entries, at the hand-off that processes it.
    virtual void handOff();
    static constexpr std::chrono::milliseconds pace{4};
    // Quits the event loop and marks the program as ending; stores nothing itself.
    virtual void end();
    bool isEnding() const { return m_ending; }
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

protected:
    // The clock the pace is kept by: the monotonic one, which a test's own can replace.
    virtual std::chrono::steady_clock::time_point now() const;

private:
    class SystemEndWatch;
    bool m_ending = false;
    bool m_unloading = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastHandOff; // none yet
    std::unique_ptr<SystemEndWatch> m_watch;
};

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <memory>

// The program's hand-off to the window system and its end.
class Program {
public:
    Program();
    virtual ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Processes the pending window events and returns.
    virtual void handOff();
    // Quits the event loop and marks the program as ending; stores nothing itself.
    virtual void end();
    bool isEnding() const { return m_ending; }

    // When the system ends the program (SIGTERM, SIGHUP at logout or shutdown, the session
    // manager's quit, an event loop left without end()), `endRequested` runs from the event loop on the user-interface
    // thread, as a close of the main window would: it is to run the unload step, which then calls end(). One program in
    // the process watches at a time; the signals get their previous handling back when it goes. A signal the
    // process was started with ignored (nohup) is left ignored.
    void watchSystemEnd(std::function<void()> endRequested);

private:
    class SystemEndWatch;
    bool m_ending = false;
    std::unique_ptr<SystemEndWatch> m_watch;
};

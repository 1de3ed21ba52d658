// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's hand-off to the window system and its end.
class Program {
public:
    virtual ~Program() = default;
    // Processes the pending window events and returns.
    virtual void handOff();
    // Quits the event loop and marks the program as ending; stores nothing itself.
    virtual void end();
    bool isEnding() const { return m_ending; }

private:
    bool m_ending = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "MessageBox.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

// A message box for tests: records every box and answers from a queue. A box that comes when
// no answer is queued fails the current test (and answers No, so the program takes the safe way).
// An answer still queued when the box goes is counted, for the suite's cleanup() to report.
class ScriptedMessageBox final : public MessageBox {
public:
    ScriptedMessageBox() = default;
    ScriptedMessageBox(const ScriptedMessageBox&) = delete;
    ScriptedMessageBox& operator=(const ScriptedMessageBox&) = delete;
    ~ScriptedMessageBox() override { s_unusedAnswers += int(m_answers.size()); }

    struct Shown {
        QString prompt;
        Buttons buttons;
        Icon icon;
        QString title; // as the box shows it: the program title when none was given
    };

    // Runs while a box is up, before it answers: a test does there what a real box's closing
    // does to the windows (the focus back to the box's parent, the main window).
    std::function<void()> whileShown;

    // Queue the answer for the next box.
    void expect(Answer answer) { m_answers.append(answer); }
    Answer show(const QString& prompt, Buttons buttons, Icon icon, const QString& title = QString()) override;

    const QList<Shown>& shown() const { return m_shown; }
    int pending() const { return int(m_answers.size()); }
    void clear()
    {
        m_shown.clear();
        m_answers.clear();
    }

    // The answers queued in boxes gone since the last call and never asked for.
    static int takeUnusedAnswers() { return std::exchange(s_unusedAnswers, 0); }

private:
    static inline int s_unusedAnswers = 0;
    QList<Answer> m_answers;
    QList<Shown> m_shown;
};

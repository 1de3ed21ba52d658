// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "MessageBox.h"

#include <QList>
#include <QString>

#include <functional>

// A message box for tests: records every box and answers from a queue. A box that comes when
// no answer is queued fails the current test (and answers No, so the program takes the safe way).
class ScriptedMessageBox final : public MessageBox {
public:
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

private:
    QList<Answer> m_answers;
    QList<Shown> m_shown;
};

// SPDX-License-Identifier: GPL-3.0-or-later

#include "ScriptedMessageBox.h"

#include <QtTest>

// Logs the box before running whileShown and takes the answer only afterwards, so that hook may
// still queue the answer itself.
MessageBox::Answer ScriptedMessageBox::show(const QString& prompt, Buttons buttons, Icon icon, const QString& title)
{
    m_shown.append({prompt, buttons, icon, title.isEmpty() ? programTitle : title});
    if (whileShown)
        whileShown();
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected message box: ") + prompt), __FILE__, __LINE__);
        // An Ok-only box cannot answer No.
        return buttons == Buttons::Ok ? Ok : No;
    }
    return m_answers.takeFirst();
}

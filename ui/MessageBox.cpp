// SPDX-License-Identifier: GPL-3.0-or-later

#include "MessageBox.h"

#include <QMessageBox>

MessageBox::Answer QtMessageBox::show(const QString& prompt, Buttons buttons, Icon icon, const QString& title)
{
    // The prompt separates its lines by a carriage return alone; the box needs line feeds.
    QString text = prompt;
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    const bool yesNo = buttons == Buttons::YesNo;
    QMessageBox box(icon == Icon::Exclamation ? QMessageBox::Warning : QMessageBox::Information,
                    title.isEmpty() ? programTitle : title, text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText); // a file name holding "<b>" is shown as written
    box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);

    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default: // closed some other way: the answer that does nothing
        return yesNo ? Answer::No : Answer::Ok;
    }
}

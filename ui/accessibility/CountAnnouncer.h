// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QWidget;

// What screen readers hear of the renamed count, for the widget that draws it (the announcer's
// parent). That widget is a notification to them, named by the count ("Renamed 12"; a count shown
// as nothing has no name). Its name changes are told at most about once a second while a batch
// runs, since a count changing at every entry would leave a screen reader far behind, and the last
// count always. At the end of a batch the notification shows again, which screen readers such as
// Orca speak ("notification Renamed 12"): the outcome is heard without a window or text of its own.
class CountAnnouncer : public QObject {
    Q_OBJECT
public:
    explicit CountAnnouncer(QWidget* count);

    // The count shows `text` now; while `paced`, the change may be told later or not at all.
    void changed(const QString& text, bool paced);
    // The count's last text is told now, within the pace or not.
    void flush();
    // The batch is over and the count shows its outcome: told as a notification.
    void finished();

    // The count's name as screen readers read it.
    QString name() const;

private:
    QWidget* m_count;
    QString m_text;
    QString m_toldName; // what screen readers heard last
    QElapsedTimer m_told;
};

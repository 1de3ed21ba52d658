// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

// The base of a suite whose tests change the process's current folder: after every test the
// folder is the one the suite started in again and no window is left open.
class FolderKeepingSuite : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

private:
    QString m_startFolder;
};

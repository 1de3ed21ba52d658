// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// For the suites that run the program as main() builds it (they link quorvane_app): its settings
// go to a folder of this run, never the user's. HOME and XDG_CONFIG_HOME point there, QApplication
// is made and named as the program names it, and the suite is given that home folder.
#include "QuorVaneApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

template<typename Suite> int execProgramSuite(int argc, char* argv[])
{
    QTemporaryDir home;
    if (!home.isValid() || !QDir().mkpath(home.path() + QStringLiteral("/config")))
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    QApplication application(argc, argv);
    QuorVaneApp::prepare();
    Suite suite(home.path());
    return QTest::qExec(&suite, argc, argv);
}

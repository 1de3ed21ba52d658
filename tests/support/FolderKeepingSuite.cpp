// SPDX-License-Identifier: GPL-3.0-or-later

#include "FolderKeepingSuite.h"

#include "MainWindowFixture.h"

#include <QDir>
#include <QtTest>

// Qt Test runs this once, before the first test; `cleanup` returns to this folder after each.
void FolderKeepingSuite::initTestCase()
{
    m_startFolder = QDir::currentPath();
}

void FolderKeepingSuite::cleanup()
{
    // Comes first because a failing QVERIFY leaves the function at once.
    QDir::setCurrent(m_startFolder);
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

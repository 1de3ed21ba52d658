// SPDX-License-Identifier: GPL-3.0-or-later

#include "MainWindowFixture.h"

#include "FileListBox.h"
#include "ResultText.h"
#include "Settings.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QtTest>

MainWindowFixture::MainWindowFixture()
    : m_previousFolder(QDir::currentPath())
{
    QDir::setCurrent(env.drive.hostRoot());
}

MainWindowFixture::~MainWindowFixture()
{
    m_form.reset();
    QDir::setCurrent(m_previousFolder);
}

void MainWindowFixture::storeSetting(const QString& key, const QString& value)
{
    QCOMPARE(env.settings.store(Settings::organisation, Settings::section, key, value), Result<>());
}

QString MainWindowFixture::storedSetting(const QString& key)
{
    return env.settings.read(Settings::organisation, Settings::section, key, QStringLiteral("<absent>"));
}

Form1& MainWindowFixture::start(FileSystem* files)
{
    Platform platform = env.platform();
    m_form = std::make_unique<Form1>(files ? Platform{platform.drives, *files, platform.settings, platform.pictures,
                                                      platform.messages, platform.program}
                                           : platform);
    m_form->Form_Load();
    m_form->showCentred();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("main window not exposed");
    return *m_form;
}

void MainWindowFixture::typeFilter(const QString& text)
{
    QLineEdit* edit = m_form->Combo1->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void MainWindowFixture::selectEntries(const QStringList& names)
{
    FileListBox* list = m_form->File1;
    bool first = true;
    for (int i = 0; i < list->count(); ++i) {
        if (!names.contains(list->entry(i)))
            continue;
        const QModelIndex index = list->model()->index(i, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                          list->visualRect(index).center());
        first = false;
    }
}

void MainWindowFixture::clickEntry(const QString& name, Qt::KeyboardModifiers modifiers)
{
    FileListBox* list = m_form->File1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->entry(i) != name)
            continue;
        const QModelIndex index = list->model()->index(i, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(index).center());
        return;
    }
    QFAIL(qPrintable(QStringLiteral("no entry ") + name));
}

void MainWindowFixture::selectAll()
{
    m_form->File1->setFocus();
    m_form->File1->selectAll();
}

QStringList MainWindowFixture::entries() const
{
    QStringList names;
    for (int i = 0; i < m_form->File1->count(); ++i)
        names << m_form->File1->entry(i);
    return names;
}

QString MainWindowFixture::batchReport(const QString& description)
{
    const QString rule(37, QLatin1Char('='));
    return QStringList{QStringLiteral("Cannot Continue, The following may be the cause for error : "),
                       rule,
                       QStringLiteral("1. Badfilename or Extension (Special characters)"),
                       QStringLiteral("2. Files on a CD (Read only files)"),
                       QStringLiteral("3. Filename already exists (Try a different Prefix)"),
                       QStringLiteral("4. File is beign used by other application (Close open files)"),
                       QStringLiteral("5. Error : ") + description,
                       rule}
        .join(QChar(13));
}

// SPDX-License-Identifier: GPL-3.0-or-later

// The program as main() builds it, ended by the system instead of the user: logout and shutdown
// (SIGTERM, SIGHUP) and the session manager's quit store the three settings, as the close box does,
// and end the program without running the Preview window's closing step.
#include "DirListBox.h"
#include "Form1.h"
#include "IniSettingsFile.h"
#include "MainWindowFixture.h"
#include "Program.h"
#include "ProgramSuite.h"
#include "QuorVaneApp.h"
#include "Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

class TestSystemEnd : public QObject {
    Q_OBJECT
public:
    explicit TestSystemEnd(QString home)
        : m_home(std::move(home))
    {
    }

private slots:
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void endedBySystemStoresTheSettings_data();
    void endedBySystemStoresTheSettings();
    void signalIgnoredAtStartStaysIgnored_data();
    void signalIgnoredAtStartStaysIgnored();

private:
    QString m_home;
};

void TestSystemEnd::endedBySystemStoresTheSettings_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("SIGTERM") << "SIGTERM";
    QTest::newRow("SIGHUP") << "SIGHUP";
    QTest::newRow("session manager's quit") << "quit event";
    QTest::newRow("quit while the event loop runs") << "quit";
    QTest::newRow("event loop left by exit()") << "exit";
}

void TestSystemEnd::endedBySystemStoresTheSettings()
{
    QFETCH(QString, how);
    const QString config = m_home + QStringLiteral("/config");
    QFile::remove(config + QStringLiteral("/Peltomark.conf"));
    const QString work = m_home + QStringLiteral("/Work");
    QVERIFY(QDir().mkpath(work + QStringLiteral("/Sub")));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work));
    {
        HostPlatform host;
        QuorVaneApp app(host);
        Form1& form = app.form();
        const Program& program = form.platform().program;
        form.Combo1->setEditText(QStringLiteral(" *.txt"));
        form.Check1->setChecked(true); // the Preview window is up
        QVERIFY(!program.isEnding());

        if (how == QLatin1String("SIGTERM") || how == QLatin1String("SIGHUP")) {
            QCOMPARE(::raise(how == QLatin1String("SIGTERM") ? SIGTERM : SIGHUP), 0);
            QTRY_VERIFY(program.isEnding());
        } else if (how == QLatin1String("quit event")) {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
            QVERIFY(program.isEnding());
        } else {
            if (how == QLatin1String("quit"))
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            else
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(2); }); // only if nothing ended it
            QCOMPARE(QApplication::exec(), 0);
            QVERIFY(program.isEnding());
        }
        QVERIFY(!form.isVisible());
        QVERIFY(form.Check1->isChecked()); // the Preview window's closing step did not run
    }
    QDir::setCurrent(previous);

    QStringList stored;
    for (const std::optional<QString>& value :
         IniSettingsFile(config).read(Settings::organisation, Settings::section,
                                      {Settings::fileType, Settings::lastDrive, Settings::lastFolder}))
        stored << value.value_or(QStringLiteral("<absent>"));
    QCOMPARE(stored, (QStringList{QStringLiteral(" *.txt"), QStringLiteral("c:"),
                                  QStringLiteral("C:") + QString(work).replace(QLatin1Char('/'), QLatin1Char('\\'))}));
}

void TestSystemEnd::signalIgnoredAtStartStaysIgnored_data()
{
    QTest::addColumn<int>("ignored");
    QTest::addColumn<int>("other");
    QTest::newRow("SIGHUP, as nohup starts it") << SIGHUP << SIGTERM;
    QTest::newRow("SIGTERM") << SIGTERM << SIGHUP;
}

void TestSystemEnd::signalIgnoredAtStartStaysIgnored()
{
    // Whoever started the program with a signal ignored asked for that: `nohup quorvane` goes on
    // when the terminal closes. The other end signal still ends it, storing the settings.
    QFETCH(int, ignored);
    QFETCH(int, other);
    const QString config = m_home + QStringLiteral("/config");
    QFile::remove(config + QStringLiteral("/Peltomark.conf"));
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    QCOMPARE(::sigaction(ignored, &ignore, &before), 0);
    const auto restore = qScopeGuard([&] { ::sigaction(ignored, &before, nullptr); });
    {
        HostPlatform host;
        QuorVaneApp app(host);
        const Program& program = app.form().platform().program;
        app.form().Combo1->setEditText(QStringLiteral(" *.txt"));
        QCOMPARE(::raise(ignored), 0);
        // A watched signal has written its byte by now, and one pass of the event loop reads it.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        QVERIFY(!program.isEnding());
        QVERIFY(app.form().isVisible());

        QCOMPARE(::raise(other), 0);
        QTRY_VERIFY(program.isEnding());
    }
    // Still ignored once the program has gone.
    struct sigaction after {};
    QCOMPARE(::sigaction(ignored, nullptr, &after), 0);
    QVERIFY(after.sa_handler == SIG_IGN);
    QCOMPARE(IniSettingsFile(config).read(Settings::organisation, Settings::section, {Settings::fileType}).value(0),
             std::optional<QString>(" *.txt"));
}

int main(int argc, char* argv[])
{
    return execProgramSuite<TestSystemEnd>(argc, argv);
}

#include "tst_systemend.moc"

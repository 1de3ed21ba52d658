// SPDX-License-Identifier: GPL-3.0-or-later

// The program as main() builds it, ended by the system instead of the user: logout and shutdown
// (SIGTERM, SIGHUP) and the session manager's quit store the three settings, as the close box does,
// and end the program without running the Preview window's closing step. And its end with the
// report of settings not stored, which neither a lock that is never given up nor a report left
// unanswered at logout holds up.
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
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

#include <unistd.h>

namespace {
// The program as main() builds it, started in `work` with " *.txt" typed into the filter and the
// Preview window up. The current folder is given back when it goes.
class Started {
public:
    explicit Started(const QString& work)
        : m_previous(QDir::currentPath())
        , m_entered(QDir::setCurrent(work))
    {
        form.Combo1->setEditText(QStringLiteral(" *.txt"));
        form.Check1->setChecked(true);
    }
    ~Started() { QDir::setCurrent(m_previous); }
    bool entered() const { return m_entered; }

private:
    QString m_previous;
    bool m_entered;

public:
    HostPlatform host;
    QuorVaneApp app{host};
    Form1& form = app.form();
    const Program& program = form.platform().program;
};
} // namespace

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
    void reportAtExitHoldsNoEnd_data();
    void reportAtExitHoldsNoEnd();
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
    {
        Started started(work);
        QVERIFY(started.entered());
        const Form1& form = started.form;
        const Program& program = started.program;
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

    QStringList stored;
    for (const std::optional<QString>& value :
         IniSettingsFile(config).read(Settings::organisation, Settings::section,
                                      {Settings::fileType, Settings::lastDrive, Settings::lastFolder}))
        stored << value.value_or(QStringLiteral("<absent>"));
    QCOMPARE(stored, (QStringList{QStringLiteral(" *.txt"), QStringLiteral("c:"),
                                  QStringLiteral("C:") + QString(work).replace(QLatin1Char('/'), QLatin1Char('\\'))}));
}

void TestSystemEnd::reportAtExitHoldsNoEnd_data()
{
    QTest::addColumn<QString>("blocker"); // what stands in the config folder: a folder, or a link that leads nowhere
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("answer"); // what meets the report: 0 a click on OK, else that end signal
    const QString locked = QStringLiteral("%1 could not be locked: %1.lock is in the way");
    QTest::newRow("a folder as the lock, the report answered") << "Peltomark.conf.lock" << QByteArray() << locked << 0;
    QTest::newRow("a link that leads nowhere as the lock, the report answered")
        << "Peltomark.conf.lock" << QByteArray("gone") << locked << 0;
    QTest::newRow("a folder as the lock, logout at the report")
        << "Peltomark.conf.lock" << QByteArray() << locked << int(SIGTERM);
    const QString folder = QStringLiteral("%1 is a folder");
    QTest::newRow("SIGTERM at the report") << "Peltomark.conf" << QByteArray() << folder << int(SIGTERM);
    QTest::newRow("SIGHUP at the report") << "Peltomark.conf" << QByteArray() << folder << int(SIGHUP);
}

void TestSystemEnd::reportAtExitHoldsNoEnd()
{
    // Exit with settings that cannot be stored: the report comes, and the program ends when it is
    // answered, or at once when the desktop logs out or shuts down while it is up, as nobody is
    // there to answer it. The event loop's end is what counts; a bound far above any wait of the
    // program's own only keeps a hang from holding the suite.
    QFETCH(QString, blocker);
    QFETCH(QByteArray, target);
    QFETCH(QString, reason);
    QFETCH(int, answer);
    const QString config = m_home + QStringLiteral("/config");
    QFile::remove(config + QStringLiteral("/Peltomark.conf"));
    const QString blocked = config + QLatin1Char('/') + blocker;
    if (target.isEmpty())
        QVERIFY(QDir().mkdir(blocked));
    else
        QCOMPARE(::symlink(target.constData(), QFile::encodeName(blocked).constData()), 0);
    const auto removeBlocker = qScopeGuard([&] { QFile::remove(blocked) || QDir().rmdir(blocked); });
    const QString work = m_home + QStringLiteral("/Work");
    QVERIFY(QDir().mkpath(work));

    QStringList reports;
    {
        Started started(work);
        QVERIFY(started.entered());
        const Form1& form = started.form;
        QTimer::singleShot(0, form.Command3, &QAbstractButton::click);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || reports.size() > 0)
                return;
            reports << box->text();
            if (answer)
                QCOMPARE(::raise(answer), 0);
            else
                box->button(QMessageBox::Ok)->click();
        });
        watch.start(10);
        // Only if nothing ended it: the loops are left, and the unload step ends the program.
        bool heldUp = false;
        QTimer::singleShot(60000, qApp, [&] {
            heldUp = true;
            QCoreApplication::exit(2);
        });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY2(!heldUp, "the end waited for the report");
        QVERIFY(started.program.isEnding());
        QVERIFY(!form.isVisible());
        QVERIFY(form.Check1->isChecked()); // the Preview window's closing step did not run
    }
    QCOMPARE(reports, QStringList{QStringLiteral("The settings LastDrive, LastFolder and FileType could not be stored: "
                                                 "Path/File access error (") +
                                  reason.arg(config + QStringLiteral("/Peltomark.conf")) + QLatin1Char(')')});
    // Nothing was written, and what stood in the way is as it was.
    QCOMPARE(QDir(config).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{blocker});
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

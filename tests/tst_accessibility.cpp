// SPDX-License-Identifier: GPL-3.0-or-later

// The windows as a screen reader meets them: each control's role, name and label, and what a
// batch tells while it runs. Over a real AT-SPI bus of the test's own (Xvfb, a session bus and
// the accessibility bus, each in a runtime folder of this run) where those can start; without
// them the roles and names are read through Qt's own interfaces and the event tests skip.
#include "AtSpiSession.h"
#include "Form2.h"
#include "Form3.h"
#include "MainWindowFixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QtTest>

namespace {
AtSpiSession* session = nullptr;

// Qt's roles as AT-SPI names them, for reading the roles without the bus.
QString atSpiRole(QAccessible::Role role)
{
    static const std::pair<QAccessible::Role, const char*> names[] = {
        {QAccessible::Window, "frame"},       {QAccessible::Dialog, "dialog"}, {QAccessible::Client, "filler"},
        {QAccessible::ComboBox, "combo box"}, {QAccessible::List, "list"},     {QAccessible::EditableText, "text"},
        {QAccessible::StaticText, "label"},   {QAccessible::Graphic, "image"}, {QAccessible::PushButton, "push button"},
    };
    for (const auto& [known, name] : names) {
        if (known == role)
            return QLatin1String(name);
    }
    return QStringLiteral("role %1").arg(int(role));
}

struct Heard {
    QString role;
    QString name;
    QString labelledBy; // the labels' names, "|" between them
};

// The object's place on the bus: the child indexes from the application down, as the bridge walks
// Qt's interfaces.
QString busPath(QAccessibleInterface* object)
{
    QStringList steps;
    for (QAccessibleInterface* at = object; at && at->parent(); at = at->parent())
        steps.prepend(QString::number(at->parent()->indexOfChild(at)));
    return steps.join(QLatin1Char('/'));
}

// Runs the AT-SPI client beside the program, which answers it from its event loop.
class Probe {
public:
    explicit Probe(const QString& mode)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_output += QString::fromUtf8(m_process.readAllStandardOutput()); });
        m_process.start(session->python(),
                        {QStringLiteral(QV_ATSPI_PROBE), mode, QString::number(QCoreApplication::applicationPid())});
    }
    ~Probe()
    {
        m_process.closeWriteChannel();
        if (!QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, 10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    QStringList lines() const { return m_output.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    bool finished() const { return m_process.state() == QProcess::NotRunning; }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QString m_output;
};

// Every object the client found on the bus, by its path.
QHash<QString, Heard> heardOverTheBus()
{
    QHash<QString, Heard> heard;
    Probe probe(QStringLiteral("tree"));
    if (!QTest::qWaitFor([&] { return probe.finished(); }, 60000))
        qWarning("the AT-SPI client did not finish");
    for (const QString& line : probe.lines()) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 4)
            heard.insert(fields[0], {fields[1], fields[2], fields[3]});
    }
    if (heard.isEmpty())
        qWarning("the AT-SPI client found nothing: %s", qPrintable(probe.errors()));
    return heard;
}

Heard heardThroughQt(QObject* object)
{
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
    if (!interface)
        return {};
    QStringList labels;
    for (const auto& [label, relation] : interface->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    return {atSpiRole(interface->role()), interface->text(QAccessible::Name), labels.join(QLatin1Char('|'))};
}

// "Form1", "Form1/Text1", or "Form1/Combo1 edit" for an editable combo box's edit field.
QObject* objectNamed(Form1& form, const QString& path)
{
    const QString windowName = path.section(QLatin1Char('/'), 0, 0);
    QWidget* window = windowName == QLatin1String("Form1")   ? static_cast<QWidget*>(&form)
                      : windowName == QLatin1String("Form2") ? static_cast<QWidget*>(&form.form2())
                                                             : static_cast<QWidget*>(&form.form3());
    const QString control = path.section(QLatin1Char('/'), 1);
    if (control.isEmpty())
        return window;
    if (control.endsWith(QLatin1String(" edit"))) {
        auto* combo = window->findChild<QComboBox*>(control.section(QLatin1Char(' '), 0, 0));
        return combo ? combo->lineEdit() : nullptr;
    }
    return window->findChild<QWidget*>(control);
}

// What the update handler was given while it was installed.
struct Raised {
    QPointer<QObject> object;
    QAccessible::Event type;
    QString name; // the object's name when the event came, for a name change
};
QList<Raised>& raised()
{
    static QList<Raised> events;
    return events;
}
void record(QAccessibleEvent* event)
{
    QString name;
    if (event->type() == QAccessible::NameChanged) {
        if (QAccessibleInterface* interface = event->accessibleInterface())
            name = interface->text(QAccessible::Name);
    }
    raised().append({event->object(), event->type(), name});
}

// Twelve files for a batch to rename.
bool startOnTwelveFiles(MainWindowFixture& fixture)
{
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("t%1.mp3").arg(i, 2, 10, QLatin1Char('0'));
    return fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3"), names);
}

// Each entry of a batch takes longer than a frame, as on a slow volume, so that the count changes
// several times a second.
void slowEntries(MainWindowFixture& fixture)
{
    fixture.env.program.afterHandOff = [] { QThread::msleep(150); };
}

// Shows a mark in the count until the listening client reports it, so that everything raised
// before has reached it, then empties the count and waits for that too. Returns how many lines the
// client had printed by then, -1 when the marks did not arrive.
qsizetype fence(Form1& form, Probe& listener, const QString& mark)
{
    const QString nameChange = QStringLiteral("object:property-change:accessible-name\t0\tlabel\t");
    bool seen = false;
    for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
        const QString marked = mark + QString::number(attempt);
        form.Label4->setText(marked); // the bridge may not know yet that someone listens
        seen = QTest::qWaitFor(
            [&] {
                const QStringList lines = listener.lines();
                return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                    return line.startsWith(nameChange) && line.endsWith(marked);
                });
            },
            200);
    }
    form.Label4->setText(QString());
    if (!seen || !QTest::qWaitFor([&] { return listener.lines().endsWith(nameChange); }, 10000))
        return -1;
    return listener.lines().size();
}
} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void cleanupTestCase();
    void batchRaisesPacedEventsForCountAndLamps();
    void batchEventsReachTheBus();
    // Last: its windows stay open from its first row to the end.
    void controlsAsAScreenReaderHearsThem_data();
    void controlsAsAScreenReaderHearsThem();

private:
    Form1& shownWindows();

    // The three windows, shown once for every row of the table, and what the bus says of them.
    std::unique_ptr<MainWindowFixture> m_windows;
    QHash<QString, Heard> m_heard;
};

void TestAccessibility::cleanup()
{
    if (!m_windows)
        QVERIFY(MainWindowFixture::nothingLeftOpen());
}

void TestAccessibility::cleanupTestCase()
{
    if (m_windows) {
        m_windows->form().close();
        m_windows.reset();
    }
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

Form1& TestAccessibility::shownWindows()
{
    if (!m_windows) {
        m_windows = std::make_unique<MainWindowFixture>();
        if (!m_windows->startRenaming({"a.mp3"}, QStringLiteral("a.mp3")))
            qWarning("the Rename File dialog did not open");
        Form1& form = m_windows->form();
        form.Check1->setChecked(true);
        if (!QTest::qWaitForWindowExposed(&form.form3()))
            qWarning("the Preview window did not show");
        if (session->running())
            m_heard = heardOverTheBus();
    }
    return m_windows->form();
}

void TestAccessibility::controlsAsAScreenReaderHearsThem_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("labelledBy");
    QTest::newRow("main window") << "Form1"
                                 << "frame"
                                 << "QuorVane Ver 1.7"
                                 << "";
    QTest::newRow("drive list") << "Form1/Drive1"
                                << "combo box"
                                << "Drive"
                                << "";
    QTest::newRow("folder list") << "Form1/Dir1"
                                 << "list"
                                 << "Folders"
                                 << "";
    QTest::newRow("file list") << "Form1/File1"
                               << "list"
                               << "Files"
                               << "";
    QTest::newRow("filter") << "Form1/Combo1"
                            << "combo box"
                            << "File Type (ext)"
                            << "File Type (ext) :";
    QTest::newRow("filter's edit field") << "Form1/Combo1 edit"
                                         << "text"
                                         << "File Type (ext)"
                                         << "";
    QTest::newRow("prefix") << "Form1/Text1"
                            << "text"
                            << "Prefix Name"
                            << "Prefix Name :";
    QTest::newRow("start number") << "Form1/Text2"
                                  << "text"
                                  << "Increment start with"
                                  << "Increment start with :";
    QTest::newRow("character to replace") << "Form1/Text3"
                                          << "text"
                                          << "Character to replace"
                                          << "";
    QTest::newRow("replacement") << "Form1/Text4"
                                 << "text"
                                 << "Replace with"
                                 << "with";
    QTest::newRow("banner") << "Form1/Banner"
                            << "image"
                            << "QuorVane 1.7"
                            << "";
    QTest::newRow("chip") << "Form1/Image2"
                          << "image"
                          << "Chip"
                          << "";
    QTest::newRow("busy lamp") << "Form1/Image1"
                               << "image"
                               << "Busy"
                               << "";
    QTest::newRow("ready lamp") << "Form1/Image3"
                                << "image"
                                << "Ready"
                                << "";
    QTest::newRow("Rename") << "Form1/Command1"
                            << "push button"
                            << "Rename"
                            << "";
    QTest::newRow("Rename File dialog") << "Form2"
                                        << "dialog"
                                        << "Rename File"
                                        << "";
    QTest::newRow("dialog's name box") << "Form2/Text1"
                                       << "text"
                                       << "New name"
                                       << "";
    QTest::newRow("Apply") << "Form2/Command2"
                           << "push button"
                           << "Apply"
                           << "";
    QTest::newRow("Preview window") << "Form3"
                                    << "frame"
                                    << "Preview"
                                    << "";
}

void TestAccessibility::controlsAsAScreenReaderHearsThem()
{
    QFETCH(QString, control);
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QString, labelledBy);
    QObject* object = objectNamed(shownWindows(), control);
    QVERIFY(object);

    const QString path = busPath(QAccessible::queryAccessibleInterface(object));
    QVERIFY2(!session->running() || m_heard.contains(path), qPrintable(QStringLiteral("nothing at ") + path));
    const Heard heard = session->running() ? m_heard.value(path) : heardThroughQt(object);
    QCOMPARE(heard.role, role);
    QCOMPARE(heard.name, name);
    QCOMPARE(heard.labelledBy, labelledBy);
}

void TestAccessibility::batchRaisesPacedEventsForCountAndLamps()
{
    if (!session->running())
        QSKIP(qPrintable(QStringLiteral("no AT-SPI session, so no accessibility events: ") + session->reason()));
    MainWindowFixture fixture;
    QVERIFY(startOnTwelveFiles(fixture));
    Form1& form = fixture.form();
    slowEntries(fixture);
    raised().clear();
    QAccessible::installUpdateHandler(record);
    const bool ran = fixture.runBatch(Method::Upper);
    QAccessible::installUpdateHandler(nullptr);
    fixture.env.program.afterHandOff = nullptr;
    QVERIFY(ran);
    QCOMPARE(fixture.entries().first(), QStringLiteral("T01.MP3"));

    // The count: not once per file, at most about once a second, and the last count always.
    QStringList counts;
    QList<QAccessible::Event> busy, ready;
    for (const Raised& event : raised()) {
        if (event.object == form.Label4 && event.type == QAccessible::NameChanged)
            counts << event.name;
        const bool visibility = event.type == QAccessible::ObjectShow || event.type == QAccessible::ObjectHide;
        if (visibility && event.object == form.Image1)
            busy << event.type;
        if (visibility && event.object == form.Image3)
            ready << event.type;
    }
    QVERIFY2(!counts.isEmpty() && counts.size() <= 6, qPrintable(counts.join(QLatin1String(", "))));
    QCOMPARE(counts.last(), QStringLiteral("Renamed 12"));

    // The red lamp shows for the batch and hides after it; the green one the other way round.
    QCOMPARE(busy, (QList<QAccessible::Event>{QAccessible::ObjectShow, QAccessible::ObjectHide}));
    QCOMPARE(ready, (QList<QAccessible::Event>{QAccessible::ObjectHide, QAccessible::ObjectShow}));
    form.close();
}

void TestAccessibility::batchEventsReachTheBus()
{
    if (!session->running())
        QSKIP(qPrintable(QStringLiteral("no AT-SPI session: ") + session->reason()));
    MainWindowFixture fixture;
    QVERIFY(startOnTwelveFiles(fixture));
    Form1& form = fixture.form();
    Probe listener(QStringLiteral("listen"));
    QVERIFY(QTest::qWaitFor([&] { return listener.lines().contains(QStringLiteral("ready")); }, 20000));
    const qsizetype from = fence(form, listener, QStringLiteral("before"));
    QVERIFY2(from >= 0, qPrintable(listener.lines().join(QLatin1Char('\n')) + listener.errors()));

    slowEntries(fixture);
    const bool ran = fixture.runBatch(Method::Upper);
    fixture.env.program.afterHandOff = nullptr;
    QVERIFY(ran);
    const qsizetype to = fence(form, listener, QStringLiteral("after"));
    QVERIFY(to >= 0);

    const QStringList batch = listener.lines().mid(from, to - from);
    const QString all = batch.join(QLatin1Char('\n'));
    for (const char* expected :
         {"object:state-changed:showing\t1\timage\tBusy", "object:state-changed:showing\t0\timage\tBusy",
          "object:state-changed:showing\t0\timage\tReady", "object:state-changed:showing\t1\timage\tReady"})
        QVERIFY2(batch.contains(QLatin1String(expected)), qPrintable(all));
    const qsizetype counts = std::count_if(batch.begin(), batch.end(), [](const QString& line) {
        return line.startsWith(QLatin1String("object:property-change:accessible-name\t0\tlabel\t"));
    });
    QVERIFY2(counts >= 1 && counts <= 6, qPrintable(all));
    form.close();
}

int main(int argc, char* argv[])
{
    AtSpiSession atSpi; // before the application, which reads the session's environment
    session = &atSpi;
    QApplication application(argc, argv);
    if (!atSpi.running())
        qInfo("no AT-SPI session (%s): roles and names are read through Qt", qPrintable(atSpi.reason()));
    TestAccessibility test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessibility.moc"

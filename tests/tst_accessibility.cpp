// SPDX-License-Identifier: GPL-3.0-or-later

// The windows as a screen reader meets them: each control's role, name and relations, the text of
// every box cut by word, sentence and line, the drive list's value, and what a batch tells while it
// runs and when it is over. Over a real AT-SPI bus of the test's own (Xvfb, a session bus and the
// accessibility bus, each in a runtime folder of this run) where those can start, and with Orca
// itself where it is installed; without the bus the roles and names are read through Qt's own
// interfaces and the event tests skip.
#include "AtSpiSession.h"
#include "DirListBox.h"
#include "DriveListBox.h"
#include "Form2.h"
#include "Form3.h"
#include "HangGuard.h"
#include "MainWindowFixture.h"
#include "OrcaSession.h"

#include <QAbstractItemView>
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

using namespace std::chrono_literals;

namespace {
AtSpiSession* session = nullptr;

// Qt's roles as AT-SPI names them, for reading the roles without the bus.
QString atSpiRole(QAccessible::Role role)
{
    static const std::pair<QAccessible::Role, const char*> names[] = {
        {QAccessible::Window, "frame"},
        {QAccessible::Border, "frame"},
        {QAccessible::Dialog, "dialog"},
        {QAccessible::Client, "filler"},
        {QAccessible::Pane, "panel"},
        {QAccessible::ComboBox, "combo box"},
        {QAccessible::List, "list"},
        {QAccessible::EditableText, "text"},
        {QAccessible::StaticText, "label"},
        {QAccessible::Graphic, "image"},
        {QAccessible::Notification, "notification"},
        {QAccessible::PushButton, "push button"},
        {QAccessible::RadioButton, "radio button"},
        {QAccessible::CheckBox, "check box"},
    };
    for (const auto& [known, name] : names) {
        if (known == role)
            return QLatin1String(name);
    }
    return QStringLiteral("role %1").arg(int(role));
}

// Qt's relations as AT-SPI names them: Qt tells what the other object is to this one.
QString atSpiRelation(QAccessible::Relation relation)
{
    switch (relation) {
    case QAccessible::Label:
        return QStringLiteral("labelled-by");
    case QAccessible::Labelled:
        return QStringLiteral("label-for");
    case QAccessible::Controller:
        return QStringLiteral("controlled-by");
    case QAccessible::Controlled:
        return QStringLiteral("controller-for");
    default:
        return QStringLiteral("relation %1").arg(int(relation));
    }
}

struct Heard {
    QString role;
    QString name;
    QString relations; // "labelled-by:Prefix Name :", sorted, ";" between them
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

QString busPath(QObject* object)
{
    return busPath(QAccessible::queryAccessibleInterface(object));
}

// Runs the AT-SPI client beside the program, which answers it from its event loop.
class Probe {
public:
    explicit Probe(const QStringList& arguments)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_output += QString::fromUtf8(m_process.readAllStandardOutput()); });
        m_process.start(session->python(), QStringList{QStringLiteral(QV_ATSPI_PROBE), arguments.first(),
                                                       QString::number(QCoreApplication::applicationPid())} +
                                               arguments.mid(1));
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
    // Waits for the client to end, the program answering it meanwhile; its lines, and a warning
    // with what it wrote to its error output when it found nothing.
    QStringList linesWhenDone()
    {
        if (!QTest::qWaitFor([this] { return finished(); }, 60000))
            qWarning("the AT-SPI client did not finish");
        if (lines().isEmpty())
            qWarning("the AT-SPI client found nothing: %s", qPrintable(errors()));
        return lines();
    }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QString m_output;
};

// Every object the client found on the bus, by its path.
QHash<QString, Heard> heardOverTheBus()
{
    QHash<QString, Heard> heard;
    Probe probe({QStringLiteral("tree")});
    for (const QString& line : probe.linesWhenDone()) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 4)
            heard.insert(fields[0], {fields[1], fields[2], fields[3]});
    }
    return heard;
}

Heard heardThroughQt(QObject* object)
{
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
    if (!interface)
        return {};
    QHash<QString, QStringList> targets;
    for (const auto& [other, relation] : interface->relations())
        targets[atSpiRelation(relation)] << other->text(QAccessible::Name);
    QStringList relations;
    for (auto it = targets.cbegin(); it != targets.cend(); ++it)
        relations << it.key() + QLatin1Char(':') + it.value().join(QLatin1Char(','));
    relations.sort();
    return {atSpiRole(interface->role()), interface->text(QAccessible::Name), relations.join(QLatin1Char(';'))};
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

// A text a box holds while a screen reader cuts it: two sentences, a blank and a mark inside, and a
// blank at its end.
const QString sampleText = QStringLiteral("Hi you. Go ");

// "start-end" for each offset from 0 to the sample's end, as a screen reader is told them.
QString spans(const QList<std::pair<int, int>>& segments)
{
    QStringList written;
    for (const auto& [start, end] : segments)
        written << QStringLiteral("%1-%2").arg(start).arg(end);
    return written.join(QLatin1Char(' '));
}

// The drive list as a screen reader reads it: its value, and the names of its list's selected items.
struct DriveListHeard {
    QString value;
    QString selected; // "|" between names
};

DriveListHeard driveListHeard(Form1& form)
{
    if (session->running()) {
        DriveListHeard heard{QStringLiteral("(not found)"), QStringLiteral("(not found)")};
        Probe probe({QStringLiteral("combo"), busPath(form.Drive1)});
        for (const QString& line : probe.linesWhenDone()) {
            const QString field = line.section(QLatin1Char('\t'), 0, 0);
            (field == QLatin1String("value") ? heard.value : heard.selected) = line.section(QLatin1Char('\t'), 1);
        }
        return heard;
    }
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(form.Drive1);
    QAccessibleTextInterface* text = combo->textInterface();
    QStringList selected;
    QAccessibleInterface* items = combo->child(0);
    for (int i = 0; i < items->childCount(); ++i) {
        if (items->child(i)->state().selected)
            selected << items->child(i)->text(QAccessible::Name);
    }
    return {text ? text->text(0, text->characterCount()) : QStringLiteral("(no text)"),
            selected.join(QLatin1Char('|'))};
}

// What the update handler was given while it was installed.
struct Raised {
    QPointer<QObject> object;
    QAccessible::Event type;
    QString name; // the object's name when the event came
};
QList<Raised>& raised()
{
    static QList<Raised> events;
    return events;
}
void record(QAccessibleEvent* event)
{
    QString name;
    if (QAccessibleInterface* interface = event->accessibleInterface())
        name = interface->text(QAccessible::Name);
    raised().append({event->object(), event->type(), name});
}

// Files for a batch to rename: "t01.mp3" and on.
bool startOnFiles(MainWindowFixture& fixture, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("t%1.mp3").arg(i, 2, 10, QLatin1Char('0'));
    return fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3"), names);
}

// Each entry of a batch takes longer than a frame, as on a slow volume, so that the count changes
// several times a second.
void slowEntries(MainWindowFixture& fixture)
{
    fixture.env.program.afterHandOff = [] { QThread::msleep(150); };
}

const QString countNameChange = QStringLiteral("object:property-change:accessible-name\t0\tnotification\t");

// Shows a mark in the count until the listening client reports it, so that everything raised
// before has reached it, then empties the count and waits for that too. Returns how many lines the
// client had printed by then, -1 when the marks did not arrive.
qsizetype fence(Form1& form, Probe& listener, const QString& mark)
{
    bool seen = false;
    for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
        const QString marked = mark + QString::number(attempt);
        form.Label4->setText(marked); // the bridge may not know yet that someone listens
        seen = QTest::qWaitFor(
            [&] {
                const QStringList lines = listener.lines();
                return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                    return line.startsWith(countNameChange) && line.endsWith(marked);
                });
            },
            200);
    }
    form.Label4->setText(QString());
    if (!seen || !QTest::qWaitFor([&] { return listener.lines().endsWith(countNameChange); }, 10000))
        return -1;
    return listener.lines().size();
}
} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void cleanupTestCase();
    void boxAnswersEveryBoundaryAtEveryOffset_data();
    void boxAnswersEveryBoundaryAtEveryOffset();
    void driveListValueIsTheCurrentDrive();
    void batchRaisesPacedEventsForCountAndLamps();
    void batchEventsReachTheBus();
    void batchOutcomeSpokenByOrca();
    // Last: their windows stay open from the first row to the end.
    void controlsAsAScreenReaderHearsThem_data();
    void controlsAsAScreenReaderHearsThem();
    void boxesAnswerScreenReaderOverTheBus_data();
    void boxesAnswerScreenReaderOverTheBus();

private:
    Form1& shownWindows();

    // The three windows, shown once for every row of the tables, and what the bus says of them.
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

// Through Qt's interface, as the bridge asks it: every boundary Qt knows, before, at and after
// every offset of the sample (end included), in a text box.
void TestAccessibility::boxAnswersEveryBoundaryAtEveryOffset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("boundary");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("after");
    using Q = QAccessible;
    const QString empty = QStringLiteral("0-0");
    const QString whole = QStringLiteral("0-11 0-11 0-11 0-11 0-11 0-11 0-11 0-11 0-11 0-11 0-11 0-11");
    const QString none = QStringLiteral("0-0 0-0 0-0 0-0 0-0 0-0 0-0 0-0 0-0 0-0 0-0 0-0");
    const QString past = QStringLiteral("11-11 11-11 11-11 11-11 11-11 11-11 11-11 11-11 11-11 11-11 11-11 11-11");
    QTest::newRow("characters") << sampleText << int(Q::CharBoundary)
                                << "0-0 0-1 1-2 2-3 3-4 4-5 5-6 6-7 7-8 8-9 9-10 10-11"
                                << "0-1 1-2 2-3 3-4 4-5 5-6 6-7 7-8 8-9 9-10 10-11 11-11"
                                << "1-2 2-3 3-4 4-5 5-6 6-7 7-8 8-9 9-10 10-11 11-11 11-11";
    QTest::newRow("words") << sampleText << int(Q::WordBoundary) << "0-0 0-0 0-0 0-3 0-3 0-3 0-3 0-3 3-8 3-8 3-8 3-8"
                           << "0-3 0-3 0-3 3-8 3-8 3-8 3-8 3-8 8-11 8-11 8-11 8-11"
                           << "3-8 3-8 3-8 8-11 8-11 8-11 8-11 8-11 11-11 11-11 11-11 11-11";
    QTest::newRow("sentences") << sampleText << int(Q::SentenceBoundary)
                               << "0-0 0-0 0-0 0-0 0-0 0-0 0-0 0-0 0-8 0-8 0-8 0-8"
                               << "0-8 0-8 0-8 0-8 0-8 0-8 0-8 0-8 8-11 8-11 8-11 8-11"
                               << "8-11 8-11 8-11 8-11 8-11 8-11 8-11 8-11 11-11 11-11 11-11 11-11";
    QTest::newRow("paragraphs") << sampleText << int(Q::ParagraphBoundary) << none << whole << past;
    QTest::newRow("lines") << sampleText << int(Q::LineBoundary) << none << whole << past;
    QTest::newRow("no boundary") << sampleText << int(Q::NoBoundary) << none << whole << past;
    // A filter as the filter box holds it: marks before the one word.
    QTest::newRow("words of a filter") << QStringLiteral(" *.mp3") << int(Q::WordBoundary)
                                       << "0-0 0-0 0-0 0-3 0-3 0-3 0-3"
                                       << "0-3 0-3 0-3 3-6 3-6 3-6 3-6"
                                       << "3-6 3-6 3-6 6-6 6-6 6-6 6-6";
    QTest::newRow("empty, characters") << QString() << int(Q::CharBoundary) << empty << empty << empty;
    QTest::newRow("empty, words") << QString() << int(Q::WordBoundary) << empty << empty << empty;
    QTest::newRow("empty, lines") << QString() << int(Q::LineBoundary) << empty << empty << empty;
}

void TestAccessibility::boxAnswersEveryBoundaryAtEveryOffset()
{
    QFETCH(QString, text);
    QFETCH(int, boundary);
    QFETCH(QString, before);
    QFETCH(QString, at);
    QFETCH(QString, after);
    MainWindowFixture fixture;
    Form1& form = fixture.start();
    form.Text1->setText(text);
    QAccessibleTextInterface* box = QAccessible::queryAccessibleInterface(form.Text1)->textInterface();
    QVERIFY(box);

    using Ask = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
    const std::pair<Ask, QString> sides[] = {{&QAccessibleTextInterface::textBeforeOffset, before},
                                             {&QAccessibleTextInterface::textAtOffset, at},
                                             {&QAccessibleTextInterface::textAfterOffset, after}};
    const HangGuard guard("the text box's answers", 60s, [] { session->stop(); });
    for (const auto& [ask, expected] : sides) {
        QList<std::pair<int, int>> segments;
        for (int offset = 0; offset <= text.size(); ++offset) {
            int start = -1;
            int end = -1;
            const QString got = (box->*ask)(offset, QAccessible::TextBoundaryType(boundary), &start, &end);
            QCOMPARE(got, text.mid(start, end - start));
            segments.append({start, end});
        }
        QCOMPARE(spans(segments), expected);
    }
    form.close();
}

void TestAccessibility::driveListValueIsTheCurrentDrive()
{
    MainWindowFixture fixture;
    QTemporaryDir stick;
    DriveTable& table = fixture.env.drive.drives();
    const HostVolume cd{fixture.env.drive.hostRoot() + QStringLiteral("/.not-mounted"), QStringLiteral("CD"), false};
    table.follow({cd, HostVolume{stick.path(), QStringLiteral("STICK"), true}});
    Form1& form = fixture.start();

    // At start: the drive of the process's current folder.
    DriveListHeard heard = driveListHeard(form);
    QCOMPARE(heard.value, QStringLiteral("c:"));
    QCOMPARE(heard.selected, QStringLiteral("c:"));

    form.Drive1->setCurrentIndex(form.Drive1->findText(QStringLiteral("e: [STICK]"))); // as the user picks it
    QCOMPARE(form.Dir1->path(), QStringLiteral("E:\\"));
    heard = driveListHeard(form);
    QCOMPARE(heard.value, QStringLiteral("e: [STICK]"));
    QCOMPARE(heard.selected, QStringLiteral("e: [STICK]"));

    // The stick goes: the program says so and goes back to drive C.
    fixture.env.messages.expect(MessageBox::Ok);
    table.follow({cd});
    QCOMPARE(fixture.env.messages.shown().size(), 1);
    QCOMPARE(form.Drive1->drive(), QStringLiteral("c:"));
    heard = driveListHeard(form);
    QCOMPARE(heard.value, QStringLiteral("c:"));
    QCOMPARE(heard.selected, QStringLiteral("c:"));
    form.close();
}

void TestAccessibility::batchRaisesPacedEventsForCountAndLamps()
{
    if (!session->running())
        QSKIP(qPrintable(QStringLiteral("no AT-SPI session, so no accessibility events: ") + session->reason()));
    MainWindowFixture fixture;
    QVERIFY(startOnFiles(fixture, 12));
    Form1& form = fixture.form();
    slowEntries(fixture);
    raised().clear();
    QAccessible::installUpdateHandler(record);
    const bool ran = fixture.runBatch(Method::Upper);
    QAccessible::installUpdateHandler(nullptr);
    fixture.env.program.afterHandOff = nullptr;
    QVERIFY(ran);
    QCOMPARE(fixture.entries().first(), QStringLiteral("T01.MP3"));

    // The count: not once per file, at most about once a second, and the last count always; then
    // shown once as a notification of the outcome, after its last change.
    QStringList counts;
    QList<QAccessible::Event> busy, ready;
    QStringList outcome;
    for (const Raised& event : raised()) {
        if (event.object == form.Label4 && event.type == QAccessible::NameChanged)
            counts << event.name;
        if (event.object == form.Label4 && event.type == QAccessible::ObjectShow)
            outcome << QStringLiteral("%1 after %2 changes").arg(event.name).arg(counts.size());
        const bool visibility = event.type == QAccessible::ObjectShow || event.type == QAccessible::ObjectHide;
        if (visibility && event.object == form.Image1)
            busy << event.type;
        if (visibility && event.object == form.Image3)
            ready << event.type;
    }
    QVERIFY2(!counts.isEmpty() && counts.size() <= 6, qPrintable(counts.join(QLatin1String(", "))));
    QCOMPARE(counts.last(), QStringLiteral("Renamed 12"));
    QCOMPARE(outcome, QStringList{QStringLiteral("Renamed 12 after %1 changes").arg(counts.size())});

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
    QVERIFY(startOnFiles(fixture, 12));
    Form1& form = fixture.form();
    Probe listener({QStringLiteral("listen")});
    QVERIFY(QTest::qWaitFor([&] { return listener.lines().contains(QStringLiteral("ready")); }, 20000));
    const qsizetype from = fence(form, listener, QStringLiteral("before"));
    QVERIFY2(from >= 0, qPrintable(listener.lines().join(QLatin1Char('\n')) + listener.errors()));

    slowEntries(fixture);
    const bool ran = fixture.runBatch(Method::Upper);
    fixture.env.program.afterHandOff = nullptr;
    QVERIFY(ran);
    // The outcome as Orca announces a notification: it shows, named by the last count. (Asked
    // for its name while the count still shows it.)
    const QString outcome = QStringLiteral("object:state-changed:showing\t1\tnotification\tRenamed 12");
    QVERIFY2(QTest::qWaitFor([&] { return listener.lines().contains(outcome); }, 10000),
             qPrintable(listener.lines().mid(from).join(QLatin1Char('\n'))));
    const qsizetype to = fence(form, listener, QStringLiteral("after"));
    QVERIFY(to >= 0);

    const QStringList batch = listener.lines().mid(from, to - from);
    const QString all = batch.join(QLatin1Char('\n'));
    for (const char* expected :
         {"object:state-changed:showing\t1\timage\tBusy", "object:state-changed:showing\t0\timage\tBusy",
          "object:state-changed:showing\t0\timage\tReady", "object:state-changed:showing\t1\timage\tReady"})
        QVERIFY2(batch.contains(QLatin1String(expected)), qPrintable(all));
    const qsizetype counts =
        std::count_if(batch.begin(), batch.end(), [](const QString& line) { return line.startsWith(countNameChange); });
    QVERIFY2(counts >= 1 && counts <= 6, qPrintable(all));
    QVERIFY2(batch.count(outcome) == 1, qPrintable(all));
    form.close();
}

void TestAccessibility::batchOutcomeSpokenByOrca()
{
    if (!session->running())
        QSKIP(qPrintable(QStringLiteral("no AT-SPI session: ") + session->reason()));
    if (OrcaSession::executable().isEmpty())
        QSKIP("Orca is not installed (Debian package orca): the outcome's event is checked on the bus alone");
    MainWindowFixture fixture;
    QVERIFY(startOnFiles(fixture, 6));
    Form1& form = fixture.form();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    OrcaSession orca;
    QVERIFY2(orca.start(), qPrintable(orca.why()));
    // Orca follows the program: it presents the active window once it has started.
    QVERIFY2(orca.waitForSpoken(QStringLiteral("QuorVane Ver 1.7"), 30000),
             qPrintable(orca.spoken().join(QLatin1Char('\n'))));
    QVERIFY(fixture.runBatch(Method::Upper));
    QVERIFY2(orca.waitForSpoken(QStringLiteral("Renamed 6"), 20000), qPrintable(orca.spoken().join(QLatin1Char('\n'))));
    form.close();
}

void TestAccessibility::controlsAsAScreenReaderHearsThem_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("relations");
    struct Row {
        const char* tag;
        const char* control;
        const char* role;
        const char* name;
        const char* relations;
    };
    // No control claims to control the window: Qt infers that from a click's receiver.
    const Row rows[] = {
        {"main window", "Form1", "frame", "QuorVane Ver 1.7", ""},
        {"side panel", "Form1/Picture1", "panel", "", ""},
        {"drive list", "Form1/Drive1", "combo box", "Drive", ""},
        {"folder list", "Form1/Dir1", "list", "Folders", ""},
        {"file list", "Form1/File1", "list", "Files", ""},
        {"filter", "Form1/Combo1", "combo box", "File Type (ext)", "labelled-by:File Type (ext) :"},
        {"filter's label", "Form1/Label3", "label", "File Type (ext) :", "label-for:File Type (ext)"},
        {"filter's edit field", "Form1/Combo1 edit", "text", "File Type (ext)", ""},
        {"prefix", "Form1/Text1", "text", "Prefix Name", "labelled-by:Prefix Name :"},
        {"start number", "Form1/Text2", "text", "Increment start with", "labelled-by:Increment start with :"},
        {"character to replace", "Form1/Text3", "text", "Character to replace", ""},
        // Spoken by its own name: a label it were labelled by would stand for it.
        {"replacement", "Form1/Text4", "text", "Replace with", ""},
        {"with", "Form1/Label5", "label", "with", ""},
        {"Proper Case", "Form1/Option5", "radio button", "Proper Case Naming", ""},
        {"Replace", "Form1/Option6", "radio button", "Replace", ""},
        {"Preview Images", "Form1/Check1", "check box", "Preview Images", ""},
        {"Rename", "Form1/Command1", "push button", "Rename", ""},
        {"Exit", "Form1/Command3", "push button", "Exit", ""},
        {"banner", "Form1/Banner", "image", "QuorVane 1.7", ""},
        {"chip", "Form1/Image2", "image", "Chip", ""},
        {"renamed count", "Form1/Label4", "notification", "", ""},
        {"busy lamp", "Form1/Image1", "image", "Busy", ""},
        {"ready lamp", "Form1/Image3", "image", "Ready", ""},
        {"Rename File dialog", "Form2", "dialog", "Rename File", ""},
        {"dialog's name box", "Form2/Text1", "text", "New name", ""},
        {"Apply", "Form2/Command2", "push button", "Apply", ""},
        {"Cancel", "Form2/Command1", "push button", "Cancel", ""},
        {"Preview window", "Form3", "frame", "Preview", ""},
    };
    for (const Row& row : rows)
        QTest::newRow(row.tag) << row.control << row.role << row.name << row.relations;
}

void TestAccessibility::controlsAsAScreenReaderHearsThem()
{
    QFETCH(QString, control);
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QString, relations);
    QObject* object = objectNamed(shownWindows(), control);
    QVERIFY(object);

    const QString path = busPath(object);
    QVERIFY2(!session->running() || m_heard.contains(path), qPrintable(QStringLiteral("nothing at ") + path));
    const Heard heard = session->running() ? m_heard.value(path) : heardThroughQt(object);
    QCOMPARE(heard.role, role);
    QCOMPARE(heard.name, name);
    QCOMPARE(heard.relations, relations);
}

// As Orca asks a box for the word at the caret (Ctrl+Left), the sentence and the line: at every
// offset, the end included, promptly, and the program answers on afterwards.
void TestAccessibility::boxesAnswerScreenReaderOverTheBus_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");
    QTest::newRow("prefix") << "Form1/Text1"
                            << "Prefix Name";
    QTest::newRow("start number") << "Form1/Text2"
                                  << "Increment start with";
    QTest::newRow("character to replace") << "Form1/Text3"
                                          << "Character to replace";
    QTest::newRow("replacement") << "Form1/Text4"
                                 << "Replace with";
    QTest::newRow("filter's edit field") << "Form1/Combo1 edit"
                                         << "File Type (ext)";
    QTest::newRow("dialog's name box") << "Form2/Text1"
                                       << "New name";
}

void TestAccessibility::boxesAnswerScreenReaderOverTheBus()
{
    QFETCH(QString, box);
    QFETCH(QString, name);
    if (!session->running())
        QSKIP(qPrintable(QStringLiteral("no AT-SPI session: ") + session->reason()));
    auto* edit = qobject_cast<QLineEdit*>(objectNamed(shownWindows(), box));
    QVERIFY(edit);
    edit->setText(sampleText);

    QHash<QString, QList<std::pair<int, int>>> segments;
    QString attributeRun;
    QString alive;
    {
        const HangGuard guard("the answers to the screen reader's questions", 60s, [] { session->stop(); });
        Probe probe({QStringLiteral("text"), busPath(edit)});
        for (const QString& line : probe.linesWhenDone()) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.first() == QLatin1String("alive")) {
                alive = fields.value(1);
                continue;
            }
            if (fields.first() == QLatin1String("attributes")) {
                attributeRun = fields.mid(1).join(QLatin1Char('-'));
                continue;
            }
            QVERIFY2(fields.size() == 5, qPrintable(line));
            const int start = fields[2].toInt();
            const int end = fields[3].toInt();
            QCOMPARE(fields[4], sampleText.mid(start, end - start));
            segments[fields[0]].append({start, end});
        }
    }
    QCOMPARE(spans(segments.value(QStringLiteral("CHAR"))),
             QStringLiteral("0-1 1-2 2-3 3-4 4-5 5-6 6-7 7-8 8-9 9-10 10-11 11-11"));
    QCOMPARE(spans(segments.value(QStringLiteral("WORD_START"))),
             QStringLiteral("0-3 0-3 0-3 3-8 3-8 3-8 3-8 3-8 8-11 8-11 8-11 8-11"));
    QCOMPARE(spans(segments.value(QStringLiteral("SENTENCE_START"))),
             QStringLiteral("0-8 0-8 0-8 0-8 0-8 0-8 0-8 0-8 8-11 8-11 8-11 8-11"));
    QCOMPARE(spans(segments.value(QStringLiteral("LINE_START"))),
             QStringLiteral("0-11 0-11 0-11 0-11 0-11 0-11 0-11 0-11 0-11 0-11 0-11 0-11"));
    // One run of attributes over the whole text: a screen reader reads a line run by run.
    QCOMPARE(attributeRun, QStringLiteral("0-11"));
    QCOMPARE(alive, name);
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

// SPDX-License-Identifier: GPL-3.0-or-later

// Where the controls of the three windows stand, what holds them, the Tab order and the fonts,
// written out here in pixels at 96 dpi (15 twips to the pixel, each value rounded to the nearest
// pixel) rather than read from the windows' layout tables: a control moved or resized there by a
// pixel fails here.
#include "Form2.h"
#include "Form3.h"
#include "MainWindowFixture.h"
#include "MethodRows.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QtTest>

#include <algorithm>

namespace {
// How a control may stand elsewhere than its row's rectangle.
enum class Fit {
    Exact,     // the rectangle as written
    Text,      // a label that sizes itself to its text: left and top edges as written
    Indicator, // a check box or option button lower than its style's indicator: grown about its middle
};

// The windows come from the main window, the small ones created hidden as on first reference.
QWidget* windowNamed(Form1& form, const QString& name)
{
    if (name == QLatin1String("Form2"))
        return &form.form2();
    if (name == QLatin1String("Form3"))
        return &form.form3();
    return &form;
}

// The font families each font of the windows asks for, in order: the face the layout names, then
// the narrow stand-ins it is laid out for where that face is missing.
const QStringList sansSerif{"MS Sans Serif",         "Microsoft Sans Serif", "Liberation Sans Narrow",
                            "DejaVu Sans Condensed", "Liberation Sans",      "Sans Serif"};
const QStringList tahoma{"Tahoma", "Liberation Sans Narrow", "DejaVu Sans Condensed", "Liberation Sans", "Sans Serif"};
const QStringList courierNew{"Courier New", "Liberation Mono", "DejaVu Sans Mono", "Monospace"};

// Where a control stands, as the layout gives it.
struct Place {
    const char* window;
    const char* name;
    const char* parent;
    QRect rect; // in the parent's coordinates
    Fit fit = Fit::Exact;
    const char* text = ""; // the text a label sizes itself to
};

// Every control of the three windows; twips in the comments: left, top, width x height.
QList<Place> places()
{
    QList<Place> rows{
        // The main window.
        {"Form1", "Frame1", "Form1", QRect(69, 8, 333, 257)},   // 1035, 120, 4995 x 3855
        {"Form1", "Drive1", "Frame1", QRect(11, 18, 133, 21)},  // 165, 270, 1995 x 315
        {"Form1", "Dir1", "Frame1", QRect(11, 43, 133, 201)},   // 165, 645, 1995 x 3015
        {"Form1", "File1", "Frame1", QRect(150, 17, 173, 201)}, // 2250, 255, 2595 x 3015
        {"Form1", "Combo1", "Frame1", QRect(237, 223, 86, 24)}, // 3555, 3345, 1290 x 360
        {"Form1", "Label3", "Frame1", QRect(154, 229, 77, 13), Fit::Text, "File Type (ext) :"}, // 2310, 3435

        {"Form1", "Frame4", "Form1", QRect(69, 271, 333, 54)},                            // 1035, 4065, 4995 x 810
        {"Form1", "Label1", "Frame4", QRect(11, 23, 65, 13), Fit::Text, "Prefix Name :"}, // 165, 345
        {"Form1", "Text1", "Frame4", QRect(78, 18, 87, 24)},                              // 1170, 270, 1305 x 360
        {"Form1", "Label2", "Frame4", QRect(173, 23, 105, 13), Fit::Text, "Increment start with :"}, // 2595, 345
        {"Form1", "Text2", "Frame4", QRect(281, 18, 39, 24)}, // 4215, 270, 585 x 360

        {"Form1", "Frame2", "Form1", QRect(69, 328, 333, 81)},                    // 1035, 4920, 4995 x 1215
        {"Form1", "Text3", "Frame2", QRect(232, 55, 25, 19)},                     // 3480, 825, 375 x 285
        {"Form1", "Label5", "Frame2", QRect(263, 58, 20, 13), Fit::Text, "with"}, // 3945, 870
        {"Form1", "Text4", "Frame2", QRect(290, 56, 25, 19)},                     // 4350, 840, 375 x 285

        {"Form1", "Frame3", "Form1", QRect(69, 413, 333, 55)},                 // 1035, 6195, 4995 x 825
        {"Form1", "Check1", "Frame3", QRect(14, 15, 98, 13), Fit::Indicator},  // 210, 225, 1470 x 195
        {"Form1", "Check2", "Frame3", QRect(14, 32, 114, 13), Fit::Indicator}, // 210, 480, 1710 x 195
        {"Form1", "Command1", "Frame3", QRect(156, 18, 80, 27)},               // 2340, 270, 1200 x 405
        {"Form1", "Command3", "Frame3", QRect(242, 18, 80, 27)},               // 3630, 270, 1200 x 405

        // The side panel's controls stand inside its 2-pixel sunken border: 2 pixels right of and
        // below their places.
        {"Form1", "Picture1", "Form1", QRect(6, 13, 55, 455)},  // 90, 195, 825 x 6825
        {"Form1", "Banner", "Picture1", QRect(2, 2, 57, 524)},  // from the top-left corner, at natural size
        {"Form1", "Image2", "Picture1", QRect(11, 12, 32, 32)}, // 135, 150, 480 x 480
        {"Form1", "Label4", "Picture1", QRect(25, 396, 5, 13), Fit::Text, ""}, // 345, 5910; empty at start
        {"Form1", "Image3", "Picture1", QRect(12, 418, 32, 32)},               // 150, 6240, 480 x 480
        {"Form1", "Image1", "Picture1", QRect(12, 418, 32, 32)},               // 150, 6240, 480 x 480

        // The Rename File dialog.
        {"Form2", "Frame1", "Form2", QRect(5, -1, 211, 78)},     // 75, -15, 3165 x 1170
        {"Form2", "Text1", "Frame1", QRect(8, 15, 195, 26)},     // 120, 225, 2925 x 390
        {"Form2", "Command2", "Frame1", QRect(8, 49, 66, 21)},   // 120, 735, 990 x 315
        {"Form2", "Command1", "Frame1", QRect(136, 49, 66, 21)}, // 2040, 735, 990 x 315

        // The Preview window.
        {"Form3", "Image1", "Form3", QRect(6, 6, 212, 155)}, // 90, 90, 3180 x 2325
    };
    // The option buttons, each where its method's row puts it.
    for (const MethodRow& method : methodRows)
        rows.append({"Form1", method.option, "Frame2", method.place, Fit::Indicator});
    return rows;
}

// The controls the layout puts partly outside their container, and why; every other one lies
// inside it, so that a control moved past a frame's edge, cut off there, fails.
const QStringList overTheEdge{
    "Form1 Banner", // the side panel shows the banner from its corner, cut off at the panel's edges
    "Form2 Frame1", // the dialog's frame begins above its window, its top line out of sight
};

// The named widgets of a window that have no place in its layout, and why.
const QStringList unplaced{
    "MyMenu", // the file list's pop-up menu, shown at the pointer
};

struct TabStop {
    int tabIndex;
    QString name;
    bool takesFocus; // labels, frames and the side panel hold an index but never take the focus
};
} // namespace

Q_DECLARE_METATYPE(Fit)
Q_DECLARE_METATYPE(QList<TabStop>)

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void windowsHaveTheirClientSize_data();
    void windowsHaveTheirClientSize();
    void controlsStandInTheirPlaces_data();
    void controlsStandInTheirPlaces();
    void tabOrderFollowsTheTabIndexes_data();
    void tabOrderFollowsTheTabIndexes();
    void controlsLieInsideTheirContainers_data();
    void controlsLieInsideTheirContainers();
    void everyNamedControlHasItsPlace_data();
    void everyNamedControlHasItsPlace();
    void controlsHaveTheirFonts_data();
    void controlsHaveTheirFonts();
    void cleanup();
};

void TestLayout::windowsHaveTheirClientSize_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("size");
    QTest::newRow("Form1") << "Form1" << QSize(410, 478); // 6150 x 7170 twips
    QTest::newRow("Form2") << "Form2" << QSize(221, 82);  // 3315 x 1230
    QTest::newRow("Form3") << "Form3" << QSize(225, 170); // 3375 x 2550
}

void TestLayout::windowsHaveTheirClientSize()
{
    QFETCH(QString, window);
    QFETCH(QSize, size);
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    QWidget* shown = windowNamed(form, window);
    QCOMPARE(shown->objectName(), window);
    QCOMPARE(shown->size(), size);
    // Fixed: the user cannot resize it.
    QCOMPARE(shown->minimumSize(), size);
    QCOMPARE(shown->maximumSize(), size);
}

void TestLayout::controlsStandInTheirPlaces_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect"); // in the parent's coordinates
    QTest::addColumn<Fit>("fit");
    QTest::addColumn<QString>("text"); // the text a label sizes itself to
    for (const Place& row : places())
        QTest::addRow("%s %s", row.window, row.name)
            << row.window << row.name << row.parent << row.rect << row.fit << row.text;
}

void TestLayout::controlsStandInTheirPlaces()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    QFETCH(Fit, fit);
    QFETCH(QString, text);
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform()); // as created, before the start-up changes any state
    QWidget* shown = windowNamed(form, window);
    auto* control = shown->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QVERIFY(control->isVisibleTo(shown));
    // Created enabled, but for the start number and the replace boxes.
    const bool disabled = window == QLatin1String("Form1") && QStringList{"Text2", "Text3", "Text4"}.contains(name);
    QCOMPARE(control->isEnabled(), !disabled);

    switch (fit) {
    case Fit::Exact:
        QCOMPARE(control->geometry(), rect);
        break;
    case Fit::Text:
        QCOMPARE(control->pos(), rect.topLeft());
        QCOMPARE(control->size(), QFontMetrics(control->font()).size(Qt::TextSingleLine, text));
        break;
    case Fit::Indicator: {
        // A box or circle cut off at the bottom would read as another state: the control grows
        // to the indicator's height, by the same at both ends, an odd pixel at the bottom.
        const QStyle::PixelMetric metric =
            qobject_cast<QCheckBox*>(control) ? QStyle::PM_IndicatorHeight : QStyle::PM_ExclusiveIndicatorHeight;
        const int height = std::max(rect.height(), control->style()->pixelMetric(metric, nullptr, control));
        QCOMPARE(control->geometry(), QRect(rect.x(), rect.y() - (height - rect.height()) / 2, rect.width(), height));
        break;
    }
    }
}

void TestLayout::tabOrderFollowsTheTabIndexes_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QList<TabStop>>("stops"); // by tab index
    QList<TabStop> form1{
        {0, "Text1", true},    {1, "Frame3", false},    {2, "Command1", true}, {3, "Command3", true},
        {4, "Frame4", false},  {5, "Label1", false},    {6, "Check1", true},   {7, "Text2", true},
        {8, "Label2", false},  {9, "Frame2", false},    {15, "Text4", true},   {16, "Text3", true},
        {17, "Check2", true},  {18, "Picture1", false}, {19, "Label4", false}, {20, "Frame1", false},
        {21, "Combo1", true},  {22, "Dir1", true},      {23, "File1", true},   {24, "Drive1", true},
        {25, "Label3", false}, {27, "Label5", false},
    };
    for (const MethodRow& method : methodRows)
        form1.append({method.tabIndex, method.option, true});
    std::sort(form1.begin(), form1.end(), [](const TabStop& a, const TabStop& b) { return a.tabIndex < b.tabIndex; });
    QTest::newRow("Form1") << "Form1" << form1;
    QTest::newRow("Form2") << "Form2"
                           << QList<TabStop>{{0, "Text1", true}, {1, "Command1", true}, {2, "Command2", true}};
}

void TestLayout::tabOrderFollowsTheTabIndexes()
{
    QFETCH(QString, window);
    QFETCH(QList<TabStop>, stops);
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    QWidget* shown = windowNamed(form, window);
    QStringList expected;
    for (const TabStop& stop : stops) {
        auto* control = shown->findChild<QWidget*>(stop.name);
        const QString row = QStringLiteral("%1, tab index %2").arg(stop.name).arg(stop.tabIndex);
        QVERIFY2(control, qPrintable(row));
        QVERIFY2(((control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) == stop.takesFocus, qPrintable(row));
        if (stop.takesFocus)
            expected << stop.name;
    }
    // Once round the focus chain from the lowest index, noting the controls of the table.
    QWidget* first = shown->findChild<QWidget*>(expected.first());
    QStringList chain;
    QWidget* widget = first;
    do {
        if (expected.contains(widget->objectName()))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first);
    QCOMPARE(chain, expected);
}

void TestLayout::controlsLieInsideTheirContainers_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    for (const Place& row : places()) {
        const QString control = QStringLiteral("%1 %2").arg(QLatin1String(row.window), QLatin1String(row.name));
        if (!overTheEdge.contains(control))
            QTest::newRow(qPrintable(control)) << row.window << row.name;
    }
}

void TestLayout::controlsLieInsideTheirContainers()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    QWidget* shown = windowNamed(form, window);
    const QWidget* control = shown->findChild<QWidget*>(name);
    QVERIFY(control);
    const QRect container = control->parentWidget()->rect();
    QVERIFY2(container.contains(control->geometry()), qPrintable(QStringLiteral("%1 at %2 %3 in %4 x %5")
                                                                     .arg(name)
                                                                     .arg(control->x())
                                                                     .arg(control->y())
                                                                     .arg(container.width())
                                                                     .arg(container.height())));
}

void TestLayout::everyNamedControlHasItsPlace_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("Form1") << "Form1";
    QTest::newRow("Form2") << "Form2";
    QTest::newRow("Form3") << "Form3";
}

void TestLayout::everyNamedControlHasItsPlace()
{
    // A control added to a window without its row above would stand wherever it was made,
    // unchecked. Every widget of the window or of one of its frames is one of the rows, and so is
    // every widget the window names (Qt names the parts of its own controls "qt_...").
    QFETCH(QString, window);
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    QWidget* shown = windowNamed(form, window);
    QStringList placed = unplaced;
    QStringList containers{window};
    for (const Place& row : places()) {
        if (window == QLatin1String(row.window)) {
            placed << QLatin1String(row.name);
            containers << QLatin1String(row.parent);
        }
    }
    QStringList without;
    for (const QWidget* child : shown->findChildren<QWidget*>()) {
        const QString name = child->objectName();
        const QString parent = child->parentWidget()->objectName();
        const bool named = !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
        if ((named || containers.contains(parent)) && !placed.contains(name))
            without << QStringLiteral("%1 \"%2\" in %3").arg(child->metaObject()->className(), name, parent);
    }
    QVERIFY2(without.isEmpty(), qPrintable(QStringLiteral("without a row: ") + without.join(QStringLiteral(", "))));
}

void TestLayout::controlsHaveTheirFonts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("bold");
    const auto row = [](const char* window, const char* name, const QStringList& families, qreal points,
                        bool bold = false) {
        QTest::addRow("%s %s", window, name) << window << name << families << points << bold;
    };
    row("Form1", "Form1", sansSerif, 8.25); // the default font, for the controls that name none
    row("Form1", "Drive1", tahoma, 8.25);
    row("Form1", "Dir1", tahoma, 8.25);
    row("Form1", "File1", tahoma, 8.25);
    row("Form1", "Combo1", courierNew, 9.75);
    row("Form1", "Label3", tahoma, 8.25);
    row("Form1", "Label1", tahoma, 8.25);
    row("Form1", "Text1", sansSerif, 9.75, true);
    row("Form1", "Label2", tahoma, 8.25);
    row("Form1", "Text2", sansSerif, 9.75, true);
    for (const MethodRow& method : methodRows)
        row("Form1", method.option, tahoma, 8.25);
    row("Form1", "Text3", sansSerif, 8.25);
    row("Form1", "Label5", tahoma, 8.25);
    row("Form1", "Text4", sansSerif, 8.25);
    row("Form1", "Check1", tahoma, 8.25);
    row("Form1", "Check2", tahoma, 8.25);
    row("Form1", "Label4", tahoma, 8.25, true);
    row("Form2", "Text1", tahoma, 8.25, true);
}

void TestLayout::controlsHaveTheirFonts()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QStringList, families);
    QFETCH(qreal, points);
    QFETCH(bool, bold);
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    QWidget* shown = windowNamed(form, window);
    QWidget* control = shown->objectName() == name ? shown : shown->findChild<QWidget*>(name);
    QVERIFY(control);
    const QFont font = control->font();
    QCOMPARE(font.families(), families);
    QCOMPARE(font.pointSizeF(), points);
    QCOMPARE(font.bold(), bold);
}

void TestLayout::cleanup()
{
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"

// SPDX-License-Identifier: GPL-3.0-or-later

#include "Form1.h"

#include "Accessibility.h"
#include "Artwork.h"
#include "BatchInputGuard.h"
#include "CountLabel.h"
#include "DirListBox.h"
#include "DriveListBox.h"
#include "FileListBox.h"
#include "Form1Layout.h"
#include "Form2.h"
#include "Form3.h"
#include "GroupBoxFrame.h"
#include "Lamp.h"
#include "LayoutTable.h"
#include "MethodBindings.h"
#include "PictureButton.h"
#include "Program.h"
#include "WholeAreaButton.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>

#include <limits>

namespace {
using LayoutTable::make;

QGroupBox* makeFrame(QWidget* parent, const char* name)
{
    auto* frame = make<QGroupBox>(parent, name);
    frame->setFocusPolicy(Qt::NoFocus);
    GroupBoxFrame::install(frame);
    return frame;
}

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = make<QLabel>(parent, name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* makeImage(QWidget* parent, const char* name, const QPixmap& picture)
{
    auto* image = make<QLabel>(parent, name);
    image->setPixmap(picture);
    image->setAttribute(Qt::WA_TranslucentBackground);
    return image;
}

// A check box or option button lower than its style's indicator would show a box or circle with
// its bottom edge cut off: it grows to the indicator's height about its own middle.
void fitIndicator(QAbstractButton* button)
{
    const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
    const int needed = button->style()->pixelMetric(
        check ? QStyle::PM_IndicatorHeight : QStyle::PM_ExclusiveIndicatorHeight, nullptr, button);
    QRect geometry = button->geometry();
    if (geometry.height() >= needed)
        return;
    const int grow = needed - geometry.height();
    geometry.adjust(0, -(grow / 2), 0, grow - grow / 2);
    button->setGeometry(geometry);
}

} // namespace

Form1::Form1(const Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_platform(platform)
{
    Accessibility::install();
    LayoutTable::frame(*this, Form1Layout::window, Artwork::programIconToStart(devicePixelRatioF()));
    WindowPlacement::refuseFullScreen(this);
    setFont(fontFor(FontRole::Default));

    buildControls();
    buildMenu();
    placeControls();
    m_guard = new BatchInputGuard(this);
    connectHandlers();
}

Form1::~Form1()
{
    // The small windows have no owner; they go with the main window.
    delete m_form2.data();
    delete m_form3.data();
}

void Form1::buildControls()
{
    const qreal dpr = devicePixelRatioF();

    Frame1 = makeFrame(this, "Frame1");
    Drive1 = new DriveListBox(m_platform.drives, Frame1);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Dir1 = new DirListBox(m_platform.drives, m_platform.files, Frame1);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    File1 = new FileListBox(m_platform.files, Frame1);
    File1->setObjectName(QStringLiteral("File1"));
    Combo1 = make<QComboBox>(Frame1, "Combo1");
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr);           // the typed text is the filter, exactly as typed
    Combo1->setFocusPolicy(Qt::StrongFocus); // a wheel notch passing over it takes no focus
    // Leaving the box or pressing Enter on a typed text that equals a list entry is no pick
    // from the list: the combo's own reaction to that would raise a click.
    disconnect(Combo1->lineEdit(), &QLineEdit::editingFinished, Combo1, nullptr);
    Label3 = makeLabel(Frame1, "Label3");

    Frame4 = makeFrame(this, "Frame4");
    Label1 = makeLabel(Frame4, "Label1");
    Text1 = make<QLineEdit>(Frame4, "Text1");
    Label2 = makeLabel(Frame4, "Label2");
    Text2 = make<QLineEdit>(Frame4, "Text2");
    Text2->setAlignment(Qt::AlignCenter);
    Text2->setEnabled(false);

    Frame2 = makeFrame(this, "Frame2");
    // In the layout's order, which is the order a screen reader walks them.
    for (const Form1Layout::Control& row : Form1Layout::controls()) {
        if (const NamingMethod* method = namingMethodOf(row.name))
            this->*bindingOf(method->method).button = make<OptionButton>(Frame2, row.name);
    }
    Option5->setChecked(true);
    Text3 = make<QLineEdit>(Frame2, "Text3");
    Text3->setEnabled(false);
    Label5 = makeLabel(Frame2, "Label5");
    Text4 = make<QLineEdit>(Frame2, "Text4");
    Text4->setEnabled(false);
    for (QLineEdit* box : {Text1, Text2, Text3, Text4, Combo1->lineEdit()})
        box->setMaxLength(std::numeric_limits<int>::max()); // no text box has a length limit

    Frame3 = makeFrame(this, "Frame3");
    Check1 = make<CheckBox>(Frame3, "Check1");
    Check2 = make<CheckBox>(Frame3, "Check2");
    Check2->setChecked(true);
    Command1 = make<PictureButton>(Frame3, "Command1");
    Command3 = make<PictureButton>(Frame3, "Command3");

    Picture1 = make<QFrame>(this, "Picture1");
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Picture1->setLineWidth(2);
    Picture1->setAutoFillBackground(true);
    QPalette white = Picture1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Picture1->setPalette(white);
    Banner = makeImage(Picture1, "Banner", Artwork::banner(dpr));
    Image2 = makeImage(Picture1, "Image2", Artwork::chip(dpr));
    Label4 = make<CountLabel>(Picture1, "Label4");
    QPalette darkRed = Label4->palette();
    darkRed.setColor(QPalette::WindowText, QColor(128, 0, 0));
    Label4->setPalette(darkRed);
    auto* red = new Lamp(Artwork::redLamp(dpr), Artwork::redLampMeaning, Picture1);
    red->setObjectName(QStringLiteral("Image1"));
    auto* green = new Lamp(Artwork::greenLamp(dpr), Artwork::greenLampMeaning, Picture1); // made last: in front
    green->setObjectName(QStringLiteral("Image3"));
    red->setCover(green);
    Image1 = red;
    Image3 = green;
}

void Form1::placeControls()
{
    LayoutTable::place(*this, Form1Layout::controls());
    Accessibility::nameControls(*this, AccessibleNames::form1);
    fitIndicators();
    sizeLabelsToText();
    // The side panel and the labels hold a tab index but never take the focus.
    Picture1->setFocusPolicy(Qt::NoFocus);
    for (QLabel* label : findChildren<QLabel*>())
        label->setFocusPolicy(Qt::NoFocus);
    LayoutTable::orderTabs(*this, Form1Layout::controls());
}

void Form1::fitIndicators()
{
    for (const Form1Layout::Control& row : Form1Layout::controls()) {
        auto* widget = findChild<QWidget*>(QLatin1String(row.name));
        if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget))
            fitIndicator(static_cast<QAbstractButton*>(widget));
    }
}

void Form1::sizeLabelsToText()
{
    // Labels size themselves to their text, left edge fixed; the pictures keep their rectangles.
    for (const Form1Layout::Control& row : Form1Layout::controls()) {
        auto* label = findChild<QLabel*>(QLatin1String(row.name));
        if (label && label->pixmap().isNull() && label != Banner)
            label->adjustSize();
    }
    Label4->resize(Label4->sizeHint());
}

void Form1::buildMenu()
{
    // The one top-level menu stays invisible: it serves the file list as a pop-up menu. A plain
    // menu of the window, with no menu bar to carry it: a menu bar, even one never shown, builds
    // the icon of its overflow button at once, and reading that icon loads every image plugin.
    MyMenu = new QMenu(QLatin1String(Form1Layout::menuCaption), this);
    MyMenu->setObjectName(QLatin1String(Form1Layout::menuName));
    MyMenu->menuAction()->setVisible(false); // as a menu of its own it is nowhere to be seen
    for (const Form1Layout::MenuItem& item : Form1Layout::menuItems()) {
        QAction* action = QLatin1String(item.caption) == QLatin1String("-")
                              ? MyMenu->addSeparator()
                              : MyMenu->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QLatin1String(item.name));
    }
    Rename = MyMenu->findChild<QAction*>(QStringLiteral("Rename"));
    Sp = MyMenu->findChild<QAction*>(QStringLiteral("Sp"));
    Delete = MyMenu->findChild<QAction*>(QStringLiteral("Delete"));
}

template<typename Sender, typename Signal, typename Handler>
void Form1::on(Sender* sender, Signal signal, Handler handler)
{
    // Once the program is ending no further handler runs, even for events still queued.
    connect(sender, signal, this, [this, handler](auto&&... args) {
        if (!m_platform.program.isEnding())
            handler(std::forward<decltype(args)>(args)...);
    });
}

void Form1::connectHandlers()
{
    on(Drive1, &DriveListBox::changed, [this] { Drive1_Change(); });
    on(Drive1, &DriveListBox::currentDriveGone, [this] { Drive1_Gone(); });
    on(Dir1, &DirListBox::changed, [this] { Dir1_Change(); });
    on(File1, &FileListBox::folderChanged, [this] { File1_PathChange(); });
    on(Combo1, &QComboBox::editTextChanged, [this](const QString&) { Combo1_Change(); });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int entry) { m_filterEntry = entry; });
    on(Combo1, &QComboBox::activated, [this](int) { Combo1_Click(); });
    Combo1->installEventFilter(this); // the wheel, only with the focus
    for (const MethodBinding& method : methodBindings) {
        QRadioButton* option = this->*method.button;
        // Selected by code or keys (toggled), or clicked by the user even when already selected;
        // a click that selects runs the handler twice, to the same effect.
        on(option, &QRadioButton::toggled, [this, option](bool checked) {
            if (checked)
                OptionClick(option);
        });
        on(option, &QRadioButton::clicked, [this, option](bool) { OptionClick(option); });
        // "&P" is shared by two options: the key moves the focus between them, and like every
        // access key it selects the control it reaches.
        option->installEventFilter(this);
    }
    on(Check1, &QCheckBox::toggled, [this](bool) { Check1_Click(); });
    on(Command1, &QPushButton::clicked, [this](bool) { Command1_Click(); });
    on(Command3, &QPushButton::clicked, [this](bool) { Command3_Click(); });
    on(File1, &FileListBox::entryClicked, [this] { File1_Click(); });
    on(File1, &FileListBox::entryDoubleClicked, [this] { File1_DblClick(); });
    on(File1, &FileListBox::keyPressed, [this](Qt::Key key) { File1_KeyPress(key); });
    on(File1, &FileListBox::mouseReleased, [this](Qt::MouseButton button) { File1_MouseUp(button); });
    on(Rename, &QAction::triggered, [this](bool) { Rename_Click(); });
    on(Delete, &QAction::triggered, [this](bool) { Delete_Click(); });
}

void Form1::showCentred()
{
    WindowPlacement::showCentred(this);
    Text1->setFocus();
}

void Form1::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The icon's larger sizes (a task switcher's, a dock's) come once the window is painted:
    // nothing shows them before, and the start need not wait for them.
    if (!m_iconComplete) {
        m_iconComplete = true;
        QTimer::singleShot(0, this, [this] { setWindowIcon(Artwork::programIcon(devicePixelRatioF())); });
    }
}

Form2& Form1::form2()
{
    if (!m_form2) {
        m_form2 = new Form2(*this);
        connect(m_form2, &Form2::closing, this, [this] { m_form2 = nullptr; });
    }
    return *m_form2;
}

Form3& Form1::form3()
{
    if (!m_form3) {
        m_form3 = new Form3(*this);
        connect(m_form3, &Form3::closing, this, [this] { m_form3 = nullptr; });
    }
    return *m_form3;
}

void Form1::closeForm2()
{
    if (m_form2)
        m_form2->close();
}

const DrivePath& Form1::currentFolder() const
{
    return Dir1->folder();
}

QString Form1::currentEntry() const
{
    return File1->fileName();
}

Result<> Form1::refreshList()
{
    return File1->refresh();
}

QRect Form1::outerTwips() const
{
    return WindowPlacement::outerTwips(this, frameMargins());
}

QMargins Form1::frameMargins() const
{
    return WindowPlacement::frameMargins(this);
}

int Form1::previewHeightTwips()
{
    return form3().outerHeightTwips();
}

void Form1::previewClosed()
{
    Check1->setChecked(false); // which hides the Preview window before it goes
}

QIcon Form1::programIcon() const
{
    return windowIcon();
}

FileSystem& Form1::files()
{
    return m_platform.files;
}

MessageBox& Form1::messages()
{
    return m_platform.messages;
}

bool Form1::isEnding() const
{
    return m_platform.program.isEnding();
}

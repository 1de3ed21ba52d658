// SPDX-License-Identifier: GPL-3.0-or-later

#include "Form2.h"

#include "DirListBox.h"
#include "DrivePath.h"
#include "FileListBox.h"
#include "FileSystem.h"
#include "Fonts.h"
#include "Form1.h"
#include "Form3.h"
#include "MessageBox.h"
#include "PictureButton.h"
#include "Program.h"
#include "Prompts.h"
#include "Text.h"
#include "Twips.h"
#include "VisibleName.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace {
constexpr int clientWidth = 3315;
constexpr int clientHeight = 1230;
const QString caption = QStringLiteral("Rename File");

QPushButton* makePictureButton(QWidget* parent, const char* name, const QString& word, QRect geometry)
{
    // Neither is the default button: Enter presses only the button that has the focus, and Esc
    // presses neither.
    auto* button = new PictureButton(word, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}
} // namespace

Form2::Form2(Form1& main)
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_main(main)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(caption);
    setWindowIcon(main.windowIcon()); // drawn once, for every window
    setFixedSize(Twips::size(clientWidth, clientHeight));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(Twips::rect(75, -15, 3165, 1170));
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(Twips::rect(120, 225, 2925, 390));
    Text1->setFont(fontFor(FontRole::TahomaBold));
    Text1->setMaxLength(std::numeric_limits<int>::max());
    Command2 = makePictureButton(Frame1, "Command2", QStringLiteral("Apply"), Twips::rect(120, 735, 990, 315));
    Command1 = makePictureButton(Frame1, "Command1", QStringLiteral("Cancel"), Twips::rect(2040, 735, 990, 315));
    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);

    connect(Command2, &QPushButton::clicked, this, [this] {
        if (!m_main.platform().program.isEnding())
            Command2_Click();
    });
    connect(Command1, &QPushButton::clicked, this, [this] { close(); });

    // Placed once, at creation: in the Preview window's column, one twip below it.
    const QMargins margins = WindowPlacement::frameMargins(&m_main);
    const QRect mainOuter = WindowPlacement::outerTwips(&m_main, margins);
    const int previewHeight = m_main.form3().outerHeightTwips();
    WindowPlacement::moveOuterTo(this, mainOuter.width() + mainOuter.left() + 5, mainOuter.top() + previewHeight + 1);
}

void Form2::showDialog()
{
    // The window manager may have given the dialog a minimise box; showing brings it back.
    WindowPlacement::unminimise(this);
    show();
    raise();
    activateWindow();
}

void Form2::setName(const QString& name)
{
    // The name as the file list shows it; Apply reads it back to the real name.
    Text1->setText(visibleName(name));
}

void Form2::Command2_Click()
{
    const DrivePath& folder = m_main.Dir1->folder();
    const QString oldPath = folder.entryText(m_main.File1->fileName());
    const QString newPath = folder.entryText(nameFromVisible(trimBlanks(Text1->text())));
    if (const Result<> renamed = m_main.platform().files.rename(oldPath, newPath); !renamed) {
        // The dialog stays as typed so the user can try another name.
        if (renamed.error().number == ErrorNumber::FileAlreadyExists) {
            m_main.platform().messages.show(Prompts::fileExists, MessageBox::Buttons::Ok,
                                            MessageBox::Icon::Information);
            // The box hands the focus to the main window, its parent; the user corrects the name
            // here, not there. A box may have ended the program or closed this dialog meanwhile.
            if (!m_main.platform().program.isEnding() && isVisible()) {
                showDialog();
                Text1->setFocus(Qt::OtherFocusReason);
            }
        }
        return;
    }
    if (!m_main.File1->refresh())
        return;
    close();
}

void Form2::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closing();
    deleteLater();
}

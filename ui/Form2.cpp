// SPDX-License-Identifier: GPL-3.0-or-later

#include "Form2.h"

#include "Accessibility.h"
#include "DrivePath.h"
#include "FileSystem.h"
#include "Form2Layout.h"
#include "LayoutTable.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "PictureButton.h"
#include "Prompts.h"
#include "Text.h"
#include "VisibleName.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

Form2::Form2(MainWindow& main)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint)
    , m_main(main)
{
    LayoutTable::frame(*this, Form2Layout::window, main.programIcon());
    WindowPlacement::refuseFullScreen(this);

    using LayoutTable::make;
    Frame1 = make<QGroupBox>(this, "Frame1");
    Text1 = make<QLineEdit>(Frame1, "Text1");
    Text1->setMaxLength(std::numeric_limits<int>::max());
    Command2 = make<PictureButton>(Frame1, "Command2");
    Command1 = make<PictureButton>(Frame1, "Command1");
    LayoutTable::place(*this, Form2Layout::controls);
    Accessibility::nameControls(*this, AccessibleNames::form2);
    LayoutTable::orderTabs(*this, Form2Layout::controls);

    connect(Command2, &QPushButton::clicked, this, [this] {
        if (!m_main.isEnding())
            Command2_Click();
    });
    connect(Command1, &QPushButton::clicked, this, [this] { close(); });

    // Placed once, at creation: in the Preview window's column, one twip below it.
    const QRect mainOuter = m_main.outerTwips();
    const int previewHeight = m_main.previewHeightTwips();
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
    const DrivePath& folder = m_main.currentFolder();
    const QString oldPath = folder.entryText(m_main.currentEntry());
    const QString newPath = folder.entryText(nameFromVisible(trimBlanks(Text1->text())));
    if (const Result<> renamed = m_main.files().rename(oldPath, newPath); !renamed) {
        // The dialog stays as typed so the user can try another name.
        if (renamed.error().number == ErrorNumber::FileAlreadyExists) {
            m_main.messages().show(Prompts::fileExists, MessageBox::Buttons::Ok, MessageBox::Icon::Information);
            // The box hands the focus to the main window, its parent; the user corrects the name
            // here, not there. A box may have ended the program or closed this dialog meanwhile.
            if (!m_main.isEnding() && isVisible()) {
                showDialog();
                Text1->setFocus(Qt::OtherFocusReason);
            }
        }
        return;
    }
    if (!m_main.refreshList())
        return;
    close();
}

void Form2::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closing();
    deleteLater();
}

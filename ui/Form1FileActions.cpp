// SPDX-License-Identifier: GPL-3.0-or-later

// What the file list does for single files: preview, the prefix from a name, the Rename File
// dialog, the pop-up menu and "Delete this file"; and the preview switch and minimise rule.
#include "Form1.h"

#include "CountLabel.h"
#include "DirListBox.h"
#include "DrivePath.h"
#include "FileListBox.h"
#include "FileSystem.h"
#include "Form2.h"
#include "Form3.h"
#include "MessageBox.h"
#include "PictureWorker.h"
#include "Program.h"
#include "Prompts.h"
#include "Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>

#include <array>

namespace {
// The filters whose entries are previewed, compared exactly as typed.
bool previewsPictures(const QString& trimmedFilter, int entryCount)
{
    static const auto pictureFilters =
        std::to_array({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.bmp")});
    for (const QString& filter : pictureFilters) {
        if (trimmedFilter == filter)
            return true;
    }
    return trimmedFilter == QLatin1String("*.ico") && entryCount > 0;
}
} // namespace

void Form1::File1_Click()
{
    // A click reports nothing. The picture is decoded off this thread and set when it is ready,
    // the window answering meanwhile; a file that holds no readable picture, or whose picture a
    // newer click overtakes, leaves the preview as it was.
    Label4->setText(QStringLiteral(" "));
    if (previewsPictures(trimBlanks(Combo1->currentText()), File1->count()))
        pictureWorker().request(Dir1->folder().entryText(File1->fileName()), Form3::pictureSize(devicePixelRatioF()));
    if (form2().isShown())
        form2().setName(File1->fileName());
}

PictureWorker& Form1::pictureWorker()
{
    if (!m_pictureWorker) {
        m_pictureWorker = new PictureWorker(m_platform.pictures, this);
        m_pictureWorker->setObjectName(QStringLiteral("pictureWorker"));
        // Set whether the Preview window is shown or hidden; an absent one is made, hidden, to
        // hold it. Once the program ends no window is made any more.
        connect(m_pictureWorker, &PictureWorker::loaded, this, [this](const QImage& picture) {
            if (!m_platform.program.isEnding())
                form3().setPicture(picture);
        });
    }
    return *m_pictureWorker;
}

void Form1::File1_DblClick()
{
    const QString name = File1->fileName();
    const qsizetype n = name.size() - trimBlanks(Combo1->currentText()).size() + 1;
    // A filter longer than the name gives no sensible cut: the prefix box keeps what it holds.
    if (n < 0)
        return;
    Text1->setText(leftChars(name, n));
}

void Form1::showRenameDialog()
{
    form2().showDialog();
    form2().setName(File1->fileName());
}

void Form1::File1_KeyPress(Qt::Key key)
{
    if (key == Qt::Key_Return)
        showRenameDialog();
}

void Form1::Rename_Click()
{
    showRenameDialog();
}

void Form1::File1_MouseUp(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    if (File1->count() > 0 && File1->isEntrySelected(File1->listIndex()))
        MyMenu->popup(QCursor::pos());
}

void Form1::Delete_Click()
{
    if (m_platform.messages.show(Prompts::deleteFile, MessageBox::Buttons::YesNo, MessageBox::Icon::Information,
                                 Prompts::deleteTitle) != MessageBox::Yes)
        return;
    // Unlike the other paths of listed entries, this one holds a single separator at a drive's root.
    // A file that cannot be deleted stays without a word; the list is read again all the same, and
    // a folder that cannot be read leaves it empty.
    ignoreFailure(m_platform.files.remove(Dir1->folder().child(File1->fileName()).text()));
    ignoreFailure(File1->refresh());
}

void Form1::Check1_Click()
{
    if (Check1->isChecked())
        form3().showPreview();
    else
        form3().hidePreview();
}

void Form1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !m_platform.program.isEnding())
        Form_Resize();
}

void Form1::Form_Resize()
{
    if (isMinimized()) {
        closeForm2();
        form3().hidePreview();
    } else if (Check1->isChecked()) {
        form3().showPreview();
    }
}

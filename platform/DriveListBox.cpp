// SPDX-License-Identifier: GPL-3.0-or-later

#include "DriveListBox.h"

#include "DrivePath.h"
#include "DriveTable.h"
#include "Text.h"
#include "VisibleName.h"

#include <QDir>
#include <QWheelEvent>

DriveListBox::DriveListBox(const DriveTable& drives, QWidget* parent)
    : QComboBox(parent)
    , m_drives(drives)
{
    setEditable(false);
    // A wheel notch passing over the list neither takes the focus nor, without it, turns the list.
    setFocusPolicy(Qt::StrongFocus);
    // A label is shown so that look-alikes differ; the drive text itself is kept to report.
    for (const Drive& drive : m_drives.drives()) {
        addItem(visibleName(DriveTable::driveText(drive)), QVariant(drive.letter));
        setItemData(count() - 1, DriveTable::driveText(drive), DriveTextRole);
    }

    // The drive of the process's current folder, else the first drive.
    int initial = 0;
    if (const auto current = m_drives.fromHost(QDir::currentPath())) {
        const int found = indexOfLetter(current->drive);
        if (found >= 0)
            initial = found;
    }
    setCurrentIndex(count() > 0 ? initial : -1);

    // Connected after the initial choice, so that building the list raises nothing.
    connect(this, &QComboBox::currentIndexChanged, this, &DriveListBox::changed);
}

QString DriveListBox::drive() const
{
    return currentData(DriveTextRole).toString();
}

Result<> DriveListBox::setDrive(const QString& text)
{
    const auto letter = driveLetterOf(text);
    const int index = letter ? indexOfLetter(*letter) : -1;
    if (index < 0)
        return FileError::of(ErrorNumber::DeviceUnavailable);
    setCurrentIndex(index); // raises changed() at once when the drive is another one
    return {};
}

int DriveListBox::indexOfLetter(QChar letter) const
{
    return findData(QVariant(upperAscii(letter)));
}

void DriveListBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

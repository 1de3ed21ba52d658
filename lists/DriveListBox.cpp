// SPDX-License-Identifier: GPL-3.0-or-later

#include "DriveListBox.h"

#include "DrivePath.h"
#include "DriveTable.h"
#include "Text.h"
#include "VisibleName.h"

#include <QAbstractItemView>
#include <QDir>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

namespace {
// The list shows the drives in the order of their letters, whatever order the table holds them in.
std::vector<const Drive*> inLetterOrder(const std::vector<Drive>& drives)
{
    std::vector<const Drive*> ordered;
    for (const Drive& drive : drives)
        ordered.push_back(&drive);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Drive* a, const Drive* b) { return a->letter.unicode() < b->letter.unicode(); });
    return ordered;
}
} // namespace

DriveListBox::DriveListBox(DriveTable& drives, QWidget* parent)
    : QComboBox(parent)
    , m_drives(drives)
{
    setEditable(false);
    // A wheel notch passing over the list neither takes the focus nor, without it, turns the list.
    setFocusPolicy(Qt::StrongFocus);
    for (const Drive* drive : inLetterOrder(m_drives.drives())) {
        addItem(QString(), QVariant(drive->letter));
        showDrive(count() - 1, DriveTable::driveText(*drive));
    }

    // The drive of the process's current folder, else the first drive.
    int initial = 0;
    if (const auto current = m_drives.fromHost(QDir::currentPath())) {
        const int found = indexOfLetter(current->drive);
        if (found >= 0)
            initial = found;
    }
    setCurrentIndex(count() > 0 ? initial : -1);
    m_drives.setInUse(letterAt(currentIndex()));
    m_currentMounted = isCurrentMounted();
    selectCurrentRow();

    // Connected after the initial choice, so that building the list raises nothing.
    connect(this, &QComboBox::currentIndexChanged, this, &DriveListBox::currentChanged);
    connect(&m_drives, &DriveTable::changed, this, &DriveListBox::followTable);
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

QChar DriveListBox::letterAt(int index) const
{
    return index >= 0 ? itemData(index).toChar() : QChar();
}

void DriveListBox::showDrive(int index, const QString& driveText)
{
    // A label is shown so that look-alikes differ; the drive text itself is kept to report.
    setItemText(index, visibleName(driveText));
    setItemData(index, driveText, DriveTextRole);
}

bool DriveListBox::isCurrentMounted() const
{
    const Drive* drive = m_drives.find(letterAt(currentIndex()));
    return drive && drive->mounted;
}

void DriveListBox::selectCurrentRow()
{
    // Selected, not made current: Qt reports the current row of a list as focused, focus or not.
    view()->selectionModel()->select(model()->index(currentIndex(), modelColumn()),
                                     QItemSelectionModel::ClearAndSelect);
}

void DriveListBox::currentChanged()
{
    selectCurrentRow();
    m_currentMounted = isCurrentMounted();
    emit changed();
    // After the handlers: a drive kept only while it was in use leaves the list now.
    m_drives.setInUse(letterAt(currentIndex()));
}

void DriveListBox::followTable()
{
    const std::vector<const Drive*> drives = inLetterOrder(m_drives.drives());
    {
        // Rows come and go around the current one, which stays: nothing is chosen by this.
        const QSignalBlocker quiet(this);
        for (int row = count() - 1; row >= 0; --row) {
            if (!m_drives.find(letterAt(row)))
                removeItem(row);
        }
        // The rows left are in letter order too; the new ones go in at their place.
        for (size_t i = 0; i < drives.size(); ++i) {
            const int row = int(i);
            if (row >= count() || letterAt(row) != drives[i]->letter)
                insertItem(row, QString(), QVariant(drives[i]->letter));
            showDrive(row, DriveTable::driveText(*drives[i]));
        }
    }
    selectCurrentRow();
    const bool wasMounted = std::exchange(m_currentMounted, isCurrentMounted());
    if (wasMounted && !m_currentMounted)
        emit currentDriveGone();
}

void DriveListBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

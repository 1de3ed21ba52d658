// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

#include <QComboBox>

class DriveTable;

// A drop-down list of the drive table's drives, following the table as volumes come and go.
class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    // The list tells the table which drive is in use, so that a drive whose volume goes while the
    // list shows it stays listed, as not ready, until another one is chosen.
    explicit DriveListBox(DriveTable& drives, QWidget* parent = nullptr);

    // The current drive as the list shows it: "c:" or "d: [label]".
    QString drive() const;
    // Selects the drive named by the first letter of `text` ("c:\", a stored drive text). An
    // unknown letter fails with 68 and changes nothing. A change raises changed() before it returns.
    Result<> setDrive(const QString& text);

signals:
    // The current drive changed, by the user or by setDrive.
    void changed();
    // The volume of the current drive was unmounted while the list showed it: the drive is not
    // ready now. Raised once for each time it goes.
    void currentDriveGone();

protected:
    // Only the focused list turns with the wheel: a pointer passing over it changes no drive.
    void wheelEvent(QWheelEvent* event) override;

private:
    static constexpr int DriveTextRole = Qt::UserRole + 1;
    int indexOfLetter(QChar letter) const;
    QChar letterAt(int index) const;
    void showDrive(int index, const QString& driveText);
    void currentChanged();
    void followTable();
    bool isCurrentMounted() const;
    // The list's row of the current drive is its selected row too, which is where a screen reader
    // finds the list's value; the combo box itself selects it only when it opens the list.
    void selectCurrentRow();

    DriveTable& m_drives;
    bool m_currentMounted = false; // as the table last told it
};

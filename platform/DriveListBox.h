// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

#include <QComboBox>

class DriveTable;

// A drop-down list of the drive table's drives.
class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(const DriveTable& drives, QWidget* parent = nullptr);

    // The current drive as the list shows it: "c:" or "d: [label]".
    QString drive() const;
    // Selects the drive named by the first letter of `text` ("c:\", a stored drive text). An
    // unknown letter fails with 68 and changes nothing. A change raises changed() before it returns.
    Result<> setDrive(const QString& text);

signals:
    // The current drive changed, by the user or by setDrive.
    void changed();

protected:
    // Only the focused list turns with the wheel: a pointer passing over it changes no drive.
    void wheelEvent(QWheelEvent* event) override;

private:
    static constexpr int DriveTextRole = Qt::UserRole + 1;
    int indexOfLetter(QChar letter) const;

    const DriveTable& m_drives;
};

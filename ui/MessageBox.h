// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QWidget;

// The program's modal message box. A carriage return alone separates the lines of a prompt.
class MessageBox {
public:
    enum class Buttons { Ok, YesNo };
    enum class Icon { Information, Exclamation };
    // Numbered as a drive-letter desktop's own message box answers: 1 OK, 6 Yes, 7 No.
    enum Answer { Ok = 1, Yes = 6, No = 7 };

    static inline const QString programTitle = QStringLiteral("Kestrune");

    virtual ~MessageBox() = default;
    // An empty title shows the program title.
    virtual Answer show(const QString& prompt, Buttons buttons, Icon icon, const QString& title = QString()) = 0;
};

// The real box: a QMessageBox, each carriage return shown as a line break.
class QtMessageBox final : public MessageBox {
public:
    explicit QtMessageBox(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget* parent) { m_parent = parent; }
    Answer show(const QString& prompt, Buttons buttons, Icon icon, const QString& title = QString()) override;

private:
    QWidget* m_parent;
};

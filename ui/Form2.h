// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class MainWindow;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The Rename File dialog: renames the main file list's current entry to a typed name.
class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(MainWindow& main);

    // Shows the dialog as a modeless window; one already shown is activated where it stands.
    void showDialog();
    void setName(const QString& name);
    bool isShown() const { return isVisible(); }

    QGroupBox* Frame1;
    QLineEdit* Text1;
    QPushButton* Command2; // Apply
    QPushButton* Command1; // Cancel

signals:
    // The dialog is going away; the main window forgets it now, not when it is deleted later.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Command2_Click();

    MainWindow& m_main;
};

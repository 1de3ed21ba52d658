// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "MainWindow.h"
#include "NameRule.h"
#include "Platform.h"
#include "Result.h"
#include "Settings.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class DirListBox;
class DriveListBox;
class FileListBox;
class Form2;
class Form3;
class PictureWorker;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class BatchInputGuard;
class CountLabel;
enum class Method;

// The main window. Its members are its controls, its methods the event handlers and the steps
// they share; beside the controls it keeps only the five values those steps hand each other.
class Form1 : public QWidget, public MainWindow {
    Q_OBJECT
public:
    explicit Form1(const Platform& platform, QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up: restores the settings and the lists. The window is shown after it.
    void Form_Load();
    // The same with the settings as the store held them at start, read by the caller.
    void Form_Load(const RememberedSettings& restored);
    // Shows the window centred on its screen with the focus in the prefix box.
    void showCentred();

    // The steps the handlers share: reading the folder, the filter's extension, the six methods.
    void SelectAllFile();
    void ChkExt();
    QString ProperCase(const QString& name) const;
    QString ReplaceStr(const QString& name) const;
    int ShowSelected() const;
    Result<> RenamePrefix();
    Result<> RenameIncrement();
    Result<> RenameUpper();
    Result<> RenameLower();
    Result<> RenameProper();
    Result<> RenameReplace();

    // The two small windows, created hidden and placed on first reference.
    Form2& form2();
    Form3& form3();
    bool form2Exists() const { return !m_form2.isNull(); }
    bool form3Exists() const { return !m_form3.isNull(); }
    void closeForm2();

    // Set by ChkExt and the batch loop, read by the naming methods.
    int FileCount = 0;
    QString PadText;
    QString ExtText;
    qsizetype PatternLen = 0;
    int DotPos = 0;

    // Controls.
    QGroupBox* Frame1;
    DriveListBox* Drive1;
    DirListBox* Dir1;
    FileListBox* File1;
    QComboBox* Combo1;
    QLabel* Label3;
    QGroupBox* Frame4;
    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QGroupBox* Frame2;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QRadioButton* Option6;
    QLineEdit* Text3;
    QLabel* Label5;
    QLineEdit* Text4;
    QGroupBox* Frame3;
    QCheckBox* Check1;
    QCheckBox* Check2;
    QPushButton* Command1;
    QPushButton* Command3;
    QFrame* Picture1;
    QLabel* Banner;
    QLabel* Image2;
    CountLabel* Label4;
    QLabel* Image1;
    QLabel* Image3;
    QMenu* MyMenu;
    QAction* Rename;
    QAction* Sp;
    QAction* Delete;

    const Platform& platform() const { return m_platform; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // What the Rename File dialog and the Preview window ask of this window.
    const DrivePath& currentFolder() const override;
    QString currentEntry() const override;
    Result<> refreshList() override;
    QRect outerTwips() const override;
    QMargins frameMargins() const override;
    int previewHeightTwips() override;
    void previewClosed() override;
    QIcon programIcon() const override;
    FileSystem& files() override;
    MessageBox& messages() override;
    bool isEnding() const override;

    void buildControls();
    void placeControls();
    void fitIndicators();
    void sizeLabelsToText();
    void buildMenu();
    bool isTabStop(const QWidget* widget) const;
    void moveAmongOptions(QRadioButton* from, QKeyEvent* key);
    void connectHandlers();
    template<typename Sender, typename Signal, typename Handler>
    void on(Sender* sender, Signal signal, Handler handler);

    // The three remembered settings as the controls show them.
    RememberedSettings shownSettings() const;

    // Event handlers.
    void Form_Unload();
    void Form_Resize();
    void Drive1_Change();
    void Drive1_Gone();
    void Dir1_Change();
    void File1_PathChange();
    void Combo1_Change();
    void Combo1_Click();
    void OptionClick(const QRadioButton* option);
    void Check1_Click();
    void Command1_Click();
    void Command3_Click();
    void File1_Click();
    void File1_DblClick();
    void File1_KeyPress(Qt::Key key);
    void File1_MouseUp(Qt::MouseButton button);
    void Rename_Click();
    void Delete_Click();

    void applyFilter();
    Result<> runBatch(); // the steps of the Rename command between its questions and its lamp
    void askForPrefix();
    Result<> runMethod(Method method, NameRule rule);
    NameRule incrementRule(qint64 first, std::shared_ptr<QString> pad);
    void showRenameDialog();
    PictureWorker& pictureWorker(); // made by the first click that previews

    Platform m_platform;
    QPointer<Form2> m_form2;
    QPointer<Form3> m_form3;
    PictureWorker* m_pictureWorker = nullptr;
    BatchInputGuard* m_guard = nullptr;
    bool m_iconComplete = false; // the icon holds its larger sizes too
    // The filter box's entry as its index-changed signal last told it: a text change that comes
    // with a new entry is a pick, whose click runs the filter steps.
    int m_filterEntry = -1;
    RememberedSettings m_restored;   // as read at start: a report names the settings changed since
    bool m_driveGoneInBatch = false; // the current drive went while a batch ran
};

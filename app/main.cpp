#include "Artwork.h"
#include "DriveTable.h"
#include "Form1.h"
#include "HostFileSystem.h"
#include "MessageBox.h"
#include "PictureLoader.h"
#include "Platform.h"
#include "Program.h"
#include "SettingsStore.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quorvane.QuorVane"));
    QApplication::setWindowIcon(Artwork::programIcon()); // message boxes too
    QApplication::setQuitOnLastWindowClosed(false); // the main window's unload ends the program

    DriveTable drives = DriveTable::fromHost();
    HostFileSystem files(drives);
    QtSettingsStore settings;
    HostPictureLoader pictures(drives);
    QtMessageBox messages;
    Program program;

    Form1 form(Platform{drives, files, settings, pictures, messages, program});
    messages.setParent(&form);
    form.Form_Load();
    form.showCentred();
    return app.exec();
}

// What app/main.cpp does, and then ends right after the main window is first shown: the program
// whose start-up bench_startup times. Keep it in step with app/main.cpp.
#include "DriveTable.h"
#include "ExposedExit.h"
#include "FileListBox.h"
#include "Form1.h"
#include "HostFileSystem.h"
#include "MessageBox.h"
#include "PictureLoader.h"
#include "Platform.h"
#include "Program.h"
#include "SettingsStore.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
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
    // The entry count tells the benchmark that the folder was restored from the settings.
    bench::ExposedExit endOnExpose(form, [&form] { return (long long)form.File1->count(); });
    return app.exec();
}

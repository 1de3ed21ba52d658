// SPDX-License-Identifier: GPL-3.0-or-later

// The program as app/main.cpp runs it, ending right after the main window is first shown: what
// bench_startup times.
#include "ExposedExit.h"
#include "FileListBox.h"
#include "QuorVaneApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    HostPlatform host;
    QApplication app(argc, argv);
    QuorVaneApp::prepare();
    QuorVaneApp quorvane(host);
    Form1& form = quorvane.form();
    // The entry count tells the benchmark that the folder was restored from the settings.
    bench::ExposedExit endOnExpose(form, [&form] { return (long long)form.File1->count(); });
    return app.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later

// An empty Qt window program, built like startup_main: the start-up bench_startup compares with.
// Its window has the main window's size, so both fill the same backing store. With "--label" it
// also shows one line of text, which makes it load fonts as any window with text must.
#include "ExposedExit.h"
#include "Form1Layout.h"
#include "Twips.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(Twips::size(Form1Layout::window.clientWidth, Form1Layout::window.clientHeight));
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        (new QLabel(QStringLiteral("Rename"), &window))->move(10, 10);
    window.show();
    bench::ExposedExit endOnExpose(window, [] { return 0LL; });
    return app.exec();
}

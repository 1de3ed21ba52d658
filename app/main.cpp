// SPDX-License-Identifier: GPL-3.0-or-later

#include "QuorVaneApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QuorVaneApp::prepare();
    QuorVaneApp quorvane;
    return app.exec();
}

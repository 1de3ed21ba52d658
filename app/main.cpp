// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureWorker.h"
#include "QuorVaneApp.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QuorVaneApp::prepare();
    QuorVaneApp quorvane;
    const int code = app.exec();
    // The settings are stored by now. A picture still decoding may be blocked in a read that never
    // returns (a dead network or FUSE volume): the process ends here, neither waiting for it nor
    // tearing down under it the libraries it runs in. Ending the process ends that thread too.
    if (PictureWorker::decoding()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureWorker.h"
#include "QuorVaneApp.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    int code = 0;
    HostPlatform host; // the remembered folder is read while Qt starts
    {
        QApplication app(argc, argv);
        QuorVaneApp::prepare();
        QuorVaneApp quorvane(host);
        code = app.exec();
    } // the windows and the display connection go here, whatever the picture thread does
    // The settings are stored by now. A picture still decoding may be blocked in a read that never
    // returns (a hanging network or FUSE volume): the process ends here, without waiting for it
    // and without tearing down under it the libraries it runs in. Ending the process ends that
    // thread too; a read the kernel cannot break off (FUSE waits for its driver's answer) keeps
    // the ended process listed until it returns, and the thread runs none of the program's code.
    if (PictureWorker::decoding()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

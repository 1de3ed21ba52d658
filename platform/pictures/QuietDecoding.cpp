// SPDX-License-Identifier: GPL-3.0-or-later

#include "QuietDecoding.h"

#include <QImageReader>
#include <QtGlobal>

#include <atomic>
#include <cstdarg>
#include <mutex>

#include <dlfcn.h>

namespace {

thread_local int t_decoding = 0;
std::atomic<QtMessageHandler> s_previous = nullptr;

// Qt's decoders (JPEG, GIF, ICO, ...) speak through Qt's messages: those of a decoding thread
// are dropped, the rest passed on as before.
void dropWhileDecoding(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (t_decoding > 0)
        return;
    if (const QtMessageHandler previous = s_previous.load())
        previous(type, context, message);
}

// libtiff writes its errors and warnings straight to stderr through handlers of its own, set for
// the whole process; Qt's TIFF plugin leaves them as they are. Nothing else in the program uses
// libtiff, so turning them off loses no other output. The library is the one the plugin loads
// (found by its name, so no headers of it are needed), kept loaded since the handlers are its state.
void silenceLibtiff()
{
    if (!QImageReader::supportedImageFormats().contains("tiff"))
        return;
    using Handler = void (*)(const char* module, const char* format, va_list arguments);
    using SetHandler = Handler (*)(Handler);
    void* library = ::dlopen("libtiff.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    for (const char* name : {"TIFFSetErrorHandler", "TIFFSetWarningHandler"}) {
        if (const auto set = reinterpret_cast<SetHandler>(::dlsym(library, name)))
            set(nullptr); // a null handler is libtiff's own way to say nothing
    }
}

} // namespace

QuietDecoding::QuietDecoding()
{
    // Installed once and kept: swapping handlers around each decode would race with the other
    // thread's decodes and with anyone else installing one.
    static std::once_flag installed;
    std::call_once(installed, [] {
        s_previous = qInstallMessageHandler(&dropWhileDecoding);
        silenceLibtiff();
    });
    ++t_decoding;
}

QuietDecoding::~QuietDecoding()
{
    --t_decoding;
}

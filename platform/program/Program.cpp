// SPDX-License-Identifier: GPL-3.0-or-later

#include "Program.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr auto endSignals = std::to_array({SIGTERM, SIGHUP});

// The self-pipe: the handler only writes a byte, which is all a signal handler may safely do;
// the event loop reads it and does the rest on the user-interface thread.
int signalPipe[2] = {-1, -1};

extern "C" void noteEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// The handling the signals had before the program watched them, given back when it stops.
std::array<struct sigaction, endSignals.size()> previousActions{};
std::array<bool, endSignals.size()> actionsInstalled{};

// A signal the program was started with ignored stays ignored: whoever started it asked for that
// (`nohup quorvane` goes on when its terminal closes).
bool ignoredAtStart(int signalNumber)
{
    struct sigaction current {};
    return ::sigaction(signalNumber, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == SIG_IGN;
}

bool openSignalPipe()
{
    if (signalPipe[0] >= 0)
        return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    signalPipe[0] = fds[0];
    signalPipe[1] = fds[1];
    return true;
}
} // namespace

class Program::SystemEndWatch : public QObject {
public:
    SystemEndWatch(Program& program, std::function<void()> endRequested)
        : m_program(program)
        , m_endRequested(std::move(endRequested))
    {
        if (current && current->m_notifier)
            current->m_notifier->setEnabled(false); // the newer watch takes over
        current = this;
        if (openSignalPipe()) {
            m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, [this] {
                char bytes[64];
                while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
                }
                requestEnd();
            });
            struct sigaction action {};
            action.sa_handler = noteEndSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            for (std::size_t i = 0; i < endSignals.size(); ++i) {
                if (!actionsInstalled[i] && !ignoredAtStart(endSignals[i]))
                    actionsInstalled[i] = ::sigaction(endSignals[i], &action, &previousActions[i]) == 0;
            }
        }
        // The session manager's quit, and any other quit not asked by end(), arrives as a Quit
        // event, which would close the windows in no particular order.
        QCoreApplication::instance()->installEventFilter(this);
        // And an event loop left some other way (exit()) still stores before the program goes.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            if (current == this)
                requestEnd();
        });
    }

    ~SystemEndWatch() override
    {
        if (current != this)
            return;
        current = nullptr;
        for (std::size_t i = 0; i < endSignals.size(); ++i) {
            if (actionsInstalled[i])
                ::sigaction(endSignals[i], &previousActions[i], nullptr);
            actionsInstalled[i] = false;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (current == this && watched == QCoreApplication::instance() && event->type() == QEvent::Quit &&
            !m_program.isEnding()) {
            requestEnd();
            return m_program.isEnding(); // ended: the quit has been done by end()
        }
        return false;
    }

private:
    void requestEnd()
    {
        if (m_program.isEnding())
            return;
        if (m_program.m_unloading)
            m_program.end(); // the unload step is held up, by its report most likely
        else if (m_endRequested)
            m_endRequested();
    }

    Program& m_program;
    std::function<void()> m_endRequested;
    QSocketNotifier* m_notifier = nullptr;
    static inline SystemEndWatch* current = nullptr;
};

Program::Program() = default;

Program::~Program() = default;

bool Program::handOff()
{
    return !isEnding();
}

void Program::end()
{
    // Marked first: quitting closes the remaining windows, and their handlers must see the end.
    m_ending.store(true, std::memory_order_release);
    QCoreApplication::quit();
}

void Program::endAfter(const std::function<void()>& unload)
{
    m_unloading = true;
    unload();
    m_unloading = false;
    if (!isEnding())
        end();
}

void Program::watchSystemEnd(std::function<void()> endRequested)
{
    m_watch.reset(); // the previous handling back first, so that it is what a later watch restores
    m_watch = std::make_unique<SystemEndWatch>(*this, std::move(endRequested));
}

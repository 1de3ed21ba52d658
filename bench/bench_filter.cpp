// SPDX-License-Identifier: GPL-3.0-or-later

// One keystroke in the filter box: in the shown main window over a large folder, the time from the
// key press to the file list painted with the result. Two keystrokes alternate: "x" after " *.mp3"
// (the list empties) and Backspace (every file again). The baseline is the same keystroke in the
// same window over an empty folder: the cost of the window's own reaction, for scale. A folder of
// ASCII names and one whose every name holds a letter beyond ASCII.
#include "BenchSupport.h"

#include "FileListBox.h"
#include "Form1.h"
#include "Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>

namespace {

// A window started over `folder` with the filter " *.mp3", as a user's last run left it.
std::unique_ptr<Form1> startOn(bench::BenchPlatform& env, const QString& folder, bench::Report& report)
{
    if (!env.storeSetting(Settings::lastDrive, QStringLiteral("c:")) ||
        !env.storeSetting(Settings::lastFolder, bench::BenchDrive::drivePath(folder)) ||
        !env.storeSetting(Settings::fileType, QStringLiteral(" *.mp3")))
        return nullptr;
    auto form = std::make_unique<Form1>(env.platform());
    form->Form_Load();
    form->showCentred();
    if (!bench::waitExposed(form.get()))
        report.fail(QStringLiteral("the main window was never exposed"));
    return form;
}

// Presses and releases one key in the filter box, then lets the window paint.
double keystroke(Form1& form, Qt::Key key, const QString& text)
{
    QLineEdit* edit = form.Combo1->lineEdit();
    return bench::timeMs([&] {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &release);
        form.File1->viewport()->repaint();
        bench::settle();
    });
}

} // namespace

int main(int argc, char* argv[])
{
    bench::isolateHome();
    bench::useBenchLocale();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    bench::Report report(QStringLiteral("bench_filter"));

    // A folder given as the argument holds "music", "accented" and "empty" made earlier (for
    // profiling runs); otherwise they are made here.
    const int count = bench::files(1'000'000);
    const bool made = argc > 1;
    const auto platform = made ? std::make_unique<bench::BenchPlatform>(QString::fromLocal8Bit(argv[1]))
                               : std::make_unique<bench::BenchPlatform>();
    bench::BenchPlatform& env = *platform;
    if (!made && (!bench::makeFolder(env.drive.host(QStringLiteral("music")), bench::musicNames(count)) ||
                  !bench::makeFolder(env.drive.host(QStringLiteral("accented")), bench::accentedMusicNames(count)) ||
                  !bench::makeFolder(env.drive.host(QStringLiteral("empty")), {})))
        return 2;
    const std::unique_ptr<Form1> empty = startOn(env, QStringLiteral("empty"), report);
    if (!empty)
        return 2;

    // The two keystrokes, in turn in the folder's window and in the empty one, each going first
    // every other round.
    const auto measure = [&](const QString& folder, const QString& kind) {
        const std::unique_ptr<Form1> full = startOn(env, folder, report);
        if (!full)
            return false;
        if (full->File1->count() != count)
            report.fail(QStringLiteral("the file list holds %1 entries, not %2").arg(full->File1->count()).arg(count));
        std::vector<double> narrowing, narrowingBase, widening, wideningBase;
        for (int run = 0; run < 2 * bench::runs(); ++run) {
            for (Form1* form : {full.get(), empty.get()})
                form->Combo1->lineEdit()->setFocus();
            const bool fullFirst = run % 2 == 0;
            for (int turn = 0; turn < 2; ++turn) {
                Form1& form = (turn == 0) == fullFirst ? *full : *empty;
                const bool isFull = &form == full.get();
                (isFull ? narrowing : narrowingBase).push_back(keystroke(form, Qt::Key_X, QStringLiteral("x")));
                if (isFull && form.File1->count() != 0)
                    report.fail(QStringLiteral("\" *.mp3x\" lists %1 entries").arg(form.File1->count()));
                (isFull ? widening : wideningBase).push_back(keystroke(form, Qt::Key_Backspace, QString()));
                if (isFull && form.File1->count() != count)
                    report.fail(
                        QStringLiteral("\" *.mp3\" lists %1 entries, not %2").arg(form.File1->count()).arg(count));
            }
        }
        // The goals are for ASCII names; the accented folder's figures are told beside them.
        const QString size = QStringLiteral("%1 %2files").arg(count).arg(kind);
        const QString none = QStringLiteral("filter keystroke to painted list, %1, none match").arg(size);
        const QString all = QStringLiteral("filter keystroke to painted list, %1, all match").arg(size);
        if (kind.isEmpty()) {
            report.addTimesWithin(none, narrowing, narrowingBase, 5);
            report.addTimesWithin(all, widening, wideningBase, 25);
        } else {
            report.addTimes(none, narrowing, narrowingBase, 0);
            report.addTimes(all, widening, wideningBase, 0);
        }
        return true;
    };
    if (!measure(QStringLiteral("music"), QString()) ||
        !measure(QStringLiteral("accented"), QStringLiteral("accented ")))
        return 2;
    report.note(QStringLiteral("program: \"x\" typed after \" *.mp3\", then Backspace, in the shown main window "
                               "(key events to the filter box, then the list repainted), LC_ALL=%1; baseline: the "
                               "same keys with an empty folder shown")
                    .arg(QString::fromLatin1(bench::benchLocale())));
    return report.print();
}

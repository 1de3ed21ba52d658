// SPDX-License-Identifier: GPL-3.0-or-later

#include "PropertyRun.h"

#include <QProcess>
#include <QProcessEnvironment>

// Starts the test program with a single test function in a child process, passing the drive folder
// and round count through its environment, and judges the run by its exit and its printed tally.
PropertyRun PropertyRun::of(const QString& program, const QString& driveRoot, int rounds)
{
    QProcess property;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QV_TEST_DRIVE_ROOT"), driveRoot);
    if (!environment.contains(QStringLiteral("QV_PROPERTY_ROUNDS")))
        environment.insert(QStringLiteral("QV_PROPERTY_ROUNDS"), QString::number(rounds));
    property.setProcessEnvironment(environment);
    property.setProcessChannelMode(QProcess::MergedChannels);
    property.start(program, {QStringLiteral("batchNeverOverwritesOrLoses")});
    const bool finished = property.waitForFinished(240'000);
    const QString output = QString::fromLocal8Bit(property.readAll());
    // A skipped test also exits with 0, so the tally must be there as well before the run counts
    // as passed.
    const qsizetype summary = output.indexOf(QStringLiteral("batch: ")); // the rounds' tally
    if (!finished || property.exitStatus() != QProcess::NormalExit || property.exitCode() != 0 || summary < 0)
        return {false, output};
    return {true, output.mid(summary, output.indexOf(QLatin1Char('\n'), summary) - summary)};
}

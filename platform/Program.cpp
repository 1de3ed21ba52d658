// SPDX-License-Identifier: GPL-3.0-or-later

#include "Program.h"

#include <QCoreApplication>

void Program::handOff()
{
    QCoreApplication::processEvents();
}

void Program::end()
{
    // Marked first: quitting closes the remaining windows, and their handlers must see the end.
    m_ending = true;
    QCoreApplication::quit();
}

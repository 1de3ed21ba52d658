// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QtGlobal>

// The user's locale for the length of a test: LC_ALL set as a desktop session in that language
// sets it, then put back as it was. The program reads it as the user's collation and letter case.
class LocaleScope {
public:
    explicit LocaleScope(const QByteArray& locale)
        : m_had(qEnvironmentVariableIsSet("LC_ALL"))
        , m_before(qgetenv("LC_ALL"))
    {
        qputenv("LC_ALL", locale);
    }
    ~LocaleScope()
    {
        if (m_had)
            qputenv("LC_ALL", m_before);
        else
            qunsetenv("LC_ALL");
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    bool m_had;
    QByteArray m_before;
};

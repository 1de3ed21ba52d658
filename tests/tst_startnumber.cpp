// SPDX-License-Identifier: GPL-3.0-or-later

#include "StartNumber.h"

#include <QtTest>

#include <limits>

// Checks how a typed start number is turned into a whole number. readsAsNumber judges whether the
// whole text is a number in a locale, leadingNumber takes the value at the front of a text without
// any locale, and readStartNumber is expected to give results that fit both: 1 for a text that is
// no number, otherwise the rounded leading value or an overflow flag. Qt Test runs the function
// with the _data suffix first and then calls the test of the same name once for each row. The rows
// share nothing but the constant locales, so their order does not matter.
class TestStartNumber : public QObject {
    Q_OBJECT

private slots:
    void readsAsNumber_data();
    void readsAsNumber();
    void leadingNumber_data();
    void leadingNumber();
    void readStartNumber_data();
    void readStartNumber();
};

namespace {
// Named locales instead of the system's, so the results do not depend on the machine the tests run
// on.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);
const QLocale french(QLocale::French, QLocale::France);
const QLocale swedish(QLocale::Swedish, QLocale::Sweden);

// Thousands written with the locale's own group separator.
QString grouped(const QLocale& locale, int thousands)
{
    // The separator is asked of the locale because a literal could differ from the locale data in
    // use: for French it is a kind of no-break space, not the blank of the keyboard.
    // grouped(french, 5) gives "5", that separator, then "000".
    return QString::number(thousands) + locale.groupSeparator() + QLatin1String("000");
}
} // namespace

void TestStartNumber::readsAsNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    // The expected verdict, not a value: true when the whole text counts as a number in the row's
    // locale.
    QTest::addColumn<bool>("number");

    const QLocale c = QLocale::c();
    QTest::newRow("digits") << "12" << c << true;
    QTest::newRow("blanks around") << " 7 " << c << true;
    QTest::newRow("tabs around") << "\t7\t" << c << true;
    QTest::newRow("minus") << "-3" << c << true;
    QTest::newRow("plus") << "+3" << c << true;
    // Blanks are accepted around a number but not within it, so " 7 " passes while "- 3" and "1 2"
    // fail.
    QTest::newRow("blank after the sign") << "- 3" << c << false;
    QTest::newRow("sign after the digits") << "3-" << c << false;
    QTest::newRow("lone sign") << "-" << c << false;
    QTest::newRow("empty") << "" << c << false;
    QTest::newRow("blanks only") << "   " << c << false;
    QTest::newRow("letters") << "abc" << c << false;
    QTest::newRow("number, then letters") << "12abc" << c << false;
    QTest::newRow("two numbers") << "1 2" << c << false;
    QTest::newRow("fraction") << "2.5" << c << true;
    QTest::newRow("fraction alone") << ".5" << c << true;
    // One digit on either side of the point is enough: "5." and ".5" pass, "." alone fails.
    QTest::newRow("decimal point last") << "5." << c << true;
    QTest::newRow("decimal point alone") << "." << c << false;
    QTest::newRow("two decimal points") << "1.2.3" << c << false;
    QTest::newRow("exponent") << "1e3" << c << true;
    QTest::newRow("signed exponent, capital E") << "1.5E-3" << c << true;
    QTest::newRow("exponent without digits") << "1e" << c << false;
    QTest::newRow("exponent sign without digits") << "1e+" << c << false;
    QTest::newRow("exponent without mantissa") << "e3" << c << false;
    QTest::newRow("infinity") << "inf" << c << false;
    QTest::newRow("not a number") << "nan" << c << false;
    QTest::newRow("hexadecimal, C") << "0x10" << c << false;
    QTest::newRow("hexadecimal, ampersand") << "&H10" << c << false;
    QTest::newRow("currency") << "$5" << c << false;
    QTest::newRow("parentheses") << "(5)" << c << false;
    // These characters are decimal digits in Unicode, and QChar::isDigit() says yes to them. Only
    // the ASCII digits may count.
    QTest::newRow("fullwidth digits") << QString::fromUtf8("１２") << c << false;

    QTest::newRow("English, grouped") << "1,000" << english << true;
    QTest::newRow("English, grouped with fraction") << "1,234,567.5" << english << true;
    // Groups need not have three digits. What counts is a digit on both sides of each separator,
    // which is why ",5", "1," and "1,,000" below fail.
    QTest::newRow("English, loose grouping") << "1,00" << english << true;
    QTest::newRow("English, group separator first") << ",5" << english << false;
    QTest::newRow("English, group separator last") << "1," << english << false;
    QTest::newRow("English, doubled group separator") << "1,,000" << english << false;
    QTest::newRow("English, group separator in the fraction") << "1.000,5" << english << false;
    QTest::newRow("English, group separator before the exponent") << "1,e3" << english << false;

    QTest::newRow("German, decimal comma") << "2,5" << german << true;
    QTest::newRow("German, grouped") << "1.000" << german << true;
    // The same text fails in English above: there the point starts the fraction, and no group
    // separator may follow it.
    QTest::newRow("German, grouped with fraction") << "1.000,5" << german << true;
    QTest::newRow("German, English style") << "1,000.5" << german << false;
    QTest::newRow("German, two decimal commas") << "1,2,3" << german << false;

    QTest::newRow("French, own group separator") << grouped(french, 1) << french << true;
    QTest::newRow("French, plain blank is no group separator") << "1 000" << french << false;
    QTest::newRow("Swedish, own group separator") << grouped(swedish, 1) << swedish << true;
    // The value is read without a locale, so only "+" and "-" may sign it.
    QTest::newRow("Swedish, own minus sign") << swedish.negativeSign() + QLatin1Char('3') << swedish << false;
}

void TestStartNumber::readsAsNumber()
{
    QFETCH(QString, text);
    QFETCH(QLocale, locale);
    QFETCH(bool, number);
    // The leading :: is needed: inside the class the plain name finds the test slot, which takes
    // no arguments, and hides the function under test.
    QCOMPARE(::readsAsNumber(text, locale), number);
}

// There is no locale column, because the function takes only the text. Reading stops at the first
// character that does not fit, and a text without a number at its front gives 0.
void TestStartNumber::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("digits, then letters") << "12abc" << 12.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("leading zeros") << "007" << 7.0;
    QTest::newRow("leading blanks and tabs") << " \t 7" << 7.0;
    QTest::newRow("signed fraction, then letter") << "-3.5x" << -3.5;
    QTest::newRow("plus") << "+7" << 7.0;
    QTest::newRow("comma stops it") << "1,000" << 1.0;
    QTest::newRow("decimal comma stops it") << "2,5" << 2.0;
    QTest::newRow("second point stops it") << "1.2.3" << 1.2;
    QTest::newRow("blank inside stops it") << "1 2" << 1.0;
    QTest::newRow("blank after the sign") << "- 3" << 0.0;
    QTest::newRow("lone sign") << "-" << 0.0;
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("fraction alone") << ".5" << 0.5;
    QTest::newRow("point last") << "5." << 5.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("negative exponent") << "1E-2" << 0.01;
    // An exponent without digits is left out instead of spoiling the number before it: "2e" and
    // "2e+" both give 2.
    QTest::newRow("exponent without digits") << "2e" << 2.0;
    QTest::newRow("exponent sign without digits") << "2e+" << 2.0;
    QTest::newRow("exponent, then letter") << "2e1x" << 20.0;
    // Reading stops at the "x", so the value is that of the "0" before it, not 16.
    QTest::newRow("hexadecimal") << "0x10" << 0.0;
    QTest::newRow("fullwidth digits") << QString::fromUtf8("１２") << 0.0;
    // Too large a value becomes infinity, and too small a one becomes 0. Neither is reported as an
    // error at this stage.
    QTest::newRow("beyond double range") << "1e400" << std::numeric_limits<double>::infinity();
    QTest::newRow("below double range") << "1e-400" << 0.0;
}

void TestStartNumber::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // For finite doubles QCOMPARE allows a tiny relative difference, so 0.01 need not match to the
    // last bit.
    QCOMPARE(::leadingNumber(text), value);
}

void TestStartNumber::readStartNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("overflow");
    QTest::addColumn<int>("value");

    // The basic cases must come out alike in both locales. The locale's name is added to each
    // row's name to keep the names apart, as in "one, C" and "one, en_US".
    for (const QLocale& locale : {QLocale::c(), english}) {
        const QString in = QLatin1String(", ") + locale.name();
        QTest::addRow("one%s", qPrintable(in)) << "1" << locale << false << 1;
        QTest::addRow("blanks around%s", qPrintable(in)) << " 7 " << locale << false << 7;
        QTest::addRow("half rounds down to even%s", qPrintable(in)) << "2.5" << locale << false << 2;
        QTest::addRow("half rounds up to even%s", qPrintable(in)) << "3.5" << locale << false << 4;
        QTest::addRow("negative%s", qPrintable(in)) << "-3" << locale << false << -3;
        QTest::addRow("zero%s", qPrintable(in)) << "0" << locale << false << 0;
        // The leading value would be 12, but the text as a whole is no number, so the result is 1.
        QTest::addRow("number, then letters%s", qPrintable(in)) << "12abc" << locale << false << 1;
        QTest::addRow("letters%s", qPrintable(in)) << "abc" << locale << false << 1;
        QTest::addRow("empty%s", qPrintable(in)) << "" << locale << false << 1;
        // The 0 in an overflow row only fills the column; the test does not compare it.
        QTest::addRow("too large%s", qPrintable(in)) << "40000" << locale << true << 0;
    }

    const QLocale c = QLocale::c();
    QTest::newRow("English, grouped thousand reads its first group") << "1,000" << english << false << 1;
    // "1,000" alone could not tell the first group from the fallback, as both are 1. Here the 5
    // proves that the text was accepted and then read up to the comma.
    QTest::newRow("English, grouped thousands") << "5,000" << english << false << 5;
    QTest::newRow("German, decimal comma stops the value") << "2,5" << german << false << 2;
    QTest::newRow("German, grouped thousands") << "2.000" << german << false << 2;
    // German accepts "3.5" as loosely grouped digits, but the value is read without a locale as
    // three and a half, which rounds to the even 4.
    QTest::newRow("German, point is a group separator") << "3.5" << german << false << 4;
    QTest::newRow("French, own group separator") << grouped(french, 5) << french << false << 5;

    QTest::newRow("half below zero to even") << "-2.5" << c << false << -2;
    QTest::newRow("half below zero away to even") << "-3.5" << c << false << -4;
    QTest::newRow("half to zero") << "0.5" << c << false << 0;
    QTest::newRow("above half") << "2.51" << c << false << 3;
    QTest::newRow("small negative") << "-0.4" << c << false << 0;
    QTest::newRow("exponent") << "1.5e3" << c << false << 1500;
    QTest::newRow("tab kept by trimming, skipped by the value") << "\t7" << c << false << 7;
    QTest::newRow("two numbers") << "3 4" << c << false << 1;
    QTest::newRow("infinity is no number") << "inf" << c << false << 1;

    QTest::newRow("largest") << "32767" << c << false << 32767;
    QTest::newRow("just below largest half") << "32767.4" << c << false << 32767;
    // Rounding comes before the range check. 32767.5 goes to the even 32768, which is out of
    // range, while -32768.5 further down goes to the even -32768, which still fits.
    QTest::newRow("largest half rounds out") << "32767.5" << c << true << 0;
    QTest::newRow("smallest") << "-32768" << c << false << -32768;
    QTest::newRow("smallest half rounds in, to even") << "-32768.5" << c << false << -32768;
    QTest::newRow("below smallest") << "-32768.6" << c << true << 0;
    QTest::newRow("too small") << "-40000" << c << true << 0;
    QTest::newRow("too large by exponent") << "1e5" << c << true << 0;
    QTest::newRow("beyond double range") << "1e400" << c << true << 0;
    QTest::newRow("beyond double range, negative") << "-1e400" << c << true << 0;
    QTest::newRow("below double range") << "1e-400" << c << false << 0;
    // Four hundred nines exceed the largest double, about 1.8e308, so this row reaches the
    // overflow without an exponent in the text.
    QTest::newRow("many digits") << QString(400, QLatin1Char('9')) << c << true << 0;
}

void TestStartNumber::readStartNumber()
{
    QFETCH(QString, text);
    QFETCH(QLocale, locale);
    QFETCH(bool, overflow);
    QFETCH(int, value);
    const StartNumber start = ::readStartNumber(text, locale);
    QCOMPARE(start.overflow, overflow);
    // On overflow the value is left unchecked, so callers should not read a meaning into it from
    // these tests.
    if (!overflow)
        QCOMPARE(start.value, value);
}

// No application object is created: the tests handle strings and locales and need no event loop.
QTEST_APPLESS_MAIN(TestStartNumber)
#include "tst_startnumber.moc"

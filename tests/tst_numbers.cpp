// The conversions between field texts and numbers.
#include "runtime/numbers.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace corvessa;
using namespace Qt::StringLiterals;

// Checks the conversions between text and double from both sides. LeadingNumber reads the number a
// text starts with and gives 0 when there is none, NumberText writes a value with up to fifteen
// significant digits, and LocaleNumber accepts a text only as a whole, with an empty optional
// otherwise. Most tests are tables: Qt Test calls the slot ending in _data first, then runs its
// namesake once per row, where QFETCH looks columns up by name and exact type, so both slots must
// change together. The other tests call the functions directly with the default locale, while the
// tables name a locale or separator so that their rows do not depend on the machine.
class tst_Numbers : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void followsTheSystemLocale();
    void leadingNumber_data();
    void leadingNumber();
    void leadingNumberOfVeryLongText();
    void leadingNumberInALocale_data();
    void leadingNumberInALocale();
    void numberText_data();
    void numberText();
    void localeNumber_data();
    void localeNumber();
    void roundTripKeepsFifteenDigits_data();
    void roundTripKeepsFifteenDigits();
};

void tst_Numbers::followsTheSystemLocale() {
    // Results use the user's decimal separator; a test run may say which it has set up.
    const QString expected =
        qEnvironmentVariable("CORVESSA_EXPECTED_DECIMAL", QLocale::system().decimalPoint());
    // QLocale() is the default locale, which Qt takes from the system as long as nothing calls
    // setDefault. The calls below pass no locale, so this comparison shows first whether the
    // expected separator is really in force.
    QCOMPARE(QLocale().decimalPoint(), expected);
    QCOMPARE(NumberText(2.5), u"2"_s + expected + u"5"_s);
    QCOMPARE(LocaleNumber(NumberText(2.5)), std::optional(2.5));
    // Typed numbers take it as a decimal point, whole, and "." too.
    QCOMPARE(LeadingNumber(QString(u"2"_s + expected + u"5 kW"_s)), 2.5);
    QCOMPARE(LeadingNumber(u"2.5"_s), 2.5);
}

void tst_Numbers::leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("whole") << u"4000"_s << 4000.0;
    QTest::newRow("fraction") << u"73.5294117647059"_s << 73.5294117647059;
    QTest::newRow("leading blanks and tab") << u"  \t12"_s << 12.0;
    QTest::newRow("blanks only") << u"   "_s << 0.0;
    QTest::newRow("unit after number") << u"1600 cc"_s << 1600.0;
    QTest::newRow("comma stops the number where \".\" is the separator") << u"2,5"_s << 2.0;
    QTest::newRow("blank inside stops the number") << u"1 600"_s << 1.0;
    QTest::newRow("not a number") << u"abc"_s << 0.0;
    QTest::newRow("minus") << u"-3.5"_s << -3.5;
    QTest::newRow("plus") << u"+7"_s << 7.0;
    QTest::newRow("sign alone") << u"-"_s << 0.0;
    // Blanks are skipped only before the sign. After it a digit or a point has to follow at once,
    // so the 5 is never reached.
    QTest::newRow("sign then blank") << u"- 5"_s << 0.0;
    QTest::newRow("point first") << u".5"_s << 0.5;
    QTest::newRow("point last") << u"5."_s << 5.0;
    QTest::newRow("point alone") << u"."_s << 0.0;
    QTest::newRow("second point stops") << u"1.2.3"_s << 1.2;
    QTest::newRow("exponent") << u"1.5E+20"_s << 1.5e20;
    QTest::newRow("lower-case negative exponent") << u"25e-3"_s << 0.025;
    // An "e" belongs to the number only when digits follow it, after an optional sign. Otherwise
    // reading falls back to what stood before it, here 12.
    QTest::newRow("e without digits stops") << u"12e"_s << 12.0;
    QTest::newRow("e sign without digits stops") << u"12e+x"_s << 12.0;
    QTest::newRow("largest double") << u"1.7976931348623157e308"_s << 1.7976931348623157e308;
    QTest::newRow("beyond range is infinite") << u"1e999"_s << inf;
    QTest::newRow("negative beyond range") << u"-1e999"_s << -inf;
    QTest::newRow("beyond range, upper-case signed exponent") << u"1.5E+400"_s << inf;
    QTest::newRow("too small, upper-case signed exponent") << u"1.5E-400"_s << 0.0;
    QTest::newRow("two signs") << u"+-5"_s << 0.0;
    QTest::newRow("infinity is not a number") << u"inf"_s << 0.0;
    // The exponent itself, about 1e20, does not fit a 64-bit integer, whose limit is near 1.8e19
    // even unsigned. The result still has to be infinity, not whatever a wrapped exponent would
    // give.
    QTest::newRow("huge exponent") << u"1e99999999999999999999"_s << inf;
    QTest::newRow("too small is zero") << u"1e-999"_s << 0.0;
    // Zero digits outweigh the exponent: the value is 0, although 1e99999 would be infinite.
    QTest::newRow("zero with huge exponent") << u"0e99999"_s << 0.0;
    // This is the smallest positive double. It has to survive, while 1e-999 above becomes 0.
    QTest::newRow("subnormal") << u"4.9e-324"_s << 4.9e-324;
    QTest::newRow("full-width digits are not digits") << u"１２"_s << 0.0;
    // Long runs of digits, where the value depends on where the digits and the exponent sit.
    const QString zeros400(400, u'0');
    // The value is 9e-401, far below the smallest double, so it is 0 although its last digit is
    // not.
    QTest::newRow("400 zeros after the point, then 9: tiny") << u"0."_s + zeros400 + u"9"_s << 0.0;
    QTest::newRow("400 nines then 1: beyond the largest double")
        << QString(400, u'9') + u"1"_s << inf;
    // The digits alone make 1e400 and the exponent changes nothing. Taking the minus sign as a
    // mark of a tiny value would wrongly give 0.
    QTest::newRow("1 and 400 zeros, exponent -000") << u"1"_s + zeros400 + u"e-000"_s << inf;
    // Digits and exponent must be weighed together: 1e400 times 1e-400 is 1, though neither factor
    // fits a double.
    QTest::newRow("1 and 400 zeros, exponent -400") << u"1"_s + zeros400 + u"e-400"_s << 1.0;
    // The digits stand for 1e-501, so the exponent lifts the value only to 1e-401, which is still
    // 0.
    QTest::newRow("500 zeros after the point, then 1e100: tiny")
        << u"0."_s + QString(500, u'0') + u"1e100"_s << 0.0;
    // Here 1e-401 times 1e400 leaves 0.1, so the zeros after the point have to be counted exactly.
    QTest::newRow("400 zeros after the point, then 1e400")
        << u"0."_s + zeros400 + u"1e400"_s << 0.1;
    QTest::newRow("400 nines after the point") << u"0."_s + QString(400, u'9') << 1.0;
}

void tst_Numbers::leadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    // QCOMPARE allows doubles a small relative difference, but an expected 0 matches only zero and
    // an expected infinity only one of the same sign.
    QCOMPARE(LeadingNumber(text, QLocale::c()), expected);
}

// Typed text in locales whose decimal separator is "," or ".", or one of several characters as
// Windows lets a user set: the locale's separator is a decimal point, and "." is one everywhere.
void tst_Numbers::leadingNumberInALocale_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<double>("expected");
    const QString comma = QLocale(QLocale::Italian, QLocale::Italy).decimalPoint();
    const QString point = QLocale(QLocale::English, QLocale::UnitedStates).decimalPoint();
    QTest::newRow(",: a decimal comma") << u"73,5"_s << comma << 73.5;
    QTest::newRow(",: a unit after it") << u"72,5 CV"_s << comma << 72.5;
    QTest::newRow(",: a whole number and a unit") << u"1600 cc"_s << comma << 1600.0;
    QTest::newRow(",: a second comma stops") << u"2,5,1"_s << comma << 2.5;
    QTest::newRow(",: comma first") << u",5"_s << comma << 0.5;
    QTest::newRow(",: comma alone") << u","_s << comma << 0.0;
    QTest::newRow(",: a point still") << u"1.5"_s << comma << 1.5;
    // The point is taken as the decimal point, so the comma would be a second one and ends the
    // number: 1.600 is 1.6, not 1600.5.
    QTest::newRow(",: both, the first that cannot continue stops") << u"1.600,5"_s << comma << 1.6;
    QTest::newRow(",: grouping is not read") << u"1.600"_s << comma << 1.6;
    QTest::newRow(",: negative") << u"-3,5"_s << comma << -3.5;
    QTest::newRow(",: exponent") << u"1,5E+3"_s << comma << 1500.0;
    QTest::newRow(",: its own result") << u"32,6620822676198"_s << comma << 32.6620822676198;
    QTest::newRow(".: a comma stops") << u"2,5"_s << point << 2.0;
    QTest::newRow(".: grouping is not read") << u"1,600"_s << point << 1.0;
    QTest::newRow(".: a point") << u"1.5"_s << point << 1.5;
    QTest::newRow("<,>: read whole") << u"2<,>5"_s << u"<,>"_s << 2.5;
    // Only "<," is there, not the whole separator, so none of it counts and the number ends at 2.
    QTest::newRow("<,>: a part of it stops") << u"2<,5"_s << u"<,>"_s << 2.0;
    QTest::newRow("<,>: a point still") << u"2.5<,>1"_s << u"<,>"_s << 2.5;
    QTest::newRow("<,>: first") << u"<,>25 kW"_s << u"<,>"_s << 0.25;
}

void tst_Numbers::leadingNumberInALocale() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(double, expected);
    QCOMPARE(LeadingNumber(text, separator), expected);
    // Rows with a comma run again through the overload that takes a QLocale, which must agree with
    // the one given the bare separator.
    if (separator == QLocale(QLocale::Italian, QLocale::Italy).decimalPoint()) {
        QCOMPARE(LeadingNumber(text, QLocale(QLocale::Italian, QLocale::Italy)), expected);
    }
}

void tst_Numbers::leadingNumberOfVeryLongText() {
    // These calls use the default locale, yet their results do not depend on it: the texts hold no
    // separator but ".", which is accepted everywhere.
    QCOMPARE(LeadingNumber(QString(32000, u'9')), std::numeric_limits<double>::infinity());
    QCOMPARE(LeadingNumber(QString(u"0."_s + QString(32000, u'0') + u"1"_s)), 0.0);
    QCOMPARE(LeadingNumber(QString(QString(32000, u'0') + u"42"_s)), 42.0);
    const double negativeZero = LeadingNumber(u"-0"_s);
    QCOMPARE(negativeZero, 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus was kept.
    QVERIFY(std::signbit(negativeZero));
}

void tst_Numbers::numberText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    const QLocale c = QLocale::c();
    const QLocale it(QLocale::Italian, QLocale::Italy);
    QTest::newRow("C: whole value has no separator") << 8800000.0 << c << u"8800000"_s;
    QTest::newRow("it_IT: whole value has no grouping") << 8800000.0 << it << u"8800000"_s;
    QTest::newRow("C: fifteen significant digits")
        << 8800000 / 122466.166340089 << c << u"71.8565809887636"_s;
    QTest::newRow("it_IT: locale separator")
        << 8800000 / 122466.166340089 << it << u"71,8565809887636"_s;
    QTest::newRow("C: no trailing zeros") << 136.36364 << c << u"136.36364"_s;
    QTest::newRow("C: negative") << -0.25 << c << u"-0.25"_s;
    QTest::newRow("C: negative zero shows as zero") << -0.0 << c << u"0"_s;
    QTest::newRow("C: large uses an exponent") << 1e20 << c << u"1E+20"_s;
    QTest::newRow("C: last whole without exponent")
        << 999999999999999.0 << c << u"999999999999999"_s;
    QTest::newRow("C: rounds up into an exponent") << 9999999999999999.0 << c << u"1E+16"_s;
    QTest::newRow("it_IT: small uses an exponent") << 0.000012 << it << u"1,2E-05"_s;
    // Rounding to fifteen digits goes up, past the largest double. Reading this text back
    // therefore gives infinity, as the last row of localeNumber_data expects.
    QTest::newRow("C: largest double") << 1.7976931348623157e308 << c << u"1.79769313486232E+308"_s;
}

void tst_Numbers::numberText() {
    QFETCH(double, value);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(NumberText(value, locale), expected);
}

void tst_Numbers::localeNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");

    const QLocale c = QLocale::c();
    const QLocale it(QLocale::Italian, QLocale::Italy);
    QTest::newRow("C: point") << u"71.8565809887636"_s << c << true << 71.8565809887636;
    QTest::newRow("it_IT: comma") << u"71,8565809887636"_s << it << true << 71.8565809887636;
    QTest::newRow("it_IT: exponent") << u"1,2E-05"_s << it << true << 0.000012;
    // Unlike LeadingNumber, LocaleNumber does not take "." as a decimal point in every locale.
    QTest::newRow("it_IT: point is not its separator") << u"1.5"_s << it << false << 0.0;
    QTest::newRow("C: comma is not its separator") << u"1,5"_s << c << false << 0.0;
    QTest::newRow("C: whole text only") << u"12 CV"_s << c << false << 0.0;
    QTest::newRow("C: empty") << QString() << c << false << 0.0;
    QTest::newRow("C: beyond range")
        << u"1.79769313486232E+308"_s << c << true << std::numeric_limits<double>::infinity();
}

void tst_Numbers::localeNumber() {
    QFETCH(QString, text);
    QFETCH(QLocale, locale);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    const std::optional<double> value = LocaleNumber(text, locale);
    // A failed QCOMPARE returns from the test, so the value below is read only when there is one.
    // In rows that are not valid, the expected 0.0 is just a filler.
    QCOMPARE(value.has_value(), valid);
    if (valid) {
        QCOMPARE(*value, expected);
    }
}

void tst_Numbers::roundTripKeepsFifteenDigits_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("pi") << 3.14159265358979323846 << 3.14159265358979;
    QTest::newRow("third") << 1.0 / 3.0 << 0.333333333333333;
    // The sixteenth digit is a 6, so the fifteenth rounds up from 5 to 6.
    QTest::newRow("tiny") << 1.23456789012345678e-300 << 1.23456789012346e-300;
}

void tst_Numbers::roundTripKeepsFifteenDigits() {
    QFETCH(double, value);
    QFETCH(double, rounded);
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Italian, QLocale::Italy),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        // Writing and reading must share a locale, since a text with a decimal comma is refused
        // under the C locale. An empty optional never equals a number, so a refused text fails
        // here too.
        QCOMPARE(LocaleNumber(NumberText(value, locale), locale), rounded);
    }
}

// This main creates no application object, so a test added here cannot rely on one or on its event
// loop.
QTEST_APPLESS_MAIN(tst_Numbers)
#include "tst_numbers.moc"

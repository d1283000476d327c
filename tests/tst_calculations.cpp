// The horsepower estimate, the weight-to-power ratio and the power conversions, in the "." and the
// "," locale.
#include "converters/conversions.h"
#include "main_window/calculations.h"
#include "support/scopedenvironment.h"

#include <QTest>

using namespace corvessa;
using namespace Qt::StringLiterals;

// Checks the calculations as functions from text to text, with no window involved. Each test takes
// a row, puts the row's locale in force, calls one function and compares what comes back with
// exact strings, so rounding and number format are tested along with the arithmetic. Results that
// carry messages go through CompareOutcome(); AddPercent() returns only a text and a failure,
// which its test compares itself. The declaration below lets EngineType be stored in a data
// column.
Q_DECLARE_METATYPE(corvessa::EngineType)

namespace {

// Fixed locales, one writing decimals with a point and one with a comma, keep the rows independent
// of the machine's settings.
const QLocale kC = QLocale::c();
const QLocale kItalian(QLocale::Italian, QLocale::Italy);

// An outcome as three comparable columns: no result written is the empty text, no failure too.
void CompareOutcome(const CalculationOutcome& outcome, const QStringList& messages,
                    const QString& result, const QString& failure) {
    // A failing QCOMPARE returns from this helper only, not from the test that called it, so the
    // call should stay the last step of a test.
    QCOMPARE(outcome.messages, messages);
    QCOMPARE(outcome.result.value_or(QString()), result);
    QCOMPARE(outcome.failure ? FailureMessage(*outcome.failure) : QString(), failure);
}

// The messages are spelled out here, not taken from FailureMessage(), so a change in their wording
// makes the tests fail.
const QString kOverflow = u"Errore di calcolo: risultato troppo grande"_s;
const QString kDivisionByZero = u"Errore di calcolo: divisione per zero"_s;
const QString kInvalid = u"Errore di calcolo: operazione non valida"_s;

}  // namespace

class tst_Calculations : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void calculateCV_data();
    void calculateCV();
    void addPercent_data();
    void addPercent();
    void calculateWeightPerCV_data();
    void calculateWeightPerCV();
    void convertPower_data();
    void convertPower();
};

void tst_Calculations::calculateCV_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("displacement");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<bool>("fourValves");
    QTest::addColumn<EngineType>("engine");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("failure");

    const QStringList none;
    for (const auto& [locale, tag] : {std::pair{kC, "C"}, std::pair{kItalian, "it_IT"}}) {
        // Rewrites an expected number for the locale: "71.8565809887636" becomes
        // "71,8565809887636" in Italian. It works on a copy because replace() changes the string
        // in place.
        const auto shown = [&locale](const QString& text) {
            return QString(text).replace(u'.', locale.decimalPoint());
        };
        // Without extras the result grows with the product of the two inputs: 4000 x 2200 is 2.2
        // times 1600 x 2500, and 71.8565809887636 is 2.2 times the 32.6620822676198 expected
        // below.
        QTest::addRow("%s: 4000 x 2200", tag)
            << locale << u"4000"_s << u"2200"_s << false << EngineType::None << none
            << shown(u"71.8565809887636"_s) << QString();
        // Four valves add 7 percent: 71.8565809887636 x 1.07 = 76.886541657977.
        QTest::addRow("%s: 4000 x 2200, 4 valvole", tag)
            << locale << u"4000"_s << u"2200"_s << true << EngineType::None << none
            << shown(u"76.886541657977"_s) << QString();
        // The turbo adds 21 percent to the figure already raised for the valves: 76.886541657977 x
        // 1.21 = 93.0327154061522. Adding the percentages first, 28 in all, would give about
        // 91.98.
        QTest::addRow("%s: 4000 x 2200, 4 valvole, turbo", tag)
            << locale << u"4000"_s << u"2200"_s << true << EngineType::Turbocharged << none
            << shown(u"93.0327154061522"_s) << QString();
        QTest::addRow("%s: 1600 x 2500, aspirato", tag)
            << locale << u"1600"_s << u"2500"_s << false << EngineType::Aspirated << none
            << shown(u"32.6620822676198"_s) << QString();
        // The intercooler adds 40 percent to the 32.6620822676198 of the aspirated engine, which
        // itself gets no increase.
        QTest::addRow("%s: 1600 x 2500, turbo intercooler", tag)
            << locale << u"1600"_s << u"2500"_s << false << EngineType::TurboIntercooler << none
            << shown(u"45.7269151746677"_s) << QString();
    }
    // A typed decimal comma is a decimal point where the locale writes decimals with it.
    QTest::newRow("C: a typed comma stops the number")
        << kC << u"1600,9"_s << u"2500"_s << false << EngineType::None << none
        << u"32.6620822676198"_s << QString();
    QTest::newRow("it_IT: a typed decimal comma")
        << kItalian << u"1600,9"_s << u"2500"_s << false << EngineType::None << none
        << u"32,6804546888954"_s << QString();
    // An empty box brings its message but does not end the calculation: it counts as zero and "0"
    // is still written. The messages come in the order displacement, speed.
    QTest::newRow("C: both empty, 4 valvole, intercooler")
        << kC << QString() << QString() << true << EngineType::TurboIntercooler
        << QStringList{u"Inserire la cilindrata"_s, u"Inserire il regime"_s} << u"0"_s << QString();
    QTest::newRow("C: speed empty") << kC << u"1600"_s << QString() << false << EngineType::None
                                    << QStringList{u"Inserire il regime"_s} << u"0"_s << QString();
    // Blanks also count as zero, but without a message, since the text is not empty.
    QTest::newRow("C: blanks are not empty")
        << kC << u"  "_s << u" "_s << false << EngineType::None << none << u"0"_s << QString();
    QTest::newRow("C: unit after the number")
        << kC << u"1600 cc"_s << u"2500 giri"_s << false << EngineType::None << none
        << u"32.6620822676198"_s << QString();
    // The sign of a negative zero must not reach the result.
    QTest::newRow("C: negative zero") << kC << u"-0"_s << u"2200"_s << false
                                      << EngineType::Turbocharged << none << u"0"_s << QString();
    QTest::newRow("C: product overflows") << kC << u"1e308"_s << u"10"_s << false
                                          << EngineType::None << none << QString() << kOverflow;
    QTest::newRow("C: typed number beyond range")
        << kC << u"1e999"_s << u"2"_s << false << EngineType::None << none << QString()
        << kOverflow;
    // The first number is read as infinity, and infinity times zero is not a number, hence the
    // invalid operation in place of an overflow.
    QTest::newRow("C: infinity times zero")
        << kC << u"1e999"_s << u"0"_s << false << EngineType::None << none << QString() << kInvalid;
    // The number typed is the largest double. Rounded to 15 significant digits it becomes
    // 1.79769313486232E+308, which lies beyond the range, so even multiplying by 1 overflows.
    QTest::newRow("C: product rounds beyond the largest double")
        << kC << u"1.7976931348623157e308"_s << u"1"_s << false << EngineType::None << none
        << QString() << kOverflow;
    // Shows both increases on a huge value, 1.07 x 1.4 = 1.498 times the plain result, written
    // with a capital E and a signed exponent.
    QTest::newRow("C: very large result uses an exponent")
        << kC << u"1e200"_s << u"1e100"_s << true << EngineType::TurboIntercooler << none
        << u"1.22319498092236E+295"_s << QString();
    QTest::newRow("C: 32000 digits") << kC << QString(32000, u'9') << u"1"_s << false
                                     << EngineType::None << none << QString() << kOverflow;
    for (const QLocale& locale : {kC, kItalian}) {
        const QString name = locale == kC ? u"C"_s : u"it_IT"_s;
        // The number has 401 digits, while the largest double has 309.
        QTest::newRow(qPrintable(name + u": 400 nines then 1, beyond the largest double"_s))
            << locale << QString(400, u'9') + u"1"_s << u"2"_s << false << EngineType::None << none
            << QString() << kOverflow;
        // The value is far below the smallest double and becomes zero. In the Italian rows the
        // point must not be skipped as a group separator: that would leave 9, and a result above
        // zero.
        QTest::newRow(qPrintable(name + u": tiny displacement of 400 zeros after the point"_s))
            << locale << u"0."_s + QString(400, u'0') + u"9"_s << u"2200"_s << true
            << EngineType::Turbocharged << none << u"0"_s << QString();
    }
}

void tst_Calculations::calculateCV() {
    QFETCH(QLocale, locale);
    QFETCH(QString, displacement);
    QFETCH(QString, speed);
    QFETCH(bool, fourValves);
    QFETCH(EngineType, engine);
    QFETCH(QStringList, messages);
    QFETCH(QString, result);
    QFETCH(QString, failure);
    // Held in a named variable so that it lasts to the end of the test; an unnamed temporary would
    // be gone before the calculation.
    const ScopedLocale scopedLocale(locale);
    CompareOutcome(CalculateCV({displacement, speed, fourValves, engine}), messages, result,
                   failure);
}

// The text is written as the locale writes it, because AddPercent() takes a result already
// formatted for display.
void tst_Calculations::addPercent_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("failure");
    QTest::newRow("C: seven percent")
        << kC << u"71.8565809887636"_s << 7.0 << u"76.886541657977"_s << QString();
    QTest::newRow("it_IT: seven percent")
        << kItalian << u"71,8565809887636"_s << 7.0 << u"76,886541657977"_s << QString();
    QTest::newRow("it_IT: exponent form")
        << kItalian << u"1,5E+20"_s << 40.0 << u"2,1E+20"_s << QString();
    // The text itself is still within range; it is the additional 40 percent that passes the
    // largest double.
    QTest::newRow("C: increase overflows")
        << kC << u"1.7976931348623E+308"_s << 40.0 << QString() << kOverflow;
    // Here a text that is no number is a failure, while the same "abc" typed into a conversion
    // counts as zero.
    QTest::newRow("C: not a text the program wrote")
        << kC << u"abc"_s << 7.0 << QString() << kInvalid;
}

void tst_Calculations::addPercent() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(double, percent);
    QFETCH(QString, result);
    QFETCH(QString, failure);
    const ScopedLocale scopedLocale(locale);
    const CheckedText raised = AddPercent(text, percent);
    QCOMPARE(raised.text, result);
    QCOMPARE(raised.failure ? FailureMessage(*raised.failure) : QString(), failure);
}

void tst_Calculations::calculateWeightPerCV_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("failure");

    const QString weightMessage = u"Inserire il peso del trattore in kg"_s;
    const QString powerMessage = u"Inserire i CV del trattore"_s;
    QTest::newRow("C: 3500 / 72") << kC << u"3500"_s << u"72"_s << QStringList()
                                  << u"48.6111111111111"_s << QString();
    QTest::newRow("it_IT: 3500 / 72")
        << kItalian << u"3500"_s << u"72"_s << QStringList() << u"48,6111111111111"_s << QString();
    // With the power missing there is no division, so there is neither a result nor a failure,
    // just the messages.
    QTest::newRow("C: both empty")
        << kC << QString() << QString() << QStringList{weightMessage, powerMessage} << QString()
        << QString();
    // An empty weight is reported and then counts as zero, so 0 / 80 still gives "0".
    QTest::newRow("C: weight empty")
        << kC << QString() << u"80"_s << QStringList{weightMessage} << u"0"_s << QString();
    QTest::newRow("C: power empty")
        << kC << u"3500"_s << QString() << QStringList{powerMessage} << QString() << QString();
    QTest::newRow("C: power zero")
        << kC << u"3500"_s << u"0"_s << QStringList() << QString() << kDivisionByZero;
    // Text that is no number counts as zero, and as it is not empty there is no message before the
    // failed division.
    QTest::newRow("C: power not a number")
        << kC << u"3500"_s << u"abc"_s << QStringList() << QString() << kDivisionByZero;
    // Zero divided by zero is an invalid operation, not a division by zero; the message for the
    // empty weight is kept beside the failure.
    QTest::newRow("C: zero by zero")
        << kC << QString() << u"abc"_s << QStringList{weightMessage} << QString() << kInvalid;
    // 1e308 / 0.001 would be 1e311, beyond the largest double.
    QTest::newRow("C: ratio overflows")
        << kC << u"1e308"_s << u"0.001"_s << QStringList() << QString() << kOverflow;
}

void tst_Calculations::calculateWeightPerCV() {
    QFETCH(QLocale, locale);
    QFETCH(QString, weight);
    QFETCH(QString, power);
    QFETCH(QStringList, messages);
    QFETCH(QString, result);
    QFETCH(QString, failure);
    const ScopedLocale scopedLocale(locale);
    CompareOutcome(CalculateWeightPerCV(weight, power), messages, result, failure);
}

void tst_Calculations::convertPower_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("toKw");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("failure");
    // CV are divided by 1.36: 100 / 1.36 = 73.5294117647059.
    QTest::newRow("C: 100 CV") << kC << true << u"100"_s << QStringList() << u"73.5294117647059"_s
                               << QString();
    QTest::newRow("it_IT: 100 CV")
        << kItalian << true << u"100"_s << QStringList() << u"73,5294117647059"_s << QString();
    // Kilowatts are multiplied by 1.3636364, which is not the inverse of the other direction, so
    // 73.5294117647059 comes back as 100.267382352941 in the row below.
    QTest::newRow("C: 100 kW") << kC << false << u"100"_s << QStringList() << u"136.36364"_s
                               << QString();
    QTest::newRow("C: there and back is not the same")
        << kC << false << u"73.5294117647059"_s << QStringList() << u"100.267382352941"_s
        << QString();
    QTest::newRow("C: not a number")
        << kC << true << u"abc"_s << QStringList() << u"0"_s << QString();
    // An empty input ends with its message and no result, unlike the horsepower estimate, which
    // still writes "0".
    QTest::newRow("C: empty CV") << kC << true << QString() << QStringList{u"Inserisci i CV"_s}
                                 << QString() << QString();
    QTest::newRow("C: empty kW") << kC << false << QString() << QStringList{u"Inserisci i Kw"_s}
                                 << QString() << QString();
    QTest::newRow("C: kW overflow")
        << kC << false << u"1.7e308"_s << QStringList() << QString() << kOverflow;
    // The number is read as negative infinity, which counts as an overflow just as the positive
    // one does.
    QTest::newRow("C: CV beyond range")
        << kC << true << u"-1e999"_s << QStringList() << QString() << kOverflow;
}

void tst_Calculations::convertPower() {
    QFETCH(QLocale, locale);
    QFETCH(bool, toKw);
    QFETCH(QString, input);
    QFETCH(QStringList, messages);
    QFETCH(QString, result);
    QFETCH(QString, failure);
    const ScopedLocale scopedLocale(locale);
    CompareOutcome(ConvertPower(input, toKw ? ConverterKind::CvToKw : ConverterKind::KwToCv),
                   messages, result, failure);
}

// No application object is created, since text and locale handling need none.
QTEST_APPLESS_MAIN(tst_Calculations)
#include "tst_calculations.moc"

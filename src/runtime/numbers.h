// Conversions between field texts and numbers, and the empty-field test.
//
// Typed input is read with LeadingNumber, which takes "." as a decimal point in every locale, and
// the locale's own decimal separator as one too, and never fails. Results are written with
// NumberText in the user's locale, and a text the program wrote is read back with LocaleNumber, so
// a result survives the round trip in every locale.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace corvessa {

// The number the text begins with, after leading blanks and an optional sign. "." is a decimal
// point, and so is the locale's decimal separator where it is another ("73,5" is 73.5 in Italy,
// 73 where the separator is "."; a separator of several characters is read whole); digit
// grouping is never read. An exponent ("1.5E+20") is read; reading stops at the first character
// that cannot continue the number ("1.600,5" is 1.6). A text that does not begin with a number
// gives 0. A number beyond the range of a double gives an infinity of its sign, one too small to
// represent gives zero.
double LeadingNumber(QStringView text, const QLocale& locale = QLocale());

// The same, with DECIMALSEPARATOR as the locale's decimal separator.
double LeadingNumber(QStringView text, QStringView decimalSeparator);

// The whole text read as a number with the locale's decimal separator, as NumberText writes it;
// nothing when the text is not such a number.
std::optional<double> LocaleNumber(QStringView text, const QLocale& locale = QLocale());

// The value with at most 15 significant digits, no trailing zeros, no digit grouping and the
// locale's decimal separator. Very large and very small magnitudes use an exponent ("1E+20").
QString NumberText(double value, const QLocale& locale = QLocale());

// A field is empty only when its text is exactly the empty text: blanks are not empty.
inline bool IsEmpty(QStringView text) {
    return text.isEmpty();
}

}  // namespace corvessa

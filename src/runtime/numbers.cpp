// Conversions between field texts and numbers.
#include "numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace corvessa {
namespace {

// A number recognised at the start of a text, in the plain ASCII form std::from_chars reads.
struct ScannedNumber {
    qsizetype length = 0;  // characters of the text that belong to the number
    bool hasDigits = false;
    bool negative = false;
    std::string plain;  // digits, ".", and "e" with the exponent, without the sign
    // Decimal exponent of the first significant digit, saturated; meaningful when not zero.
    long long magnitude = 0;
    bool zero = true;
};

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Scans "[sign] digits [separator digits] [e [sign] digits]" at the start of the text. The
// exponent counts only when at least one digit follows the "e".
ScannedNumber Scan(QStringView text, QStringView separator) {
    ScannedNumber n;
    qsizetype i = 0;
    const qsizetype size = text.size();
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        n.negative = text[i] == u'-';
        ++i;
    }
    long long integerDigits = 0;  // significant digits before the separator
    long long leadingFractionZeros = 0;
    for (; i < size && IsDigit(text[i]); ++i) {
        n.hasDigits = true;
        if (text[i] != u'0' || !n.zero) {
            n.zero = false;
            ++integerDigits;
        }
        n.plain.push_back(char(text[i].unicode()));
    }
    if (!separator.isEmpty() && text.sliced(i).startsWith(separator)) {
        qsizetype j = i + separator.size();
        bool fractionDigits = false;
        std::string fraction = ".";
        for (; j < size && IsDigit(text[j]); ++j) {
            fractionDigits = true;
            if (n.zero && text[j] == u'0') {
                ++leadingFractionZeros;
            } else {
                n.zero = false;
            }
            fraction.push_back(char(text[j].unicode()));
        }
        if (n.hasDigits || fractionDigits) {
            n.hasDigits = true;
            n.plain += fraction;
            i = j;
        }
    }
    if (!n.hasDigits) {
        return {};
    }
    long long exponent = 0;
    if (i < size && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < size && (text[j] == u'+' || text[j] == u'-')) {
            negativeExponent = text[j] == u'-';
            ++j;
        }
        if (j < size && IsDigit(text[j])) {
            std::string digits = negativeExponent ? "e-" : "e";
            for (; j < size && IsDigit(text[j]); ++j) {
                digits.push_back(char(text[j].unicode()));
                exponent = std::min(exponent * 10 + (text[j].unicode() - u'0'), 1'000'000'000LL);
            }
            if (negativeExponent) {
                exponent = -exponent;
            }
            n.plain += digits;
            i = j;
        }
    }
    n.magnitude = (integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1)) + exponent;
    n.length = i;
    return n;
}

double Value(const ScannedNumber& n) {
    if (!n.hasDigits || n.zero) {
        return n.negative ? -0.0 : 0.0;
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(n.plain.data(), n.plain.data() + n.plain.size(), value);
    if (error == std::errc::result_out_of_range) {
        value = n.magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return n.negative ? -value : value;
}

}  // namespace

double LeadingNumber(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t' ||
                                   text[start] == u'\n' || text[start] == u'\r')) {
        ++start;
    }
    return Value(Scan(text.sliced(start), u"."));
}

std::optional<double> LocaleNumber(QStringView text, const QLocale& locale) {
    const QString separator = locale.decimalPoint();
    const ScannedNumber n = Scan(text, separator);
    if (!n.hasDigits || n.length != text.size()) {
        return std::nullopt;
    }
    return Value(n);
}

QString NumberText(double value, const QLocale& locale) {
    if (value == 0) {
        return QStringLiteral("0");  // also for -0, which a user would not expect to see
    }
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    text.replace(u'e', u'E');
    const QString separator = locale.decimalPoint();
    if (separator != u".") {
        text.replace(u'.', separator);
    }
    return text;
}

}  // namespace corvessa

// libFuzzer target for the number services. The first byte picks the locale; the rest is a typed
// text (UTF-8) and, read as 8 bytes, a double. Checks properties, not just survival:
// - LeadingNumber never fails, never gives NaN, and reads only a prefix: what follows a character
//   that cannot continue a number changes nothing;
// - NumberText gives at most 15 significant digits, no trailing zeros, no grouping and the locale's
//   separator at most once;
// - reading back what NumberText wrote gives the value rounded to 15 significant digits.
#include "runtime/numbers.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace corvessa;

namespace {

const QLocale& PickLocale(std::uint8_t selector) {
    static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::Italian, QLocale::Italy),
                                      QLocale(QLocale::German, QLocale::Germany),
                                      QLocale(QLocale::Arabic, QLocale::Egypt)};
    return locales[selector % std::size(locales)];
}

[[noreturn]] void Fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "property failed: %s: %s\n", what, qPrintable(detail));
    std::abort();
}

// The value rounded to 15 significant digits by the C library, independently of NumberText.
double RoundedTo15Digits(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.14e", value);
    return std::strtod(text, nullptr);
}

void CheckLeadingNumber(const QString& text) {
    const double value = LeadingNumber(text);
    if (std::isnan(value)) {
        Fail("LeadingNumber gave NaN", text);
    }
    const double followed = LeadingNumber(QString(text + QStringLiteral("#1e5")));
    if (!(followed == value && std::signbit(followed) == std::signbit(value))) {
        Fail("LeadingNumber read past the number", text);
    }
}

void CheckNumberText(double value, const QLocale& locale) {
    if (!std::isfinite(value)) {
        return;  // results are checked for overflow and invalid operations before they are shown
    }
    const QString text = NumberText(value, locale);
    const QString separator = locale.decimalPoint();
    const qsizetype exponent = text.indexOf(u'E');
    const QString mantissa = exponent < 0 ? text : text.left(exponent);
    if (text.count(separator) > 1 || text.contains(locale.groupSeparator()) ||
        (separator != QStringLiteral(".") && text.contains(u'.'))) {
        Fail("NumberText separators", text);
    }
    int significant = 0;
    bool leading = true;
    for (const QChar c : mantissa) {
        if (c.isDigit() && (c != u'0' || !leading)) {
            leading = false;
            ++significant;
        }
    }
    if (significant > 15) {
        Fail("NumberText gave more than 15 significant digits", text);
    }
    if (mantissa.contains(separator) && (mantissa.endsWith(u'0') || mantissa.endsWith(separator))) {
        Fail("NumberText left trailing zeros", text);
    }
    const std::optional<double> read = LocaleNumber(text, locale);
    if (!read || *read != RoundedTo15Digits(value)) {
        Fail("reading back NumberText's text", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const QLocale& locale = PickLocale(data[0]);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    CheckLeadingNumber(text);
    CheckNumberText(LeadingNumber(text), locale);
    if (size >= 9) {
        double raw = 0;
        std::memcpy(&raw, data + 1, sizeof raw);
        CheckNumberText(raw, locale);
    }
    // Whatever the text, reading it with the locale never fails on the way.
    (void)LocaleNumber(text, locale);
    return 0;
}

// Conversions between field texts and numbers.
#include "numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace corvessa {
namespace {

// The characters at the start of the text that a number can be made of, as ASCII, with each
// decimal point (SEPARATOR, or OTHER where given) as ".": digits, decimal points, exponent letters
// and signs. std::from_chars then reads the number among them: "[digits][.digits]" with at least
// one digit, and an exponent only when digits follow the "e".
struct NumberCharacters {
    std::string plain;
    std::vector<qsizetype> ends;  // for each character of PLAIN, where it ends in the text

    NumberCharacters(QStringView text, QStringView separator, QStringView other) {
        qsizetype i = 0;
        while (i < text.size()) {
            const char16_t c = text[i].unicode();
            if ((c >= u'0' && c <= u'9') || c == u'e' || c == u'E' || c == u'+' || c == u'-') {
                plain += char(c);
                ++i;
            } else if (!separator.isEmpty() && text.sliced(i).startsWith(separator)) {
                plain += '.';
                i += separator.size();
            } else if (!other.isEmpty() && text.sliced(i).startsWith(other)) {
                plain += '.';
                i += other.size();
            } else {
                break;
            }
            ends.push_back(i);
        }
    }
};

struct ReadNumber {
    qsizetype length = 0;  // characters of the text that belong to the number; 0 for none
    double value = 0;
};

// Whether a number from_chars found out of range is too large (rather than too small): the
// decimal exponent of its first significant digit is positive.
bool BeyondLargest(std::string_view plain) {
    const std::size_t e = plain.find_first_of("eE");
    const std::string_view mantissa = plain.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    long long magnitude = first < point ? static_cast<long long>(point - first) - 1
                                        : -static_cast<long long>(first - point);
    if (e != std::string_view::npos) {
        long long exponent = 0;
        const bool negative = plain[e + 1] == '-';
        const bool signed_ = negative || plain[e + 1] == '+';
        for (const char c : plain.substr(e + (signed_ ? 2 : 1))) {
            exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
        }
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
}

// Reads the number at the start of the text: an optional sign, then what std::from_chars reads,
// with SEPARATOR (and OTHER, where given) as the decimal point. A number beyond the range of a
// double is an infinity of its sign, one too small is zero.
ReadNumber Read(QStringView text, QStringView separator, QStringView other = {}) {
    qsizetype signLength = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        signLength = 1;
    }
    const NumberCharacters characters(text.sliced(signLength), separator, other);
    const std::string& plain = characters.plain;
    if (plain.empty() || plain.front() == '-' || plain.front() == '+') {
        return {};  // no digits, or a second sign
    }
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error == std::errc::invalid_argument) {
        return {};
    }
    if (error == std::errc::result_out_of_range) {
        value = BeyondLargest({plain.data(), std::size_t(end - plain.data())})
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    }
    // Characters read, counting each decimal point as many characters as it has.
    const auto read = std::size_t(end - plain.data());
    const qsizetype length = read == 0 ? 0 : characters.ends[read - 1];
    return {signLength + length, negative ? -value : value};
}

}  // namespace

double LeadingNumber(QStringView text, const QLocale& locale) {
    return LeadingNumber(text, locale.decimalPoint());
}

double LeadingNumber(QStringView text, QStringView decimalSeparator) {
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t' ||
                                   text[start] == u'\n' || text[start] == u'\r')) {
        ++start;
    }
    return Read(text.sliced(start), u".",
                decimalSeparator == u"." ? QStringView() : decimalSeparator)
        .value;
}

std::optional<double> LocaleNumber(QStringView text, const QLocale& locale) {
    const ReadNumber n = Read(text, locale.decimalPoint());
    if (n.length == 0 || n.length != text.size()) {
        return std::nullopt;
    }
    return n.value;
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
    return text.replace(u'.', locale.decimalPoint());
}

}  // namespace corvessa

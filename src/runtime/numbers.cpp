// Conversions between field texts and numbers.
#include "numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace corvessa {
namespace {

// The characters besides the separator that a number's text can hold: digits, exponent, signs.
constexpr auto kNumberCharacters = [] {
    std::array<bool, 128> table{};
    for (char c = '0'; c <= '9'; ++c) {
        table[std::size_t(c)] = true;
    }
    for (char c : {'e', 'E', '+', '-'}) {
        table[std::size_t(c)] = true;
    }
    return table;
}();

// Copies the characters at the start of the text that a number can be made of to `out`, as ASCII,
// with the separator as ".", and returns how many there are. std::from_chars then reads the number
// among them: "[digits][.digits]" with at least one digit, and an exponent only when digits follow
// the "e". `out` has room for the whole text.
std::size_t CopyNumberCharacters(QStringView text, char16_t separator, char* out) {
    char* const first = out;
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        if (c < kNumberCharacters.size() && kNumberCharacters[c]) {
            *out++ = char(c);
        } else if (c == separator) {
            *out++ = '.';
        } else {
            break;
        }
    }
    return std::size_t(out - first);
}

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

// Reads the number at the start of the text: an optional sign, then what std::from_chars reads. A
// number beyond the range of a double is an infinity of its sign, one too small is zero.
ReadNumber Read(QStringView text, char16_t separator) {
    qsizetype signLength = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        signLength = 1;
    }
    const QStringView rest = text.sliced(signLength);
    // Numbers the program writes fit on the stack; a long typed text gets room of its own.
    char stack[64];
    std::unique_ptr<char[]> heap;
    char* const first = std::size_t(rest.size()) <= sizeof stack
                            ? stack
                            : (heap = std::make_unique<char[]>(std::size_t(rest.size()))).get();
    const std::size_t length = CopyNumberCharacters(rest, separator, first);
    if (length == 0 || first[0] == '-' || first[0] == '+') {
        return {};  // no digits, or a second sign
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, first + length, value);
    if (error == std::errc::invalid_argument) {
        return {};
    }
    if (error == std::errc::result_out_of_range) {
        value = BeyondLargest({first, std::size_t(end - first)})
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    }
    return {signLength + (end - first), negative ? -value : value};
}

// The locale's decimal separator, kept while the same locale is asked for again.
const QString& DecimalSeparator(const QLocale& locale) {
    thread_local QLocale cachedLocale = QLocale::c();
    thread_local QString cachedSeparator = QStringLiteral(".");
    if (!(locale == cachedLocale)) {
        cachedLocale = locale;
        cachedSeparator = locale.decimalPoint();
    }
    return cachedSeparator;
}

}  // namespace

double LeadingNumber(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t' ||
                                   text[start] == u'\n' || text[start] == u'\r')) {
        ++start;
    }
    return Read(text.sliced(start), u'.').value;
}

std::optional<double> LocaleNumber(QStringView text, const QLocale& locale) {
    const QString& separator = DecimalSeparator(locale);
    if (separator.size() != 1) {
        // No locale in use has a longer separator; read such a text with "." in its place.
        const QString plain = text.toString().replace(separator, QStringLiteral("."));
        return LocaleNumber(plain, QLocale::c());
    }
    const ReadNumber n = Read(text, separator.front().unicode());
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
    const QString& separator = DecimalSeparator(locale);
    if (separator.size() != 1) {
        QString text = QString::fromLatin1(buffer, result.ptr - buffer).replace(u'e', u'E');
        return text.replace(u'.', separator);
    }
    // One pass from the digits to the shown text: "E" for the exponent, the locale's separator.
    QString text(result.ptr - buffer, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char* c = buffer; c != result.ptr; ++c, ++out) {
        *out = *c == 'e' ? u'E' : *c == '.' ? separator.front().unicode() : char16_t(*c);
    }
    return text;
}

}  // namespace corvessa

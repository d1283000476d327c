// The number services against the standard conversions they are built on, on the same values:
// NumberText against std::to_chars, LeadingNumber and LocaleNumber against std::from_chars.
#include "runtime/numbers.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <string>

namespace {

// Each timed iteration converts all six values, so a reported time covers six conversions, not
// one. ToChars asks for 15 significant digits in general form: 8800000.0 gives "8800000", while
// 1.5e20 gives "1.5e+20" and 0.000012 gives "1.2e-05", so both notations are exercised.
const std::array<double, 6> kValues{71.8565809887636, 93.0327154061522, 48.6111111111111,
                                    8800000.0,        1.5e20,           0.000012};

// The texts as NumberText writes them in the "." locale, as Latin-1 and as QString.
struct Texts {
    std::array<std::string, kValues.size()> plain;
    std::array<QString, kValues.size()> shown;
    Texts() {
        for (std::size_t i = 0; i < kValues.size(); ++i) {
            shown[i] = corvessa::NumberText(kValues[i], QLocale::c());
            plain[i] = shown[i].toStdString();
        }
    }
};

const Texts& SampleTexts() {
    // Built on the first call; the parsing benchmarks call this before their loops, which keeps
    // the formatting out of their timings.
    static const Texts texts;
    return texts;
}

void ToChars(benchmark::State& state) {
    // Ample for 15 digits with sign, point and exponent, so the unchecked result cannot report an
    // overflow.
    char buffer[64];
    for (auto _ : state) {
        for (double value : kValues) {
            auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                        std::chars_format::general, 15);
            benchmark::DoNotOptimize(result);
            // Makes the characters written to the buffer count as used, so the compiler cannot
            // drop those writes.
            benchmark::ClobberMemory();
        }
    }
}

void NumberText(benchmark::State& state) {
    const QLocale locale = QLocale::c();
    for (auto _ : state) {
        for (double value : kValues) {
            // The QString is created and destroyed inside the loop, so its cost is timed too,
            // whereas ToChars reuses one stack buffer.
            QString text = corvessa::NumberText(value, locale);
            benchmark::DoNotOptimize(text);
        }
    }
}

void FromChars(benchmark::State& state) {
    const Texts& texts = SampleTexts();
    for (auto _ : state) {
        for (const std::string& text : texts.plain) {
            double value = 0;
            auto result = std::from_chars(text.data(), text.data() + text.size(), value);
            benchmark::DoNotOptimize(result);
            benchmark::DoNotOptimize(value);
        }
    }
}

void LeadingNumber(benchmark::State& state) {
    const Texts& texts = SampleTexts();
    for (auto _ : state) {
        for (const QString& text : texts.shown) {
            benchmark::DoNotOptimize(corvessa::LeadingNumber(text));
        }
    }
}

void LocaleNumber(benchmark::State& state) {
    const Texts& texts = SampleTexts();
    // Must stay the locale the Texts constructor formats with, or the decimal separators may not
    // match.
    const QLocale locale = QLocale::c();
    for (auto _ : state) {
        for (const QString& text : texts.shown) {
            benchmark::DoNotOptimize(corvessa::LocaleNumber(text, locale));
        }
    }
}

BENCHMARK(ToChars);
BENCHMARK(NumberText);
BENCHMARK(FromChars);
BENCHMARK(LeadingNumber);
BENCHMARK(LocaleNumber);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();

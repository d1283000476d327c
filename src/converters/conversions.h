// Power conversions between CV (metric horsepower) and kW, as the converter windows compute them.
//
// The two factors are not inverse to each other: CV to kW divides by 1.36, kW to CV multiplies by
// 1.3636364, so converting a value there and back does not return it exactly.
#pragma once

#include "runtime/outcome.h"

#include <QString>

namespace corvessa {

inline constexpr double kCVPerKW = 1.36;
inline constexpr double kKWToCVFactor = 1.3636364;

CheckedValue CvToKw(double cv);
CheckedValue KwToCv(double kw);

using PowerConversion = CheckedValue (*)(double);

// A converter window's calculation: the input as typed, the conversion, and the message shown when
// the input is empty (then nothing is computed).
CalculationOutcome ConvertPower(const QString& input, PowerConversion convert,
                                const QString& emptyMessage);

}  // namespace corvessa

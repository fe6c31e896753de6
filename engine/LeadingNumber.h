#pragma once

namespace qc
{

// Reads the number at the start of the bytes [begin, end) exactly as the framework's
// String::getDoubleValue reads a whole string: blanks skipped, one sign, "nan" and
// "inf", at most 18 significant digits, an optional exponent, and 0 when nothing
// numeric starts the text. It never reads past end, needs no terminator, and an
// exponent of any length saturates instead of overflowing.
double readLeadingNumber (const char* begin, const char* end) noexcept;

} // namespace qc

#include "engine/LeadingNumber.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace qc
{
namespace
{
bool isBlank (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

// Three exponent digits, written exactly as the framework writes them (an exponent of
// 1000 or more gives characters that end the number there, as it does in the framework).
char* writeExponentDigits (int exponent, char* destination) noexcept
{
    auto divisor = 100;
    while (divisor > 1)
    {
        auto digit = exponent / divisor;
        *destination++ = (char) ('0' + (char) digit);
        exponent -= digit * divisor;
        divisor /= 10;
    }
    *destination++ = (char) ('0' + (char) exponent);
    return destination;
}

double parseInCLocale (const char* text) noexcept
{
#if defined(_WIN32)
    static const _locale_t locale = _create_locale (LC_ALL, "C");
    return _strtod_l (text, nullptr, locale);
#else
    static locale_t locale = newlocale (LC_ALL_MASK, "C", nullptr);
    return strtod_l (text, nullptr, locale);
#endif
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int maxSignificantDigits = 17 + 1;

// Copies the number at the start of the text into a short buffer in the form the C
// library reads: significant digits only, and the exponent clamped to three digits.
struct NumberCopy
{
    const char* p;
    const char* end;
    char buffer[maxSignificantDigits + 7 + 1] = {};
    char* write = buffer;
    bool negative = false;
    std::int64_t extraExponent = 0; // integer digits past the significant ones

    char at (const char* q) const noexcept { return q < end ? *q : '\0'; }

    void readSign() noexcept
    {
        while (p < end && isBlank (*p))
            ++p;
        if (at (p) == '-')
        {
            negative = true;
            *write++ = '-';
            ++p;
        }
        else if (at (p) == '+')
        {
            ++p;
        }
    }

    // "nan" and "inf" in any case; any other word starting so reads as 0. False when the
    // text goes on as a number.
    bool readWord (double& value) const noexcept
    {
        const char c = at (p);
        if (c == 'n' || c == 'N')
        {
            const char a = at (p + 1), n = at (p + 2);
            value = (a == 'a' || a == 'A') && (n == 'n' || n == 'N') ? std::numeric_limits<double>::quiet_NaN() : 0.0;
            return true;
        }
        if (c == 'i' || c == 'I')
        {
            const char n = at (p + 1), f = at (p + 2);
            value = (n == 'n' || n == 'N') && (f == 'f' || f == 'F') ? (negative ? -inf : inf) : 0.0;
            return true;
        }
        return false;
    }

    // The digits and the point; false when there is no digit at all.
    bool readDigits() noexcept
    {
        int significant = 0;
        bool pointFound = false, leadingZeros = false;
        for (; p < end; ++p)
        {
            if (isDigit (*p))
            {
                const int digit = *p - '0';
                if (significant >= maxSignificantDigits)
                {
                    if (! pointFound)
                        ++extraExponent;
                    continue;
                }
                if (! pointFound && significant == 0 && digit == 0)
                {
                    leadingZeros = true;
                    continue;
                }
                *write++ = (char) ('0' + digit);
                ++significant;
            }
            else if (! pointFound && *p == '.')
            {
                *write++ = '.';
                pointFound = true;
            }
            else
            {
                break;
            }
        }
        return leadingZeros || significant > 0;
    }

    // The written exponent with the extra integer digits added. True when that alone
    // decides the value (a zero or an infinity beyond any double).
    bool readExponent (double& value) noexcept
    {
        // Far beyond any double; stops the count before it could overflow.
        constexpr std::int64_t saturated = (std::int64_t) 1 << 40;

        *write++ = 'e';
        ++p;
        bool positive = true;
        if (at (p) == '-')
        {
            positive = false;
            ++p;
        }
        else if (at (p) == '+')
        {
            ++p;
        }

        std::int64_t exponent = 0;
        for (; p < end && isDigit (*p); ++p)
        {
            const int digit = *p - '0';
            if ((digit != 0 || exponent != 0) && exponent < saturated)
                exponent = exponent * 10 + digit;
        }

        exponent = extraExponent + (positive ? exponent : -exponent);
        if (exponent < std::numeric_limits<double>::min_exponent10 - 1)
        {
            value = negative ? -0.0 : 0.0;
            return true;
        }
        if (exponent > std::numeric_limits<double>::max_exponent10 + 1)
        {
            value = negative ? -inf : inf;
            return true;
        }

        if (exponent < 0)
        {
            *write++ = '-';
            exponent = -exponent;
        }
        writeExponentDigits ((int) exponent, write);
        return false;
    }
};
} // namespace

double readLeadingNumber (const char* begin, const char* end) noexcept
{
    NumberCopy copy { begin, end };
    copy.readSign();

    double decided = 0.0;
    if (copy.readWord (decided))
        return decided;
    if (! copy.readDigits())
        return 0.0;

    if (copy.at (copy.p) == 'e' || copy.at (copy.p) == 'E')
    {
        if (copy.readExponent (decided))
            return decided;
    }
    else if (copy.extraExponent > 0)
    {
        *copy.write++ = 'e';
        writeExponentDigits ((int) std::min<std::int64_t> (copy.extraExponent, std::numeric_limits<int>::max()), copy.write);
    }

    return parseInCLocale (copy.buffer);
}

} // namespace qc

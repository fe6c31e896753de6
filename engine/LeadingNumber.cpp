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
    static locale_t locale = newlocale (LC_ALL_MASK, "C", nullptr);
    return strtod_l (text, nullptr, locale);
}
} // namespace

double readLeadingNumber (const char* begin, const char* end) noexcept
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr int maxSignificantDigits = 17 + 1;
    char buffer[maxSignificantDigits + 7 + 1] = {};
    char* write = buffer;

    const char* p = begin;
    const auto at = [&] (const char* q) noexcept { return q < end ? *q : '\0'; };

    while (p < end && isBlank (*p))
        ++p;

    bool negative = false;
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

    const char c = at (p);
    if (c == 'n' || c == 'N')
    {
        const char a = at (p + 1), n = at (p + 2);
        return (a == 'a' || a == 'A') && (n == 'n' || n == 'N') ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    }
    if (c == 'i' || c == 'I')
    {
        const char n = at (p + 1), f = at (p + 2);
        return (n == 'n' || n == 'N') && (f == 'f' || f == 'F') ? (negative ? -inf : inf) : 0.0;
    }

    int significant = 0;
    std::int64_t extraExponent = 0;
    bool pointFound = false, leadingZeros = false;

    for (; p < end; ++p)
    {
        if (isDigit (*p))
        {
            const int digit = *p - '0';
            if (pointFound)
            {
                if (significant >= maxSignificantDigits)
                    continue;
            }
            else
            {
                if (significant >= maxSignificantDigits)
                {
                    ++extraExponent;
                    continue;
                }
                if (significant == 0 && digit == 0)
                {
                    leadingZeros = true;
                    continue;
                }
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

    if (! leadingZeros && significant == 0)
        return 0.0;

    // Far beyond any double; stops the count before it could overflow.
    constexpr std::int64_t saturated = (std::int64_t) 1 << 40;

    if (at (p) == 'e' || at (p) == 'E')
    {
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
            return negative ? -0.0 : 0.0;
        if (exponent > std::numeric_limits<double>::max_exponent10 + 1)
            return negative ? -inf : inf;

        if (exponent < 0)
        {
            *write++ = '-';
            exponent = -exponent;
        }
        writeExponentDigits ((int) exponent, write);
    }
    else if (extraExponent > 0)
    {
        *write++ = 'e';
        writeExponentDigits ((int) std::min<std::int64_t> (extraExponent, std::numeric_limits<int>::max()), write);
    }

    return parseInCLocale (buffer);
}

} // namespace qc

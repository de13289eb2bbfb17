#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

#include "core/status.h"

namespace {

struct MarkerText {
    const char* text;
    double value;
};

// The texts the reader accepts, the written form of each marker first.
constexpr MarkerText kMarkerTexts[] = {
    {"0.0E-2", ZUN_UNDEFINED_MARKER},     {"UNDEF.", ZUN_UNDEFINED_MARKER},
    {"0.0E-3", ZUN_ILLEGAL_MARKER},       {"ILLEGAL", ZUN_ILLEGAL_MARKER},
    {"0.0E-4", ZUN_NOT_AVAILABLE_MARKER}, {"NA", ZUN_NOT_AVAILABLE_MARKER},
};

// A cheap first test before the marker comparisons: every marker text starts
// with "0.0E" or with one of the letters U, I and N, and most numbers do not.
bool CouldBeMarker(const char* text) {
    switch (text[0]) {
        case '0': return text[1] == '.' && text[2] == '0' && text[3] == 'E';
        case 'U':
        case 'I':
        case 'N': return true;
        default: return false;
    }
}

// The "C" locale object, made on first use and released at exit.
class CLocaleHolder {
public:
    CLocaleHolder() : locale_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {}
    ~CLocaleHolder() {
        if (locale_ != nullptr) freelocale(locale_);
    }
    CLocaleHolder(const CLocaleHolder&) = delete;
    CLocaleHolder& operator=(const CLocaleHolder&) = delete;
    locale_t Get() const { return locale_; }

private:
    locale_t locale_;
};

locale_t CLocale() {
    static const CLocaleHolder holder;
    return holder.Get();
}

// Switches the calling thread to the "C" locale for its lifetime, so that
// number conversions use '.' whatever locale the process has set.
class CLocaleScope {
public:
    CLocaleScope() : previous_(CLocale() != nullptr ? uselocale(CLocale()) : nullptr) {}
    ~CLocaleScope() {
        if (previous_ != nullptr) uselocale(previous_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

// Moments of one interval: probability-weighted mean and second moment.
struct IntervalMoments {
    double mean;
    double secondMoment;
};

constexpr double kSqrtTwoOverPi = 0.7978845608028654;

bool IsFiniteBound(double b) { return b >= -DBL_MAX && b <= DBL_MAX; }

// Sums p_i * mean_i and p_i * secondMoment_i over the intervals.
IntervalMoments SumMoments(int n, const double* bounds, const double* p) {
    if (n == 1 && !(IsFiniteBound(bounds[0]) && IsFiniteBound(bounds[1]))) return {NaNValue(), NaNValue()};
    double mean = 0.0;
    double second = 0.0;
    for (int i = 0; i < n; ++i) {
        if (p[i] == 0.0) continue;  // contributes nothing, whatever its shape
        const double a = bounds[i];
        const double b = bounds[i + 1];
        const bool openBelow = i == 0 && !IsFiniteBound(a);
        const bool openAbove = i == n - 1 && !IsFiniteBound(b);
        double m;
        double s2;
        if (openBelow || openAbove) {
            const double sign = openBelow ? -1.0 : 1.0;
            const double c = openBelow ? b : a;
            double sigma;
            if (n == 2 && !IsFiniteBound(bounds[0]) && !IsFiniteBound(bounds[2])) {
                sigma = 2.0 * p[i];
            } else {
                const int next = openBelow ? 1 : n - 2;
                const double width = bounds[next + 1] - bounds[next];
                sigma = kSqrtTwoOverPi * p[i] * width / p[next];
            }
            m = c + sign * kSqrtTwoOverPi * sigma;
            s2 = c * c + 2.0 * sign * c * kSqrtTwoOverPi * sigma + sigma * sigma;
        } else {
            m = (a + b) / 2.0;
            s2 = (a * a + a * b + b * b) / 3.0;
        }
        mean += p[i] * m;
        second += p[i] * s2;
    }
    return {mean, second};
}

}  // namespace

int ParseReal(const char* text, double* value) {
    if (text == nullptr) {
        *value = 0.0;
        return ZUN_OUT_OF_RANGE;
    }
    if (CouldBeMarker(text)) {
        for (const MarkerText& marker : kMarkerTexts) {
            if (std::strcmp(text, marker.text) == 0) {
                *value = marker.value;
                return 0;
            }
        }
    }
    char* end = nullptr;
    if (CLocale() != nullptr) {
        *value = strtod_l(text, &end, CLocale());
    } else {
        const CLocaleScope cLocale;
        *value = std::strtod(text, &end);
    }
    return end == text ? ZUN_OUT_OF_RANGE : ZUN_OK;
}

int FormatReal(char* out, double value) {
    // The first text listed for a marker is its written form.
    for (const MarkerText& marker : kMarkerTexts) {
        if (value == marker.value) {
            std::strcpy(out, marker.text);
            return 0;
        }
    }
    const CLocaleScope cLocale;
    std::snprintf(out, ZUN_REAL_TEXT_CAPACITY, "%.8f", value);
    return 0;
}

int ParseInteger(const char* text, int* value) {
    if (text == nullptr) {
        *value = 0;
        return ZUN_OUT_OF_RANGE;
    }
    char* end = nullptr;
    *value = static_cast<int>(std::strtol(text, &end, 10));
    return *end == '\0' ? ZUN_OK : ZUN_OUT_OF_RANGE;
}

int FormatInteger(int value, char* out) {
    FormatInt(value, out);
    return 0;
}

// to_chars writes what "%d" writes, without the format parsing.
void FormatInt(int value, char* out) { *std::to_chars(out, out + ZUN_INT_TEXT_CAPACITY - 1, value).ptr = '\0'; }

void AppendInt(std::string& text, int value) {
    char buffer[ZUN_INT_TEXT_CAPACITY];
    FormatInt(value, buffer);
    text += buffer;
}

std::string DoubleText(double value) {
    std::string text;
    AppendDouble(text, value);
    return text;
}

void AppendDouble(std::string& text, double value) {
    char buffer[32];  // "%g" needs at most 13 characters ("-1.23457e-308")
    {
        const CLocaleScope cLocale;
        std::snprintf(buffer, sizeof buffer, "%g", value);
    }
    text += buffer;
}

double NaNValue() { return std::numeric_limits<double>::quiet_NaN(); }

double InfinityValue() { return std::numeric_limits<double>::infinity(); }

double DiscreteMean(int n, const double* bounds, const double* probabilities) {
    if (n < 1) return 0.0;
    return SumMoments(n, bounds, probabilities).mean;
}

double DiscreteStdDev(int n, const double* bounds, const double* probabilities) {
    if (n < 1) return 0.0;
    const IntervalMoments moments = SumMoments(n, bounds, probabilities);
    return std::sqrt(moments.secondMoment - moments.mean * moments.mean);
}

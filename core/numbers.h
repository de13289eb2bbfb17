// Reading and writing numbers in the text formats, the three marker values of
// special table cells, and the moments of a distribution given by interval
// probabilities.
//
// Reals are read and written with '.' as the decimal separator whatever
// numeric locale the process has set: the conversions run under the "C"
// locale for the calling thread only.
#pragma once

#include <cfloat>
#include <string>

// Markers of special table cells: tiny reals (2, 3 and 4 times the smallest
// normal double) that are never ordinary data. They compare equal only to
// themselves; arithmetic elsewhere treats them as the small numbers they are.
constexpr double ZUN_UNDEFINED_MARKER = 2 * DBL_MIN;      // written "0.0E-2"
constexpr double ZUN_ILLEGAL_MARKER = 3 * DBL_MIN;        // written "0.0E-3"
constexpr double ZUN_NOT_AVAILABLE_MARKER = 4 * DBL_MIN;  // written "0.0E-4"

// Room FormatReal needs: "%.8f" of -DBL_MAX is 319 characters plus the NUL.
constexpr int ZUN_REAL_TEXT_CAPACITY = 330;
// Room FormatInt and FormatInteger need: "-2147483648" plus the NUL.
constexpr int ZUN_INT_TEXT_CAPACITY = 12;

// "0.0E-2" / "UNDEF.", "0.0E-3" / "ILLEGAL" and "0.0E-4" / "NA" (exactly, case
// included) give the markers; any other text is converted by strtod, text
// after the number being ignored. ZUN_OUT_OF_RANGE when no character converts (the value is
// then 0.0, and also for a null text); else 0.
int ParseReal(const char* text, double* value);

// A marker writes its text ("0.0E-2", "0.0E-3", "0.0E-4"); any other value is
// written with "%.8f". `out` must hold ZUN_REAL_TEXT_CAPACITY chars. Returns 0.
int FormatReal(char* out, double value);

// strtol base 10, the result stored in any case. 0 when the whole text was
// consumed (an empty text counts, giving 0), ZUN_OUT_OF_RANGE otherwise; leading white
// space is accepted, trailing characters are not. Values beyond the int range
// are not detected. A null text gives ZUN_OUT_OF_RANGE and 0.
int ParseInteger(const char* text, int* value);

// "%d" into `out` (ZUN_INT_TEXT_CAPACITY chars); returns 0.
int FormatInteger(int value, char* out);
// "%d" into `out` (ZUN_INT_TEXT_CAPACITY chars).
void FormatInt(int value, char* out);

// Appends the "%d" text of the value.
void AppendInt(std::string& text, int value);
// Appends the "%g" text of the value (six significant digits).
void AppendDouble(std::string& text, double value);
// The "%g" text of the value, as the engine's messages write numbers.
std::string DoubleText(double value);

// A quiet NaN, the engine's "no value" for doubles.
double NaNValue();
// Positive infinity.
double InfinityValue();

// Mean and standard deviation of a distribution given by n interval
// probabilities over n+1 ascending bounds. Closed intervals are uniform; an
// open first or last interval (a bound that is not finite) is a half-normal
// tail from its finite bound, its scale taken from the neighbouring interval.
// Both give 0 when n < 1. The probabilities are used as given, not normalised;
// an interval of probability 0 contributes nothing, whatever its bounds.
// With a single interval that is open there is no neighbour to scale the tail
// from, and both give NaN.
double DiscreteMean(int n, const double* bounds, const double* probabilities);
double DiscreteStdDev(int n, const double* bounds, const double* probabilities);

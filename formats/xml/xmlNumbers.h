// Reading a whole list item as a number, as strtod reads it.
#pragma once

#include <string>

// True when the whole text is one number as strtod reads it (signs,
// exponents, hexadecimal forms, infinities and NaNs included); out is then its
// value. The common decimal forms take a fast path that gives strtod's
// correctly rounded value; anything else goes to strtod itself.
bool ParseWholeDouble(const std::string& text, double& out);

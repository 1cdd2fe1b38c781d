// The decimal digits every number format starts from: the first 18 significant digits of a
// double, correctly rounded, as the platform's extended type gives them.
#pragma once

// Value is positive and finite. Writes the digits to Buf (at least 48 bytes) and returns their
// count: 18, or fewer for a whole number below 10^18, whose digits are its own. Exponent is set
// so that Value is about 0.DIGITS x 10^Exponent.
int SignificantDigits(double Value, char* Buf, int& Exponent);

// The same through the general conversion, which SignificantDigits takes where its exact
// integer arithmetic does not reach; they agree wherever both apply.
int SignificantDigitsGeneral(double Value, char* Buf, int& Exponent);

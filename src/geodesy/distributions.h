// Statistical distributions of the adjustments: the standard normal
// distribution function and its inverse, the chi-square distribution
// function, an inverse for any distribution function, and the integral of
// the normal density over t that the robust pre-analysis needs.
//
// Arguments and results are single precision; trouble is reported through a
// status, never through a message. The normal distribution is held to -7..7.
#pragma once

namespace zelo {

// A distribution function for INVCDF.
using DistributionFunction = float (*)(float x);

// P = Phi(x). Status 0; 1 for x < -7 (P = 0); 2 for x > 7 (P = 1). A NaN
// argument leaves P as it was.
void NORMCDF(float x, float& p, int& status);
// Phi(x) as a function value; the status is dropped.
float NORMCDFW(float x);

// z with Phi(z) = p. Status 0; 1 for p < 0 (z = -7); 2 for p > 1 (z = 7);
// 3 when the secant steps ran out (z is the last iterate).
void INVNORM(float p, float& z, int& status);

// x with f(x) = target by secant steps from x0 until |f(x) - target| < tol.
// Status 0; 1 for target < 0 and 2 for target > 1 (the target is set to the
// nearer bound and the search goes on); 3 when the steps ran out.
void INVCDF(DistributionFunction f, float x0, float& target, float tol, float& x, int& status);

// F = P(chi2 with n degrees of freedom <= x). Status 0; 1 for x < 0 (F = 0);
// 2 when x is above 1e15 (computed at 1e15); 3 when n is above 1000000
// (computed at 1000000); 4 when n is below 1 (computed at 1); 5 when the
// normal distribution function reports a status. Only the last status set
// survives.
void CHISQDIST(float x, int n, float& f, int& status);

// J = integral from x to 6.4 + 0.2x of exp(-t^2/2)/t dt, by Simpson's rule.
void NORMINTEG(float x, float& j);

}  // namespace zelo

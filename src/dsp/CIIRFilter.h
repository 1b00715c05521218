#pragma once

/** One streaming second-order section in direct form II; its state carries from block to block
    and is cleared only when new coefficients are set. Allocation-free. */
class CIIRFilter
{
public:
    /** Sets b0, b1, b2, a1, a2 (a0 = 1) and clears the state. */
    void setCoefficients (double b0, double b1, double b2, double a1, double a2) noexcept;

    /** Filters count samples in place. Audio or level-assessment thread. */
    void process (double* samples, int count) noexcept;

    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;

private:
    double w1 = 0, w2 = 0;
};

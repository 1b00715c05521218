#pragma once

#include "dsp/DspKit.h"

#include <juce_core/juce_core.h>

#include <memory>

/** A data window applied to a block before its FFT, with its coefficients cached for the
    length of the last block.

    Types: 0 "None", 1 "Bartlett", 2 "Blackman", 3 "Blackman-Harris", 4 "Flat Top",
    5 "Hamming", 6 "Hann", 7 "Parzen", 8 "Tukey", 9 "Welch". Every type but Bartlett is scaled
    to a mean square of exactly 1, so that windowing keeps the power of a stationary signal;
    Bartlett keeps its peak of 1.

    Cost: building the coefficients (on the first block and after a length change or release)
    allocates n doubles, unless another window of the same type and length holds them: every
    window of one type and length in the process shares one read-only table. Applying them is
    one multiply per sample. The cache is keyed on the length alone: after setType, call
    release so that the next block builds the new shape. One thread at a time for each window
    (the shared tables are made under a lock). */
class CDataWindow
{
public:
    explicit CDataWindow (int type = 0) noexcept : type (type) {}

    int getType() const noexcept { return type; }
    /** Takes effect after release() or on the next length change. */
    void setType (int newType) noexcept { type = newType; }

    /** Multiplies data in place by the window; types 0 and outside 0..9 leave the data as they
        are, and so does every type for fewer than 3 points (Bartlett: 2). */
    bool apply (double* data, int n) noexcept;
    /** The coefficients apply multiplies n points by (built when needed); null where apply
        leaves the data as they are. */
    const double* coefficientsFor (int n) noexcept;

    void release() noexcept;

private:
    bool build (int n) noexcept;

    int type = 0;
    int length = 0;
    std::shared_ptr<const vantor::kit::AlignedArray<double>> coefficients;   // shared, read-only
};

/** The type's name from the table above; any other value gives "None". */
juce::String windowTypeName (int type);
/** The first type whose name equals name exactly (case-sensitive); 0 when none does. */
int windowTypeFromName (const juce::String& name);
/** The ten names sorted alphabetically, then "None" moved to the front. */
juce::StringArray getWindowTypeNames();

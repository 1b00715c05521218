#pragma once

#include <juce_core/juce_core.h>

/** The display names of the options that lists offer in several places: averagings, FFT /
    sweep / period sizes in samples and frequency weightings. Lists take their item texts from
    here and stored or reported option names are matched against the same texts, so each text
    is written once. Made at program start, never changed; read from any thread. */
namespace OptionNames
{
// Averaging choices in list order; the averagers report these as their names.
extern const juce::String averagingNone;
extern const juce::String fifo2, fifo4, fifo8, fifo16;
extern const juce::String seconds1, seconds2, seconds3, seconds4, seconds5, seconds6, seconds7, seconds8, seconds9, seconds10;
extern const juce::String infinite, fast, slow;
/** What a seconds averaging puts after its length ("10 Sec"). */
extern const juce::String secondsSuffix;
/** A FIFO averaging's word after its frame count ("4 FIFO"). */
extern const juce::String fifoSuffix;

/** The label of FFT size code 1, the multi-time window of transfer functions. */
extern const juce::String multiTimeWindow;
/** Sizes 128 to 1048576 (2^7 to 2^20): up to 512 the number, above it size / 1024 and "k". */
extern const juce::String size128, size256, size512, size1k, size2k, size4k, size8k, size16k, size32k,
    size64k, size128k, size256k, size512k, size1024k;

// Frequency weightings (the sound-level engine picks its filter by these names).
extern const juce::String weightingNone, weightingA, weightingC;

/** The eighteen averaging names in list order ("None" first, "Inf" before "Fast" and "Slow"). */
const juce::StringArray& averagingNames();
/** The label of a power-of-two size from 128 to 1048576; empty for any other size. */
juce::String sizeLabel (int size);
}

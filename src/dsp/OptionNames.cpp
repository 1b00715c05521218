/*
 * Defines the option texts and two lookups over them. averagingNames copies the averaging texts
 * into a list whose order is the one callers see, while sizeLabel walks a table of pointers in
 * step with the powers of two.
 */
#include "dsp/OptionNames.h"

namespace OptionNames
{
const juce::String averagingNone { "None" };
const juce::String fifo2 { "2 FIFO" }, fifo4 { "4 FIFO" }, fifo8 { "8 FIFO" }, fifo16 { "16 FIFO" };
const juce::String seconds1 { "1 Sec" }, seconds2 { "2 Sec" }, seconds3 { "3 Sec" }, seconds4 { "4 Sec" },
    seconds5 { "5 Sec" }, seconds6 { "6 Sec" }, seconds7 { "7 Sec" }, seconds8 { "8 Sec" }, seconds9 { "9 Sec" },
    seconds10 { "10 Sec" };
const juce::String infinite { "Inf" }, fast { "Fast" }, slow { "Slow" };
const juce::String secondsSuffix { " Sec" };
const juce::String fifoSuffix { " FIFO" };

const juce::String multiTimeWindow { "MTW" };
const juce::String size128 { "128" }, size256 { "256" }, size512 { "512" }, size1k { "1k" }, size2k { "2k" },
    size4k { "4k" }, size8k { "8k" }, size16k { "16k" }, size32k { "32k" }, size64k { "64k" }, size128k { "128k" },
    size256k { "256k" }, size512k { "512k" }, size1024k { "1024k" };

const juce::String weightingNone { "None" }, weightingA { "A" }, weightingC { "C" };

const juce::StringArray& averagingNames()
{
    // Built on the first call from the strings above, so that call must come after they are
    // constructed; later calls return the same list.
    static const juce::StringArray names { averagingNone, fifo2, fifo4, fifo8, fifo16, seconds1, seconds2,
                                           seconds3, seconds4, seconds5, seconds6, seconds7, seconds8,
                                           seconds9, seconds10, infinite, fast, slow };
    return names;
}

juce::String sizeLabel (int size)
{
    static const juce::String* const labels[] { &size128, &size256, &size512, &size1k, &size2k, &size4k, &size8k,
                                                &size16k, &size32k, &size64k, &size128k, &size256k, &size512k,
                                                &size1024k };
    int index = 0;
    // candidate and index advance together, so the table has to stay in doubling order: 1024 is
    // the fourth candidate, index 3, giving "1k".
    for (int candidate = 128; candidate <= 1048576; candidate *= 2, ++index)
        if (candidate == size)
            return *labels[index];
    return {};
}
}

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

class ConfigStore;

/** The colours handed out to new measurements and traces.

    Three stores behind one lock:
    - the pool: an ordered list of colours with a use count each, starting with 83 fixed
      colours; takeColour hands each of them out twice, in order, and then random opaque
      colours that are not in the pool yet (each registered with one use). Nothing gives a
      colour back; counts start again with the next run.
    - the 16 trace colours (the colour picker's swatches), which the user may edit; they are
      kept in the configuration under "TraceColors" as "Color1" to "Color16".
    - a 48-bit linear congruential random source for the random colours.

    Colours are written as the framework's colour text (ARGB in lower-case hexadecimal).

    Thread-safe: every public operation holds the pool's (re-entrant) lock. getInstance
    creates the process-wide pool under a global lock; the application deletes it at
    shutdown. */
class CColorPool
{
public:
    /** The process-wide pool on the process-wide configuration store. */
    static CColorPool* getInstance();
    static void deleteInstance();

    /** Fills the pool, sets the default swatches and reads the stored ones from the store. */
    explicit CColorPool (ConfigStore& configStore);
    virtual ~CColorPool();

    /** The first pool colour used fewer than two times, counting this use; when every one
        is used twice, a new random colour registered with one use. */
    juce::Colour takeColour();
    /** The colour at that position of the pool without counting a use; a random colour (not
        registered) for a position outside the pool. */
    juce::Colour getPoolColour (int index);
    /** Registers the colour (appended when new) and counts one use when asked. */
    void addColour (juce::Colour colour, bool countUse);

    int getNumTraceColours() const;
    /** The swatch at the index; takeColour() for an index out of range. */
    juce::Colour getTraceColour (int index);
    /** Replaces a swatch and stores it in the configuration; nothing for an index out of range. */
    void setTraceColour (int index, juce::Colour colour);

    static constexpr int numTraceColours = 16;

private:
    struct Entry
    {
        juce::Colour colour;
        int uses = 0;
    };

    Entry* findEntry (juce::Colour colour);
    juce::Colour randomColour();
    juce::uint32 nextRandom();
    void readStoredTraceColours();

    juce::CriticalSection lock;
    std::vector<Entry> pool;
    juce::uint64 seed = 0;
    juce::Array<juce::Colour> traceColours;
    ConfigStore& store;

    JUCE_DECLARE_NON_COPYABLE (CColorPool)
};

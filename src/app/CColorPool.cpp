/*
 * Hands out colours from a use-counted list, falls back on random ones when the list is used up,
 * and keeps the editable swatches in step with the configuration. The constructor fills the pool,
 * then the default swatches, then lays the stored swatches over them. Public operations call one
 * another and the private helpers while holding the pool's lock, which works because that lock is
 * re-entrant. A separate global lock guards the making and deleting of the shared instance.
 */
#include "app/CColorPool.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Numbers.h"

#include <memory>

namespace
{
juce::CriticalSection instanceLock;
std::unique_ptr<CColorPool> instance;

// The own colours first, then named web colours; 0xFFFF00FF stands twice and keeps its
// first place, so the pool starts with 83 entries.
const juce::uint32 poolColours[] {
    0xFFAF3778, 0xFF054691, 0xFF00735F, 0xFF820F00, 0xFF325F7D, 0xFFAA5550,
    0xFF415F41, 0xFF8C5F00, 0xFFD2009B, 0xFF3CA582, 0xFFAA2D00, 0xFF6478AA,
    0xFF736E00, 0xFF008C3C, 0xFFD73C00, 0xFF69199B, 0xFF00C3C3, 0xFFFF8782,
    0xFF9619D2, 0xFFD2D200, 0xFF051996, 0xFF69AA78, 0xFF784664, 0xFFCD0000,

    0xFF00BFFF, 0xFFBDB76B, 0xFF9932CC, 0xFFFF1493, 0xFFB22222, 0xFF0000CD,
    0xFFB0E0E6, 0xFF8B4513, 0xFF4682B4, 0xFFFF6347, 0xFF483D8B, 0xFFB0C4DE,
    0xFFD2691E, 0xFF191970, 0xFF8B0000, 0xFFFF00FF, 0xFF2F4F4F, 0xFFFFD700,
    0xFFFF69B4, 0xFF000080, 0xFFFF4500, 0xFFCD853F, 0xFF800080, 0xFF9ACD32,
    0xFFDC143C, 0xFF708090, 0xFFDEB887, 0xFF00FFFF, 0xFF555555, 0xFF556B2F,
    0xFFE9967A, 0xFF696969, 0xFF228B22, 0xFF8A2BE2, 0xFFDAA520, 0xFFCD5C5C,
    0xFF00FF00, 0xFFFFC0CB, 0xFF6495ED, 0xFFA52A2A, 0xFF00FF7F, 0xFFFFA500,
    0xFF00008B, 0xFF006400, 0xFFFF8C00, 0xFF8FBC8F, 0xFF9400D3, 0xFF1E90FF,
    0xFFFF00FF, 0xFFADFF2F, 0xFF4B0082, 0xFF778899, 0xFF32CD32, 0xFFC71585,
    0xFF6B8E23, 0xFFFFEFD5, 0xFFDDA0DD, 0xFFB8860B, 0xFF2E8B57, 0xFFD8BFD8
};

const juce::uint32 defaultTraceColours[CColorPool::numTraceColours] {
    0xFF009B05, 0xFF3264F5, 0xFFD20055, 0xFF7800D7, 0xFFFA5F00, 0xFF1414FF, 0xFFFF00FF, 0xFFAA2D4B,
    0xFF961987, 0xFFFF2D82, 0xFFAA8C4B, 0xFFFFA014, 0xFF00D27D, 0xFFFF6E3C, 0xFF00DC00, 0xFFA569C3
};

constexpr int usesPerPoolColour = 2;
// Bounds the search for an unused colour, so that it ends even if the draws keep hitting pool
// colours.
constexpr int maxRandomDraws = 1000;

const ConfigStore::Path traceColoursPath { ConfigKeys::TraceColors::section };
}

CColorPool* CColorPool::getInstance()
{
    // Held through the construction, so two threads asking at once cannot make two pools.
    const juce::ScopedLock sl (instanceLock);
    if (instance == nullptr)
        instance = std::make_unique<CColorPool> (*ConfigStore::getInstance());
    return instance.get();
}

void CColorPool::deleteInstance()
{
    // Pointers from getInstance dangle after this; a later getInstance builds a new pool with its
    // use counts at 0.
    const juce::ScopedLock sl (instanceLock);
    instance.reset();
}

CColorPool::CColorPool (ConfigStore& configStore)
    : seed ((juce::uint64) (juce::Time::currentTimeMillis() % 1000)),
      store (configStore)
{
    // No use is counted, so the colours start at 0. The repeated colour finds its existing entry
    // and adds none.
    for (auto argb : poolColours)
        addColour (juce::Colour (argb), false);

    for (auto argb : defaultTraceColours)
        traceColours.add (juce::Colour (argb));

    // Must follow the defaults: setTraceColour ignores an index outside the array, so with an
    // empty array the stored colours would all be dropped.
    readStoredTraceColours();
}

CColorPool::~CColorPool() = default;

void CColorPool::readStoredTraceColours()
{
    juce::StringArray keys;
    // The names are copied out before the loop, because setTraceColour writes to the same section
    // while the loop runs.
    store.getChildNames (traceColoursPath, keys);

    for (const auto& key : keys)
    {
        juce::String text;
        store.getValue (traceColoursPath, key, text, {});
        if (text.isEmpty())
            continue;

        // "Color3" (in any letter case) is swatch 2; other names give index -1.
        const juce::String word (ConfigKeys::TraceColors::entry);
        const auto wordAt = key.indexOfIgnoreCase (word);
        const auto number = wordAt < 0 ? 0 : vantor::Numbers::parseLeadingInt (key.substring (wordAt + word.length()));
        // An index outside the swatches, -1 included, is ignored there. An accepted colour is also
        // written back to the store under its regular key.
        setTraceColour (number - 1, juce::Colour::fromString (text));
    }
}

juce::uint32 CColorPool::nextRandom()
{
    constexpr juce::uint64 mask48 = (juce::uint64 (1) << 48) - 1;
    // The product may wrap at 64 bits, which does no harm since only the low 48 bits are kept.
    // From seed 0 the first state is 11.
    seed = (seed * 0x5DEECE66Dull + 11) & mask48;
    // Returns bits 16 to 47 of the state, leaving out the low bits, which repeat with short
    // periods in such a generator. State 11 therefore gives 0.
    return (juce::uint32) (seed >> 16);
}

CColorPool::Entry* CColorPool::findEntry (juce::Colour colour)
{
    // The returned pointer goes into the vector and is valid only until the pool grows.
    for (auto& entry : pool)
        if (entry.colour == colour)
            return &entry;
    return nullptr;
}

juce::Colour CColorPool::randomColour()
{
    const juce::ScopedLock sl (lock);
    juce::Colour colour;
    for (int draw = 1; draw <= maxRandomDraws; ++draw)
    {
        // Separate statements fix the order of the draws; as constructor arguments their order
        // would be unspecified. Each takes the low byte of a draw.
        const auto blue = (juce::uint8) nextRandom();
        const auto green = (juce::uint8) nextRandom();
        const auto red = (juce::uint8) nextRandom();
        colour = juce::Colour (red, green, blue);

        if (findEntry (colour) == nullptr)
            break;
    }
    // After 1000 failed draws this is the last colour drawn, although the pool already has it.
    return colour;
}

juce::Colour CColorPool::takeColour()
{
    const juce::ScopedLock sl (lock);
    for (auto& entry : pool)
    {
        // An entry is used up before the next one is reached: calls 1 and 2 on a new pool give the
        // first colour, call 3 the second. The 83 fixed colours last for 166 calls if nothing else
        // counts uses.
        if (entry.uses < usesPerPoolColour)
        {
            ++entry.uses;
            return entry.colour;
        }
    }

    const auto colour = randomColour();
    // Registered with one use, the colour is below the limit, so the next call hands it out once
    // more.
    addColour (colour, true);
    return colour;
}

juce::Colour CColorPool::getPoolColour (int index)
{
    const juce::ScopedLock sl (lock);
    if (juce::isPositiveAndBelow (index, (int) pool.size()))
        return pool[(size_t) index].colour;
    return randomColour();
}

void CColorPool::addColour (juce::Colour colour, bool countUse)
{
    const juce::ScopedLock sl (lock);
    auto* entry = findEntry (colour);
    if (entry == nullptr)
    {
        pool.push_back ({ colour, 0 });
        // Taken after push_back, which may move the entries.
        entry = &pool.back();
    }
    if (countUse)
        ++entry->uses;
}

int CColorPool::getNumTraceColours() const
{
    const juce::ScopedLock sl (lock);
    return traceColours.size();
}

juce::Colour CColorPool::getTraceColour (int index)
{
    const juce::ScopedLock sl (lock);
    if (juce::isPositiveAndBelow (index, traceColours.size()))
        return traceColours[index];
    // This fallback counts a use, so asking with a bad index uses up pool colours.
    return takeColour();
}

void CColorPool::setTraceColour (int index, juce::Colour colour)
{
    const juce::ScopedLock sl (lock);
    if (! juce::isPositiveAndBelow (index, traceColours.size()))
        return;

    traceColours.set (index, colour);
    // Stored numbers start at 1: index 15 is saved as number 16. Writing under the lock keeps the
    // stored value in step with the array when two threads set the same swatch.
    store.setValue (traceColoursPath, ConfigKeys::listEntry (ConfigKeys::TraceColors::entry, index + 1), colour.toString());
}

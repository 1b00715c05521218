// Colour-scheme files from the "Skins" folder: parsed as outside XML, then read as a scheme.
#include "app/CColorScheme.h"
#include "app/OutsideXml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (const auto document = vantor::OutsideXml::parse (data, size))
        if (auto scheme = CColorScheme::fromXml (*document))
            scheme->createXml();
    return 0;
}

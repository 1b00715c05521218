// The update server's information file: parsed as outside XML and read by the probe.
#include "app/OutsideXml.h"
#include "app/UpdateProbe.h"

#include <cstddef>
#include <cstdint>

namespace
{
struct SilentListener : UpdateProbe::Listener
{
    void newVersionAvailable() override {}
    void upToDate() override {}
    void updateServerUnreachable() override {}
};
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    SilentListener listener;
    UpdateProbe probe (listener);
    const auto document = vantor::OutsideXml::parse (data, size);
    if (probe.parseUpdateInfo (document.get()))
    {
        probe.getReleaseNotes();
        probe.getPayloadSize();
    }
    return 0;
}

// The exported entry of "Quorvel Comb.clap": one factory offering one plug-in.

#include "clap/ClapAbi.h"
#include "clap/ClapPlugin.h"

#include <cstring>


namespace
{
// The feature list ends with a null pointer.
const char* const features[] = { QCLAP_FEATURE_AUDIO_EFFECT, QCLAP_FEATURE_FILTER, nullptr };

const clap_plugin_descriptor descriptor {
    QCLAP_VERSION_INIT,
    "com.zubo.quorvelcomb",
    "Quorvel Comb",
    "Quorvel Software Company",
    "https://quorvel.example.com",
    "",
    "",
    "1.0.2",
    "",
    features
};

// The factory offers exactly one plug-in, so the only valid descriptor index is 0.
uint32_t QCLAP_ABI pluginCount (const clap_plugin_factory*) { return 1; }

const clap_plugin_descriptor* QCLAP_ABI pluginDescriptor (const clap_plugin_factory*, uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}

const clap_plugin* QCLAP_ABI createPlugin (const clap_plugin_factory*, const clap_host* host, const char* pluginId)
{
    // The host must supply get_extension, because the editor and the event loop call it without
    // checking. The version must be compatible, and the id must match the one descriptor.
    if (host == nullptr || pluginId == nullptr || host->get_extension == nullptr
        || ! qclap_version_is_compatible (host->clap_version)
        || std::strcmp (pluginId, descriptor.id) != 0)
        return nullptr;

    // The host reaches the instance only through the clap_plugin struct returned from here.
    auto* instance = new qclap::ClapPlugin (host, &descriptor, createPluginFilter);
    return instance->clapPlugin();
}

const clap_plugin_factory factory { pluginCount, pluginDescriptor, createPlugin };

// Init accepts any non-null path and sets nothing up; deinit likewise has nothing to release.
bool QCLAP_ABI entryInit (const char* pluginPath) { return pluginPath != nullptr; }
void QCLAP_ABI entryDeinit() {}

const void* QCLAP_ABI entryFactory (const char* factoryId)
{
    // Only the plug-in factory id is answered; other factory ids get null.
    return (factoryId != nullptr && std::strcmp (factoryId, QCLAP_PLUGIN_FACTORY_ID) == 0) ? &factory : nullptr;
}
} // namespace

#if defined(_WIN32)
 #define QC_CLAP_EXPORT __declspec (dllexport)
#else
 #define QC_CLAP_EXPORT __attribute__ ((visibility ("default")))
#endif

// Exported under its unmangled name with default visibility or dllexport, so the host can find
// clap_entry in the binary.
extern "C" QC_CLAP_EXPORT const clap_plugin_entry clap_entry {
    QCLAP_VERSION_INIT,
    entryInit,
    entryDeinit,
    entryFactory
};

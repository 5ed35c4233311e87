#include "MediaBackend.h"

#include "Queues.h"

#include <gst/gst.h>

namespace MediaBackend {

namespace {

// The elements the toolkit's player builds around the decoders, by name; one the system does
// not have is left out, as the player leaves it out.
constexpr const char* kPlayerElements[] = {
    "uridecodebin", "decodebin", "input-selector", "queue", "audioconvert", "audioresample", "volume",
    "videoconvert", "videoscale", "identity", "autoaudiosink", "pulsesink", "alsasink", "appsrc",
};

void loadFeatures(GList* features)
{
    for (GList* feature = features; feature; feature = feature->next) {
        // A loaded feature stays loaded with its plug-in; the reference handed back is not kept.
        if (GstPluginFeature* loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(feature->data)))
            gst_object_unref(loaded);
    }
    gst_plugin_feature_list_free(features);
}

void loadBackEnd()
{
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return;
    loadFeatures(gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODABLE, GST_RANK_MARGINAL));
    loadFeatures(gst_type_find_factory_get_list());
    // The toolkit lists the sound devices through the back end's device providers.
    loadFeatures(gst_device_provider_factory_list_get_device_providers(GST_RANK_NONE));
    for (const char* name : kPlayerElements) {
        if (GstElementFactory* factory = gst_element_factory_find(name))
            loadFeatures(g_list_append(nullptr, factory));
    }
}

} // namespace

void load(std::function<void()> then)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Plug-ins are read from the system's folders, never a user's path; a quit does not wait
    // for them.
    Queues::mayHang().start([then = std::move(then)] {
        loadBackEnd();
        if (then)
            Queues::onMain(then);
    });
}

} // namespace MediaBackend

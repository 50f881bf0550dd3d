// Entry point of the LV2 bundle. JUCE's wrapper (renamed at compile time to
// ondara_lv2_descriptor_juce) copies each audio input port without checking it,
// so a host that leaves the optional side-chain ports unconnected would crash it.
// Unconnected audio inputs are pointed at a shared silent buffer instead. The
// wrapper's own instance handle is kept, so its state and UI extensions, which
// receive that handle, work unchanged.

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>

#undef lv2_descriptor

namespace
{

// Main stereo input then stereo side-chain: the wrapper enables every bus, and
// its audio input ports come first, numbered from 0.
constexpr uint32_t ENTREES_AUDIO = 4;

// Zeros the wrapper only reads. Not const, so that they live in .bss and not as
// 4 MiB of zeros in the shared object; pages never touched cost no memory. Hosts
// promise blocks no longer than the maximum they announce, which must fit here.
constexpr int64_t CAPACITE = 1 << 20;
alignas (64) float silence[CAPACITE] = {};

const LV2_Descriptor* descripteurJuce()
{
    static const LV2_Descriptor* const d = ondara_lv2_descriptor_juce (0);
    return d;
}

int64_t longueurBlocMax (const LV2_Feature* const* features)
{
    const LV2_URID_Map* carte = nullptr;
    const LV2_Options_Option* options = nullptr;

    for (auto f = features; f != nullptr && *f != nullptr; ++f)
    {
        if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
            carte = static_cast<const LV2_URID_Map*> ((*f)->data);
        else if (std::strcmp ((*f)->URI, LV2_OPTIONS__options) == 0)
            options = static_cast<const LV2_Options_Option*> ((*f)->data);
    }

    if (carte == nullptr || options == nullptr)
        return -1;

    const auto cle = carte->map (carte->handle, LV2_BUF_SIZE__maxBlockLength);
    const auto entier = carte->map (carte->handle, "http://lv2plug.in/ns/ext/atom#Int");
    const auto long_ = carte->map (carte->handle, "http://lv2plug.in/ns/ext/atom#Long");

    for (auto o = options; o->key != 0 || o->value != nullptr; ++o)
    {
        if (o->key != cle || o->value == nullptr)
            continue;

        if (o->type == entier && o->size == sizeof (int32_t))
            return *static_cast<const int32_t*> (o->value);

        if (o->type == long_ && o->size == sizeof (int64_t))
            return *static_cast<const int64_t*> (o->value);
    }

    return -1;
}

LV2_Handle
instancier (const LV2_Descriptor*, double taux, const char* chemin, const LV2_Feature* const* features)
{
    // The wrapper refuses hosts that announce no block length itself.
    if (longueurBlocMax (features) > CAPACITE)
        return nullptr;

    const auto* juce = descripteurJuce();
    return juce->instantiate (juce, taux, chemin, features);
}

void connecter (LV2_Handle instance, uint32_t port, void* donnees)
{
    if (port < ENTREES_AUDIO && donnees == nullptr)
        donnees = silence;

    descripteurJuce()->connect_port (instance, port, donnees);
}

void executer (LV2_Handle instance, uint32_t n)
{
    if (n <= CAPACITE)
        descripteurJuce()->run (instance, n);
}

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    const auto* juce = descripteurJuce();

    if (index != 0 || juce == nullptr)
        return nullptr;

    static const LV2_Descriptor descripteur{
        juce->URI, instancier,       connecter,     juce->activate,
        executer,  juce->deactivate, juce->cleanup, juce->extension_data
    };

    return &descripteur;
}

// Entry point of the LV2 bundle. JUCE's wrapper (renamed at compile time to
// ondara_lv2_descriptor_juce) copies each audio input port without checking it,
// so a host that leaves the optional side-chain ports unconnected would crash it.
// Unconnected audio inputs are pointed at a shared silent buffer instead. The
// wrapper's own instance handle is kept, so its state and UI extensions, which
// receive that handle, work unchanged.
//
// It also makes up for two things the wrapper misses with real hosts: it reads
// only time:beat of the host's position (Ardour sends the bar and the beat in the
// bar instead), and it tells the host a parameter's value only when it changes.

#include "Lv2Position.h"
#include "PluginProcessor.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>

#undef lv2_descriptor

namespace
{

// Main stereo input then stereo side-chain: the wrapper enables every bus, and
// its audio input ports come first, numbered from 0.
constexpr uint32_t ENTREES_AUDIO = 4;

// Read-only zeros; pages never written cost no memory. Hosts promise blocks no
// longer than the maximum they announce, which must fit here.
constexpr int64_t CAPACITE = 1 << 20;
alignas (64) const float silence[CAPACITE] = {};

// The wrapper's control input (time:Position, patch:Set): after its audio ports,
// four inputs and two outputs.
constexpr uint32_t PORT_COMMANDES = ENTREES_AUDIO + 2;

// What the entry point keeps per instance, found from the wrapper's handle without
// a lock: the audio thread looks it up at every block.
struct Instance
{
    OndaraProcessor* processeur = nullptr;
    const LV2_Atom_Sequence* commandes = nullptr;
    ondara::lv2::UridsTemps urids{};
};

// Open addressing on the handle; a freed place keeps a marker so that later
// places stay reachable. Instances beyond the table still run, without the extras.
constexpr size_t PLACES = 1024;
std::array<std::atomic<LV2_Handle>, PLACES> cles{};
std::array<Instance*, PLACES> instances{};
std::mutex verrouInstances;
char marqueLibere;

size_t placeDe (LV2_Handle h)
{
    return (size_t) ((reinterpret_cast<uintptr_t> (h) >> 4) % PLACES);
}

Instance* trouver (LV2_Handle h)
{
    for (size_t n = 0, i = placeDe (h); n < PLACES; ++n, i = (i + 1) % PLACES)
    {
        const auto cle = cles[i].load (std::memory_order_acquire);

        if (cle == h)
            return instances[i];

        if (cle == nullptr)
            return nullptr;
    }

    return nullptr;
}

void enregistrer (LV2_Handle h, Instance* instance)
{
    const std::lock_guard<std::mutex> verrou (verrouInstances);

    for (size_t n = 0, i = placeDe (h); n < PLACES; ++n, i = (i + 1) % PLACES)
    {
        const auto cle = cles[i].load (std::memory_order_relaxed);

        if (cle == nullptr || cle == &marqueLibere)
        {
            instances[i] = instance;
            cles[i].store (h, std::memory_order_release);
            return;
        }
    }

    delete instance;
}

void oublier (LV2_Handle h)
{
    const std::lock_guard<std::mutex> verrou (verrouInstances);

    for (size_t n = 0, i = placeDe (h); n < PLACES; ++n, i = (i + 1) % PLACES)
    {
        const auto cle = cles[i].load (std::memory_order_relaxed);

        if (cle == nullptr)
            return;

        if (cle == h)
        {
            cles[i].store (&marqueLibere, std::memory_order_release);
            delete instances[i];
            instances[i] = nullptr;
            return;
        }
    }
}

const LV2_URID_Map* carteUrids (const LV2_Feature* const* features)
{
    for (auto f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*> ((*f)->data);

    return nullptr;
}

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
    OndaraProcessor::dernierCree = nullptr;
    auto* handle = juce->instantiate (juce, taux, chemin, features);
    auto* processeur = OndaraProcessor::dernierCree;
    OndaraProcessor::dernierCree = nullptr;

    // The wrapper itself refuses hosts without a URID map.
    if (handle != nullptr && processeur != nullptr)
        if (const auto* carte = carteUrids (features))
            enregistrer (handle, new Instance{ processeur, nullptr, ondara::lv2::lireUrids (*carte) });

    return handle;
}

void connecter (LV2_Handle instance, uint32_t port, void* donnees)
{
    if (port < ENTREES_AUDIO && donnees == nullptr)
        donnees = const_cast<float*> (silence);

    if (port == PORT_COMMANDES)
        if (auto* i = trouver (instance))
            i->commandes = static_cast<const LV2_Atom_Sequence*> (donnees);

    descripteurJuce()->connect_port (instance, port, donnees);
}

// Hosts read the plug-in's messages from the blocks they play, not always from the
// first one (Ardour runs a block at instantiation to learn the latency and drops its
// output): each activation announces the values again.
void activer (LV2_Handle instance)
{
    if (auto* i = trouver (instance))
        i->processeur->annoncerParametresLv2();

    descripteurJuce()->activate (instance);
}

void executer (LV2_Handle instance, uint32_t n)
{
    if (n > CAPACITE)
        return;

    auto* i = trouver (instance);

    if (i != nullptr)
        i->processeur->noireLv2 = ondara::lv2::noireDepuisMesure (i->commandes, i->urids);

    descripteurJuce()->run (instance, n);

    if (i != nullptr)
        i->processeur->noireLv2 = std::numeric_limits<double>::quiet_NaN();
}

void nettoyer (LV2_Handle instance)
{
    oublier (instance);
    descripteurJuce()->cleanup (instance);
}

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    const auto* juce = descripteurJuce();

    if (index != 0 || juce == nullptr)
        return nullptr;

    static const LV2_Descriptor descripteur{ juce->URI, instancier,       connecter, activer,
                                             executer,  juce->deactivate, nettoyer,  juce->extension_data };

    return &descripteur;
}

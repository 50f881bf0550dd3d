// The built LV2 bundle driven through its entry point as a bare LV2 host does:
// a position that gives only the bar and the beat in the bar (as Ardour's), and
// the parameter values the plug-in tells the host.

#include "tests/commun/AtomesLv2.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{

using essai::Carte;
using essai::Sequence;

// Loads the built library, creates one instance and runs it block by block, with control events
// going in and audio and announced values coming out. HoteLv2 owns the buffers connected to the
// ports, so a call to bloc fills them, runs the plug-in and leaves its results in place until the
// next call. Both readers, sortieAudio and valeursAnnoncees, therefore describe the last block
// only. Tests must check pret first, because a failed load leaves no instance to run.
constexpr int TAUX = 48000;
constexpr int BLOC = 512;
// In bytes: 16384 makes 2048 words of 8 bytes in each of the two control buffers.
constexpr uint32_t CAPACITE_SEQUENCE = 16384;

// The wrapper's ports: 4 audio inputs, 2 outputs, control in and out, latency,
// free-wheeling, enabled.
class HoteLv2
{
public:
    // Each step needs the one before it, so a failure returns early with instance still null, and
    // pret() then answers false. The destructor copes with such a half-built host.
    HoteLv2()
    {
        const auto chemin = std::string (ONDARA_LV2) + "/libOndara.so";
        bibliotheque = dlopen (chemin.c_str(), RTLD_NOW | RTLD_LOCAL);

        if (bibliotheque == nullptr)
            return;

        using Fonction = const LV2_Descriptor* (*) (uint32_t);
        const auto entree = reinterpret_cast<Fonction> (dlsym (bibliotheque, "lv2_descriptor"));
        descripteur = entree != nullptr ? entree (0) : nullptr;

        if (descripteur == nullptr)
            return;

        // The option holds a pointer to its value, so it points at a member and not at a local.
        // The zeroed entry that follows ends the list, as the null pointer ends the feature list.
        options[0] = {
            LV2_OPTIONS_INSTANCE,  0,           carte (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
            carte (LV2_ATOM__Int), &longueurMax
        };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        const LV2_Feature fCarte{ LV2_URID__map, &carteLv2 };
        const LV2_Feature fOptions{ LV2_OPTIONS__options, options };
        const LV2_Feature fBorne{ LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] = { &fCarte, &fOptions, &fBorne, nullptr };

        // LV2 requires the bundle path to end with a directory separator, hence the added slash.
        instance =
            descripteur->instantiate (descripteur, TAUX, (std::string (ONDARA_LV2) + "/").c_str(), features);

        if (instance == nullptr)
            return;

        // Ports 0 to 3 are the inputs and 4 and 5 the outputs, so audio[4] is the first output
        // channel.
        for (uint32_t p = 0; p < 6; ++p)
            descripteur->connect_port (instance, p, audio[p].data());

        descripteur->connect_port (instance, 6, entree_.data());
        descripteur->connect_port (instance, 7, sortie.data());
        descripteur->connect_port (instance, 8, &latence);
        descripteur->connect_port (instance, 9, &roueLibre);
        descripteur->connect_port (instance, 10, &actif);
        descripteur->activate (instance);
    }

    // Takes things down in reverse order. The library is closed last because deactivate and
    // cleanup are code inside it.
    ~HoteLv2()
    {
        if (instance != nullptr)
        {
            descripteur->deactivate (instance);
            descripteur->cleanup (instance);
        }

        if (bibliotheque != nullptr)
            dlclose (bibliotheque);
    }

    // A copy would release the same handle twice, and the plug-in would still write to the buffers
    // of the first object.
    HoteLv2 (const HoteLv2&) = delete;
    HoteLv2& operator= (const HoteLv2&) = delete;

    bool pret() const { return instance != nullptr; }

    // Restarts the same instance without creating it again; the port connections stay as they are.
    // Needs pret().
    void reactiver()
    {
        descripteur->deactivate (instance);
        descripteur->activate (instance);
    }

    // One block of `n` samples with the control events of `commandes`; main inputs at 1.
    void bloc (const Sequence& commandes, int n)
    {
        // The atom's size leaves out its own header, so the header is added to the length copied.
        // The whole sequence must fit in CAPACITE_SEQUENCE, and n must not exceed BLOC, the length
        // of the audio buffers and the maximum told to the plug-in.
        const auto* s = commandes.lv2();
        std::memcpy (entree_.data(), s, sizeof (LV2_Atom) + s->atom.size);

        // Before each run an output atom port must state its free space: 16384 - 8 = 16376 bytes,
        // typed as a Chunk. The plug-in replaces this header with its own sequence, so it has to
        // be written again for each block.
        auto* vide = reinterpret_cast<LV2_Atom_Sequence*> (sortie.data());
        vide->atom = { CAPACITE_SEQUENCE - (uint32_t) sizeof (LV2_Atom), carte (LV2_ATOM__Chunk) };

        // The inputs at index 2 and 3 are not filled here and keep the zeros they were built with.
        for (int c = 0; c < 2; ++c)
            std::fill (audio[(size_t) c].begin(), audio[(size_t) c].end(), 1.0f);

        descripteur->run (instance, (uint32_t) n);
    }

    // The patch:Set messages of the last block: property URID → value.
    std::map<LV2_URID, float> valeursAnnoncees()
    {
        // Walks the output sequence event by event, and inside each patch:Set object property by
        // property. If a property is announced twice in a block the later value wins, so the map's
        // size counts distinct properties.
        std::map<LV2_URID, float> valeurs;
        const auto* s = reinterpret_cast<const LV2_Atom_Sequence*> (sortie.data());
        const auto* p = reinterpret_cast<const uint8_t*> (&s->body + 1);
        // The sequence's size counts from its body, header of the body included, and not from the
        // first event.
        const auto* fin = reinterpret_cast<const uint8_t*> (&s->body) + s->atom.size;

        while (p + sizeof (LV2_Atom_Event) <= fin)
        {
            const auto* e = reinterpret_cast<const LV2_Atom_Event*> (p);
            const auto* objet = reinterpret_cast<const LV2_Atom_Object_Body*> (&e->body + 1);

            if (objet->otype == carte (LV2_PATCH__Set))
            {
                LV2_URID propriete = 0;
                float valeur = 0.0f;
                const auto* q = reinterpret_cast<const uint8_t*> (objet + 1);
                // The object's size likewise includes its id and type, so the end is measured from
                // objet and not from the first property.
                const auto* finObjet = reinterpret_cast<const uint8_t*> (objet) + e->body.size;

                while (q + sizeof (LV2_Atom_Property_Body) <= finObjet)
                {
                    const auto* prop = reinterpret_cast<const LV2_Atom_Property_Body*> (q);

                    if (prop->key == carte (LV2_PATCH__property))
                        std::memcpy (&propriete, prop + 1, sizeof propriete);
                    else if (prop->key == carte (LV2_PATCH__value))
                        std::memcpy (&valeur, prop + 1, sizeof valeur);

                    // Atoms are padded to 8 bytes but their size leaves the padding out. A float
                    // property takes 16 + 4 = 20 bytes, and (20 + 7) & ~7 moves on by 24.
                    q += (sizeof (LV2_Atom_Property_Body) + prop->value.size + 7) & ~size_t (7);
                }

                valeurs[propriete] = valeur;
            }

            p += (sizeof (LV2_Atom_Event) + e->body.size + 7) & ~size_t (7);
        }

        return valeurs;
    }

    const std::vector<float>& sortieAudio() const { return audio[4]; }

    Carte carte;

private:
    // Must stay declared after carte, since members are initialised in order of declaration and
    // this one calls carte.lv2().
    LV2_URID_Map carteLv2 = carte.lv2();
    int32_t longueurMax = BLOC;
    LV2_Options_Option options[2]{};
    void* bibliotheque = nullptr;
    const LV2_Descriptor* descripteur = nullptr;
    LV2_Handle instance = nullptr;
    std::vector<float> audio[6] = { std::vector<float> (BLOC), std::vector<float> (BLOC),
                                    std::vector<float> (BLOC), std::vector<float> (BLOC),
                                    std::vector<float> (BLOC), std::vector<float> (BLOC) };
    // Words of 64 bits give the 8-byte alignment that atoms need; a byte vector's type would not
    // ask for it.
    std::vector<uint64_t> entree_ = std::vector<uint64_t> (CAPACITE_SEQUENCE / 8);
    std::vector<uint64_t> sortie = std::vector<uint64_t> (CAPACITE_SEQUENCE / 8);
    float latence = 0.0f, roueLibre = 0.0f, actif = 1.0f;
};

// A playing transport at 120 BPM in 4/4 that gives only bar and beat: each dip starts
// 3 ms before its beat, once the 6 ms look-ahead is compensated.
TEST (EntreeLv2, PositionEnMesuresSeulement)
{
    HoteLv2 hote;
    ASSERT_TRUE (hote.pret());

    // Starts in the middle of a beat: 158411 / 24000 is about 6.6 quarter notes, so the first
    // block announces bar 1 and beat 2.6.
    const int64_t depart = 158411;
    const int total = TAUX * 5;
    std::vector<float> sortie;

    for (int debut = 0; debut < total; debut += BLOC)
    {
        const double noire = (double) (depart + debut) / (TAUX / 2);
        const double mesure = std::floor (noire / 4.0);
        Sequence s (hote.carte);
        s.objet (LV2_TIME__Position,
                 { { LV2_TIME__speed, LV2_ATOM__Float, 1.0 },
                   { LV2_TIME__bar, LV2_ATOM__Long, mesure },
                   { LV2_TIME__barBeat, LV2_ATOM__Float, noire - 4.0 * mesure },
                   { LV2_TIME__beatsPerBar, LV2_ATOM__Float, 4.0 },
                   { LV2_TIME__beatUnit, LV2_ATOM__Int, 4.0 },
                   { LV2_TIME__beatsPerMinute, LV2_ATOM__Float, 120.0 } });
        hote.bloc (s, BLOC);
        sortie.insert (sortie.end(), hote.sortieAudio().begin(), hote.sortieAudio().end());
    }

    std::vector<int> debuts;

    // The first 288 samples come out before any input has crossed the look-ahead, so the search
    // starts after them. A dip starts where the output falls through 0.999.
    for (int i = 300; i < total; ++i)
        if (sortie[(size_t) i] < 0.999f && sortie[(size_t) i - 1] >= 0.999f)
            debuts.push_back (i);

    std::vector<double> attendus;

    // A beat leaves the plug-in 288 samples late and its dip starts 144 samples earlier, hence +
    // 144. The first beat is k = 7, at 168000 - 158411 + 144 = 9733, and the last is k = 16, at
    // 225733: ten dips.
    for (int64_t k = depart / 24000 + 1; k * 24000 - depart + 144 < total; ++k)
        attendus.push_back ((double) (k * 24000 - depart + 144));

    ASSERT_EQ (debuts.size(), attendus.size());

    for (size_t k = 0; k < debuts.size(); ++k)
        EXPECT_NEAR (debuts[k], attendus[k], 2.0) << "creux " << k;
}

// After activation the first block tells the host all ten values, defaults included.
TEST (EntreeLv2, AnnonceLesValeursAuPremierBloc)
{
    HoteLv2 hote;
    ASSERT_TRUE (hote.pret());
    hote.bloc (Sequence (hote.carte), BLOC);
    const auto valeurs = hote.valeursAnnoncees();

    const struct
    {
        const char* id;
        float valeur;
    } attendus[] = { { "quantite", 100.0f }, { "forme", 0.0f },   { "vitesse", 2.0f }, { "ternaire", 0.0f },
                     { "mode", 0.0f },       { "seuil", -24.0f }, { "ecoute", 0.0f },  { "bande", 0.0f },
                     { "bas", 20.0f },       { "haut", 150.0f } };

    // With exactly ten entries, finding the ten names below also proves that nothing else was
    // announced.
    EXPECT_EQ (valeurs.size(), 10u);

    for (const auto& a : attendus)
    {
        // The same map that served the plug-in gives the URID, so the numbers can be compared.
        const auto it = valeurs.find (hote.carte ((std::string (ONDARA_LV2_URI) + ":" + a.id).c_str()));
        ASSERT_NE (it, valeurs.end()) << a.id;
        EXPECT_FLOAT_EQ (it->second, a.valeur) << a.id;
    }

    // Nothing changed since: the next block says nothing.
    hote.bloc (Sequence (hote.carte), BLOC);
    EXPECT_TRUE (hote.valeursAnnoncees().empty());

    // A host that dropped those blocks (Ardour runs one at instantiation to learn the
    // latency) hears them all again after activating the plug-in for real.
    hote.reactiver();
    hote.bloc (Sequence (hote.carte), BLOC);
    EXPECT_EQ (hote.valeursAnnoncees().size(), 10u);
}

} // namespace

/*
 * Synthesises a short piece of music and a kick, then renders them with several settings into a
 * folder. rendreDemo drives it all: the sources are encoded in memory first, since their bytes
 * also help decide whether the folder belongs to the demo. Only after that check are the mark, the
 * two WAV files and the renders written, in that order. The renders read the source files back
 * from disk, so they must come last.
 */
#include "Demo.h"

#include "../../engine/Utf8.h"
#include "Interruption.h"
#include "Rendu.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace ondara::rendu
{

namespace
{

constexpr double PI2 = 2.0 * 3.14159265358979323846;
// 48000 * 16 gives 768000 samples per channel, which is 8 bars of 2 s, so the four chords play
// twice.
constexpr int LONGUEUR = (int) (TAUX_DEMO * DUREE_DEMO);
constexpr double SECONDES_PAR_MESURE = 240.0 / TEMPO_DEMO;

// One chord per bar, A minor, F, C, G: the bass note, then the pad's notes (Hz).
struct Accord
{
    double basse;
    double nappe[4];
};

constexpr Accord ACCORDS[4] = {
    { 55.00, { 440.00, 523.25, 659.26, 880.00 } },
    { 43.65, { 349.23, 440.00, 523.25, 698.46 } },
    { 65.41, { 523.25, 659.26, 783.99, 1046.50 } },
    { 49.00, { 392.00, 493.88, 587.33, 783.99 } },
};

// A soft-edged sawtooth: its first eight harmonics.
double scie (double phase)
{
    // The highest partial the demo asks for is 1046.5 * 1.002 * 8, about 8389 Hz, well under half
    // of the 48 kHz rate, so nothing folds back.
    double v = 0.0;

    for (int h = 1; h <= 8; ++h)
        v += std::sin (PI2 * phase * h) / h;

    return v;
}

// 0 to 1 and back over the bar, with 40 ms ramps so that chord changes do not click.
double enveloppe (double dansMesure)
{
    constexpr double RAMPE = 0.04;
    // In a 2 s bar, 0.02 s gives 0.5, 1 s gives 1 and 1.99 s gives 0.25.
    return std::min ({ 1.0, dansMesure / RAMPE, (SECONDES_PAR_MESURE - dansMesure) / RAMPE });
}

// The demo's sources as 24-bit WAV files, byte for byte.
juce::MemoryBlock wavDemo (const juce::AudioBuffer<float>& son)
{
    juce::MemoryBlock octets;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> ecrivain (
        wav.createWriterFor (new juce::MemoryOutputStream (octets, false),
                             TAUX_DEMO,
                             (unsigned int) son.getNumChannels(),
                             24,
                             {},
                             0));
    ecrivain->writeFromAudioSampleBuffer (son, 0, son.getNumSamples());
    // Destroying the writer completes the WAV header and releases the stream that writes into
    // `octets`. This has to happen before the block is returned.
    ecrivain.reset();
    return octets;
}

juce::Result ecrireFichier (const juce::MemoryBlock& octets, const juce::File& fichier)
{
    // The bytes go to a temporary file that replaces the target only once complete, so a failed
    // write leaves an earlier file untouched.
    juce::TemporaryFile temporaire (fichier, juce::TemporaryFile::useHiddenFile);
    const FichierRetenu retenu (temporaire.getFile());

    {
        // The inner scope closes the stream before the temporary file is moved over the target.
        juce::FileOutputStream flux (temporaire.getFile());

        // write can succeed while bytes are still buffered, so the stream is flushed before its
        // status is read.
        if (! flux.openedOk() || ! flux.write (octets.getData(), octets.getSize()) ||
            (flux.flush(), flux.getStatus().failed()))
            return juce::Result::fail (fichier.getFullPathName() + utf8 (" : l'écriture a échoué."));
    }

    if (! temporaire.overwriteTargetFileWithTemporary())
        return juce::Result::fail (fichier.getFullPathName() + utf8 (" : impossible d'écrire ce fichier."));

    return juce::Result::ok();
}

bool contientDeja (const juce::File& fichier, const juce::MemoryBlock& octets)
{
    juce::MemoryBlock lus;
    // Comparing sizes first avoids loading a file that cannot match.
    return fichier.getSize() == (juce::int64) octets.getSize() && fichier.loadFileAsData (lus) &&
           lus == octets;
}

struct RenduDemo
{
    // Base name shared by the render's .wav and .png; rendreDemo also uses it to look for files
    // already there.
    const char* nom;
    bool lateral;
    juce::StringArray valeurs;
};

const RenduDemo RENDUS[] = {
    { "1-tempo", false, { "mode=Tempo", "forme=Classique", "vitesse=1/4" } },
    { "2-sidechain", true, { "mode=Sidechain", "ecoute=Kick" } },
    { "3-sidechain-bande", true, { "mode=Sidechain", "ecoute=Kick", "bande=oui", "bas=20", "haut=150" } },
};

} // namespace

juce::AudioBuffer<float> musiqueDemo()
{
    juce::AudioBuffer<float> son (2, LONGUEUR);

    for (int i = 0; i < LONGUEUR; ++i)
    {
        const double t = i / TAUX_DEMO;
        const auto mesure = (int) (t / SECONDES_PAR_MESURE);
        const auto& accord = ACCORDS[mesure % 4];
        // Phases run on absolute time and jump when the chord changes, but the envelope is 0 at
        // the start of each bar, which hides the jump.
        const double env = enveloppe (t - mesure * SECONDES_PAR_MESURE);

        const double f = accord.basse;
        const double basse = 0.32 * (std::sin (PI2 * f * t) + 0.35 * std::sin (PI2 * 2.0 * f * t) +
                                     0.12 * std::sin (PI2 * 3.0 * f * t));

        // Each pad note twice, a little detuned, one voice per side.
        double gauche = 0.0, droite = 0.0;

        for (const double n : accord.nappe)
        {
            // For 440 Hz, the left plays 439.12 Hz and the right 440.88 Hz.
            gauche += scie (n * 0.998 * t);
            droite += scie (n * 1.002 * t);
        }

        // The bass peaks below 0.48 and the pad below 0.39, so their sum stays under 1 and does
        // not clip.
        son.setSample (0, i, (float) (env * (basse + 0.035 * gauche)));
        son.setSample (1, i, (float) (env * (basse + 0.035 * droite)));
    }

    return son;
}

juce::AudioBuffer<float> kickDemo()
{
    juce::AudioBuffer<float> son (1, LONGUEUR);
    // A new buffer holds undefined samples, and the loop below writes only the hits, so the gaps
    // need clearing.
    son.clear();
    const int parNoire = (int) (TAUX_DEMO * 60.0 / TEMPO_DEMO);
    // 16800 samples, shorter than the 24000 between beats: hits never overlap, so setSample can
    // overwrite instead of adding.
    const int duree = (int) (0.35 * TAUX_DEMO);

    for (int debut = 0; debut < LONGUEUR; debut += parNoire)
    {
        // The pitch changes at each sample, so the phase is summed step by step; multiplying
        // frequency by time would give another sweep.
        double phase = 0.0;

        for (int i = 0; i < duree && debut + i < LONGUEUR; ++i)
        {
            const double t = i / TAUX_DEMO;
            // A pitch falling from 150 Hz to 48 Hz, a fast attack and a 90 ms decay.
            phase += (48.0 + 102.0 * std::exp (-t / 0.025)) / TAUX_DEMO;
            const double env = std::min (1.0, t / 0.001) * std::exp (-t / 0.09);
            son.setSample (0, debut + i, (float) (0.9 * env * std::sin (PI2 * phase)));
        }
    }

    return son;
}

juce::Result rendreDemo (const juce::File& dossier, Progression& progression, juce::StringArray& ecrits)
{
    if (! dossier.isDirectory() && dossier.createDirectory().failed())
        return juce::Result::fail (
            dossier.getFullPathName() +
            utf8 (" : impossible de créer ce dossier. Choisissez-en un autre avec -o."));

    const auto musique = dossier.getChildFile ("entree.wav");
    const auto kick = dossier.getChildFile ("kick.wav");
    const juce::MemoryBlock sources[] = { wavDemo (musiqueDemo()), wavDemo (kickDemo()) };

    // The demo replaces its own earlier files only: in a folder it marked (its
    // runs, finished or not), or whose sources are the demo's very bytes (folders
    // from before the mark). Elsewhere, files of its names, a user's kick.wav,
    // stay as they are.
    const auto marque = dossier.getChildFile (".ondara-demo");
    // Without the mark both sources must match; one alone is not enough.
    const bool aLaDemo =
        marque.existsAsFile() || (contientDeja (musique, sources[0]) && contientDeja (kick, sources[1]));

    if (! aLaDemo)
    {
        juce::StringArray noms ("entree.wav", "kick.wav");

        for (const auto& r : RENDUS)
            noms.addArray ({ juce::String (r.nom) + ".wav", juce::String (r.nom) + ".png" });

        // Every name is checked before anything is written, so a refusal leaves the folder's
        // contents as they were. exists() also catches a folder bearing one of these names.
        for (const auto& nom : noms)
            if (dossier.getChildFile (nom).exists())
                return juce::Result::fail (
                    dossier.getChildFile (nom).getFullPathName() +
                    utf8 (" existe déjà : la démo ne remplace que ses propres fichiers. Choisissez un "
                          "autre dossier avec -o."));
    }

    // The mark precedes the other files so that a run stopped midway is still recognised and can
    // be started again.
    if (! marque.existsAsFile() &&
        ! marque.replaceWithText (utf8 ("Dossier de la démo d'Ondara : ondara-rendu y remplace ses propres "
                                        "fichiers à chaque démo.\n")))
        return juce::Result::fail (marque.getFullPathName() + utf8 (" : impossible d'écrire ce fichier."));

    for (const auto& [octets, fichier] : { std::pair (&sources[0], musique), std::pair (&sources[1], kick) })
    {
        if (const auto r = ecrireFichier (*octets, fichier); r.failed())
            return r;

        // A path is listed only once its file is written; after a failure, `ecrits` still holds
        // the earlier ones.
        ecrits.add (fichier.getFullPathName());
    }

    for (const auto& r : RENDUS)
    {
        Tache tache;
        tache.entree = musique;
        tache.lateral = r.lateral ? kick : juce::File();
        tache.sortie = dossier.getChildFile (juce::String (r.nom) + ".wav");
        tache.image = dossier.getChildFile (juce::String (r.nom) + ".png");

        Reglages reglages;
        reglages.valeurs = r.valeurs;
        reglages.tempo = TEMPO_DEMO;

        // The first failure ends the demo; files from earlier renders stay in place.
        if (const auto resultat = rendre (tache, reglages, progression); resultat.failed())
            return resultat;

        ecrits.add (tache.sortie.getFullPathName());
        ecrits.add (tache.image.getFullPathName());
    }

    return juce::Result::ok();
}

} // namespace ondara::rendu

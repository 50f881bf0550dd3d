#include "Rendu.h"

#include "../../engine/Utf8.h"
#include "Apercu.h"
#include "Image.h"
#include "Interruption.h"
#include "TeteLecture.h"
#include "Transfert.h"
#include "Valeurs.h"
#include "engine/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ondara::rendu
{

namespace
{

// Chunks of whole blocks go between the file thread and the processor, which
// still sees the same blocks as when it is fed one at a time.
constexpr int TAILLE_LOT = 32 * TAILLE_BLOC;

juce::String chemin (const juce::File& f)
{
    return f.getRelativePathFrom (juce::File::getCurrentWorkingDirectory()).startsWith ("..")
               ? f.getFullPathName()
               : f.getRelativePathFrom (juce::File::getCurrentWorkingDirectory());
}

juce::Result ouvrir (const juce::File& fichier, std::unique_ptr<juce::AudioFormatReader>& lecteur)
{
    if (! fichier.existsAsFile())
        return juce::Result::fail (chemin (fichier) + utf8 (" : fichier introuvable. Vérifiez le chemin."));

    lecteur.reset (formatsAudio().createReaderFor (fichier));

    if (lecteur == nullptr)
        return juce::Result::fail (
            chemin (fichier) + utf8 (" : format inconnu ou fichier illisible. ondara-rendu lit les fichiers "
                                     "WAV, AIFF, FLAC, Ogg Vorbis et MP3."));

    if (lecteur->numChannels < 1 || lecteur->numChannels > 2)
        return juce::Result::fail (
            chemin (fichier) + " : " + juce::String (lecteur->numChannels) +
            utf8 (" canaux. Ondara traite le mono et la stéréo : mixez d'abord le fichier "
                  "en stéréo."));

    if (! (lecteur->sampleRate > 1000.0) || lecteur->lengthInSamples < 0)
        return juce::Result::fail (
            chemin (fichier) + utf8 (" : fréquence d'échantillonnage ou longueur illisible ; le fichier est "
                                     "sans doute abîmé."));

    // JUCE's WAV and AIFF readers trust the length in the header and give silence
    // past the end of the data: a cut or damaged file would render padded (or
    // huge) and look fine. Their samples are stored whole, so the file must hold them.
    const auto format = lecteur->getFormatName();

    if (format == "WAV file" || format == "AIFF file")
    {
        const auto taille = fichier.getSize();
        const auto octetsParTrame = (juce::int64) lecteur->numChannels * ((lecteur->bitsPerSample + 7) / 8);

        if (lecteur->lengthInSamples > taille || lecteur->lengthInSamples * octetsParTrame > taille)
            return juce::Result::fail (
                chemin (fichier) + utf8 (" : l'en-tête annonce plus de son que le fichier n'en contient ; le "
                                         "fichier est coupé ou abîmé."));
    }

    return juce::Result::ok();
}

juce::Result ouvrirTout (const Tache& tache,
                         std::unique_ptr<juce::AudioFormatReader>& entree,
                         std::unique_ptr<juce::AudioFormatReader>& lateral)
{
    auto r = ouvrir (tache.entree, entree);

    if (r.failed() || tache.lateral == juce::File())
        return r;

    r = ouvrir (tache.lateral, lateral);

    if (r.failed())
        return juce::Result::fail ("-s " + r.getErrorMessage());

    if (lateral->sampleRate != entree->sampleRate)
        return juce::Result::fail (
            "-s " + chemin (tache.lateral) + " est à " + juce::String (lateral->sampleRate, 0) + " Hz et " +
            chemin (tache.entree) + " à " + juce::String (entree->sampleRate, 0) +
            utf8 (" Hz : l'entrée latérale doit être à la même fréquence. Convertissez-la d'abord."));

    return juce::Result::ok();
}

juce::AudioFormat* formatDeSortie (const juce::File& sortie)
{
    auto* format = formatsAudio().findFormatForFileExtension (sortie.getFileExtension());
    return format != nullptr && format->canDoMono() && format->canDoStereo() &&
                   ! format->getPossibleBitDepths().isEmpty() && format->getFormatName() != "MP3 file"
               ? format
               : nullptr;
}

// The input's depth when the format can write it, else the nearest below, else the finest.
int profondeur (juce::AudioFormat& format, int bits)
{
    const auto possibles = format.getPossibleBitDepths();

    if (possibles.contains (bits))
        return bits;

    int choisi = 0;

    for (const auto b : possibles)
        if (b < bits)
            choisi = std::max (choisi, b);

    if (choisi == 0)
        for (const auto b : possibles)
            choisi = std::max (choisi, b);

    return choisi;
}

// Channels [premier, premier + nombre) of `tampon` get the file's samples from
// `position`, silence beyond its end.
void lire (juce::AudioFormatReader& lecteur,
           juce::AudioBuffer<float>& tampon,
           int premier,
           int nombre,
           juce::int64 position,
           int compte)
{
    const auto disponibles = (int) juce::jlimit<juce::int64> (0, compte, lecteur.lengthInSamples - position);
    float* canaux[2] = { tampon.getWritePointer (premier),
                         nombre > 1 ? tampon.getWritePointer (premier + 1) : nullptr };

    if (disponibles > 0)
        lecteur.read (canaux, nombre, position, disponibles);

    for (int c = 0; c < nombre; ++c)
        tampon.clear (premier + c, disponibles, compte - disponibles);
}

// Nearest whole number in the current rounding mode; GCC's int form vectorises.
inline int arrondi (float v) noexcept
{
#if defined(__GNUC__) && ! defined(__clang__)
    return __builtin_irintf (v);
#else
    return (int) std::lrint (v);
#endif
}

// Whole-sample conversion to the file's depth, rounded to nearest: JUCE's own
// float-to-integer path can lose the last bit of a 16-bit sample.
class Ecriture
{
public:
    Ecriture (juce::AudioFormatWriter& e, int nbCanaux, int taille)
        : ecrivain (e), canaux (nbCanaux), bits (e.getBitsPerSample()),
          entiers (! e.isFloatingPoint() && bits <= 24)
    {
        for (auto& c : tampons)
            c.resize ((size_t) taille);
    }

    bool ecrire (const juce::AudioBuffer<float>& tampon, int debut, int nombre)
    {
        const float* source[3] = { tampon.getReadPointer (0, debut),
                                   canaux > 1 ? tampon.getReadPointer (1, debut) : nullptr,
                                   nullptr };

        if (! entiers)
            return ecrivain.writeFromFloatArrays (source, canaux, nombre);

        // Rounded to nearest by the processor's own conversion: exact for every
        // whole sample value, and vectorised so that it stays out of the way.
        const float echelle = std::ldexp (1.0f, bits - 1), haut = echelle - 1.0f;
        const int facteur = 1 << (32 - bits);
        const int* cibles[3] = {};

        for (int c = 0; c < canaux; ++c)
        {
            const float* s = source[c];
            int* d = tampons[c].data();

            for (int i = 0; i < nombre; ++i)
            {
                const float v = s[i] * echelle;
                d[i] = arrondi (v < -echelle ? -echelle : (v > haut ? haut : v)) * facteur;
            }

            cibles[c] = d;
        }

        return ecrivain.write (cibles, nombre);
    }

private:
    juce::AudioFormatWriter& ecrivain;
    int canaux, bits;
    bool entiers;
    std::vector<int> tampons[2];
};

// Hands the writer a stream it may own and delete while the file itself stays
// ours: what the writer writes as it is destroyed (a codec's last frames, the
// header's final sizes) can then still be checked. The file stream reports a
// write cut short by a full disk nowhere (its flush returns nothing, and only a
// write refused whole sets its status), so the furthest position written is
// kept, to compare with the file's size once it is closed.
class Relais : public juce::OutputStream
{
public:
    Relais (juce::OutputStream& c, juce::int64& f) : cible (c), fin (f) {}

    void flush() override { cible.flush(); }
    bool setPosition (juce::int64 position) override { return cible.setPosition (position); }
    juce::int64 getPosition() override { return cible.getPosition(); }

    bool write (const void* donnees, size_t taille) override { return noter (cible.write (donnees, taille)); }

    bool writeRepeatedByte (juce::uint8 octet, size_t nombre) override
    {
        return noter (cible.writeRepeatedByte (octet, nombre));
    }

private:
    bool noter (bool reussi)
    {
        fin = std::max (fin, cible.getPosition());
        return reussi;
    }

    juce::OutputStream& cible;
    juce::int64& fin;
};

// Into the temporary file beside the picture's place; renamed by the caller.
juce::Result ecrireImage (const juce::Image& image, const juce::TemporaryFile& temporaire)
{
    bool ecrite = false;
    juce::int64 fin = 0;

    {
        juce::FileOutputStream flux (temporaire.getFile());
        juce::PNGImageFormat png;
        ecrite = flux.openedOk() && png.writeImageToStream (image, flux);
        flux.flush();
        ecrite = ecrite && flux.getStatus().wasOk();
        fin = flux.getPosition();
    }

    // As for the sound, a write cut short by a full disk shows only as a file
    // shorter than what was written.
    if (! ecrite || temporaire.getFile().getSize() != fin)
        return juce::Result::fail (chemin (temporaire.getTargetFile()) +
                                   utf8 (" : impossible d'écrire l'image. Vérifiez que le dossier existe et "
                                         "accepte l'écriture, ou choisissez-en un autre avec --image."));

    return juce::Result::ok();
}

} // namespace

juce::AudioFormatManager& formatsAudio()
{
    struct Formats
    {
        Formats() { liste.registerBasicFormats(); }
        juce::AudioFormatManager liste;
    };

    static Formats formats;
    return formats.liste;
}

juce::Result regler (OndaraProcessor& processeur, const Reglages& reglages)
{
    // --forme plays the user shape unless a shape is chosen by name.
    if (reglages.forme.has_value())
    {
        processeur.changerFormePerso (*reglages.forme, false);
        appliquerReglage (processeur.arbre, "forme=Perso");
    }

    for (const auto& v : reglages.valeurs)
        if (const auto r = appliquerReglage (processeur.arbre, v); r.failed())
            return r;

    return juce::Result::ok();
}

juce::Result verifier (const Tache& tache)
{
    std::unique_ptr<juce::AudioFormatReader> entree, lateral;

    if (const auto r = ouvrirTout (tache, entree, lateral); r.failed())
        return r;

    if (formatDeSortie (tache.sortie) == nullptr)
        return juce::Result::fail (chemin (tache.sortie) +
                                   utf8 (" : ondara-rendu écrit les fichiers WAV, AIFF, FLAC et Ogg Vorbis ; "
                                         "donnez à la sortie l'extension .wav, .aif, .flac ou .ogg."));

    return juce::Result::ok();
}

juce::Result rendre (const Tache& tache, const Reglages& reglages, Progression& progression)
{
    std::unique_ptr<juce::AudioFormatReader> entree, lateral;

    if (const auto r = verifier (tache); r.failed())
        return r;

    ouvrirTout (tache, entree, lateral);
    auto* format = formatDeSortie (tache.sortie);

    OndaraProcessor processeur;

    if (const auto r = regler (processeur, reglages); r.failed())
        return r;

    const int nbEntree = (int) entree->numChannels;
    const int nbLateral = lateral != nullptr ? (int) lateral->numChannels : 0;
    const auto ensemble = [] (int n)
    { return n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };

    juce::AudioProcessor::BusesLayout disposition;
    disposition.inputBuses.add (ensemble (nbEntree));
    disposition.inputBuses.add (nbLateral > 0 ? ensemble (nbLateral) : juce::AudioChannelSet::disabled());
    disposition.outputBuses.add (ensemble (nbEntree));

    if (! processeur.setBusesLayout (disposition))
        return juce::Result::fail (utf8 ("disposition des canaux refusée par le processeur."));

    const double taux = entree->sampleRate;
    TeteLecture tete (taux, reglages.tempo, reglages.debut);
    processeur.setPlayHead (&tete);
    processeur.setNonRealtime (true);
    processeur.prepareToPlay (taux, TAILLE_BLOC);

    const int latence = processeur.getLatencySamples();
    const juce::int64 longueur = entree->lengthInSamples;
    const juce::int64 total = longueur + latence;

    // Written beside the destination and renamed at the end: a failed render
    // leaves no half-written file.
    juce::TemporaryFile temporaire (tache.sortie, juce::TemporaryFile::useHiddenFile);
    const FichierRetenu retenu (temporaire.getFile());
    auto flux = std::make_unique<juce::FileOutputStream> (temporaire.getFile());
    juce::int64 fin = 0;
    auto relais = std::make_unique<Relais> (*flux, fin);

    if (! flux->openedOk())
        return juce::Result::fail (
            chemin (tache.sortie.getParentDirectory()) +
            utf8 (" : impossible d'écrire dans ce dossier. Vérifiez ses droits ou choisissez "
                  "un autre dossier avec -o."));

    const bool memeFormat =
        formatsAudio().findFormatForFileExtension (tache.entree.getFileExtension()) == format;
    const auto qualites = format->getQualityOptions();
    std::unique_ptr<juce::AudioFormatWriter> ecrivain (
        format->createWriterFor (relais.get(),
                                 taux,
                                 (unsigned int) nbEntree,
                                 profondeur (*format, (int) entree->bitsPerSample),
                                 memeFormat ? entree->metadataValues : juce::StringPairArray(),
                                 juce::jmax (0, qualites.size() - 1)));

    if (ecrivain == nullptr)
        return juce::Result::fail (chemin (tache.sortie) + " : le format " + format->getFormatName() +
                                   utf8 (" ne peut pas écrire ce son (") + juce::String (taux, 0) +
                                   utf8 (" Hz). Choisissez une autre extension, .wav par exemple."));

    relais.release();
    Ecriture ecriture (*ecrivain, nbEntree, TAILLE_LOT);

    std::optional<Apercu> apercu;

    if (tache.image != juce::File())
        apercu.emplace (COLONNES_IMAGE, longueur, taux);

    Transfert transfert (
        nbEntree + nbLateral,
        TAILLE_LOT,
        total,
        [&] (juce::AudioBuffer<float>& son, juce::int64 position, int nombre)
        {
            lire (*entree, son, 0, nbEntree, position, nombre);

            if (lateral != nullptr)
                lire (*lateral, son, nbEntree, nbLateral, position, nombre);
        },
        [&ecriture] (const juce::AudioBuffer<float>& son, int debut, int nombre)
        { return ecriture.ecrire (son, debut, nombre); });

    juce::MidiBuffer midi;
    progression.commencer (tache.entree.getFileName());

    for (juce::int64 fait = 0; fait < total;)
    {
        auto& lot = transfert.prendre();

        for (int debut = 0; debut < lot.nombre; debut += TAILLE_BLOC)
        {
            const int nombre = std::min (TAILLE_BLOC, lot.nombre - debut);
            const auto position = lot.position + debut;
            juce::AudioBuffer<float> bloc (
                lot.son.getArrayOfWritePointers(), nbEntree + nbLateral, debut, nombre);

            if (apercu)
                apercu->ajouterEntree (bloc, nbEntree, 0, nombre, position);

            const int declenchements = processeur.moteur.nbDeclenchements.load();
            processeur.processBlock (bloc, midi);
            tete.avancer (nombre);

            if (apercu)
            {
                // The first `latence` samples out are the look-ahead's silence.
                const int saut = (int) juce::jlimit<juce::int64> (0, nombre, latence - position);
                apercu->ajouterSortie (bloc, nbEntree, saut, nombre - saut, position + saut - latence);
                apercu->ajouterGain (position - latence, nombre, processeur.moteur.gainAffiche.load());

                if (processeur.moteur.nbDeclenchements.load() != declenchements)
                    apercu->ajouterDeclenchement (position);
            }
        }

        const int saut = (int) juce::jlimit<juce::int64> (0, lot.nombre, latence - lot.position);
        fait = lot.position + lot.nombre;
        transfert.rendre (lot, saut, lot.nombre - saut);
        progression.avancer ((double) fait / (double) std::max<juce::int64> (1, total));
    }

    const bool transfere = transfert.terminer();
    ecrivain.reset();
    flux->flush();
    const bool fluxSain = flux->getStatus().wasOk();
    flux.reset();
    const bool ecrit = transfere && fluxSain && temporaire.getFile().getSize() == fin;

    if (! ecrit)
        return juce::Result::fail (chemin (tache.sortie) +
                                   utf8 (" : l'écriture a échoué (disque plein ?). Rien n'a été laissé à la "
                                         "place de la sortie."));

    std::optional<juce::TemporaryFile> temporaireImage;
    std::optional<FichierRetenu> imageRetenue;

    if (apercu)
    {
        Legende legende;
        legende.titre =
            tache.entree.getFileName() +
            (tache.lateral != juce::File() ? utf8 ("  ←  ") + tache.lateral.getFileName() : juce::String());
        legende.reglages = resumerReglages (processeur.arbre);
        legende.tempo = reglages.tempo;
        legende.debut = reglages.debut;

        temporaireImage.emplace (tache.image, juce::TemporaryFile::useHiddenFile);
        imageRetenue.emplace (temporaireImage->getFile());

        if (const auto r = ecrireImage (dessinerApercu (*apercu, legende), *temporaireImage); r.failed())
            return r;
    }

    // The picture first: should its rename fail, the audio output is still untouched.
    for (auto* t : { temporaireImage ? &*temporaireImage : nullptr, &temporaire })
        if (t != nullptr && ! t->overwriteTargetFileWithTemporary())
            return juce::Result::fail (chemin (t->getTargetFile()) +
                                       utf8 (" : impossible de remplacer ce fichier. Vérifiez ses droits."));

    return juce::Result::ok();
}

} // namespace ondara::rendu

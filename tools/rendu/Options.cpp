/*
 * Turns the argument list into an Options value in one pass from left to right. An argument is a
 * help request, an option that takes the next argument as its value, a setting that estReglage
 * recognises, or else an input file. Numbers are checked here, while the other options' texts are
 * stored as given. The first wrong argument ends the reading with a message, and a last check
 * refuses settings that have no input file to apply to.
 */
#include "Options.h"

#include "../../engine/Utf8.h"
#include "Valeurs.h"
#include "engine/Parametres.h"

#include <cmath>

namespace ondara::rendu
{

namespace
{

// Read with the plug-in's own number rules.
bool lireNombre (const juce::String& texte, double bas, double haut, double& resultat)
{
    const auto v = valeurDepuisTexte (texte);

    // isfinite is needed beside the range test: a NaN is neither below nor above a bound and would
    // pass. Both bounds are allowed, and resultat is left untouched on failure.
    if (! v.has_value() || ! std::isfinite (*v) || (double) *v < bas || (double) *v > haut)
        return false;

    resultat = (double) *v;
    return true;
}

} // namespace

juce::Result lireOptions (const juce::StringArray& arguments, Options& options)
{
    // Starts from the defaults, so nothing remains of an earlier call. After a failure the fields
    // read so far stay filled.
    options = {};

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& a = arguments[i];
        const bool avecValeur =
            a == "-o" || a == "-s" || a == "-t" || a == "--debut" || a == "--forme" || a == "--image";

        if (a == "-h" || a == "--help" || a == "--aide")
        {
            // Reading goes on after a help request, so a wrong argument further on still fails.
            options.aide = true;
            continue;
        }

        if (avecValeur)
        {
            if (i + 1 >= arguments.size())
                return juce::Result::fail (a + utf8 (" attend une valeur (voir ondara-rendu --help)."));

            // The next argument is taken whatever it looks like: --debut -4 reaches the range test
            // and fails there, not as an unknown option. An option given twice keeps its last
            // value.
            const auto& v = arguments[++i];

            if (a == "-o")
                options.sortie = v;
            else if (a == "-s")
                options.lateral = v;
            else if (a == "--forme")
                options.forme = v;
            else if (a == "--image")
                options.image = v;
            else if (a == "-t" && ! lireNombre (v, 20.5, 399.5, options.tempo))
                return juce::Result::fail ("-t " + v +
                                           utf8 (" : le tempo est un nombre de BPM entre 21 et 399, "
                                                 "par exemple -t 128."));
            else if (a == "--debut" && ! lireNombre (v, 0.0, 1.0e6, options.debut))
                return juce::Result::fail ("--debut " + v +
                                           utf8 (" : le début est une position en noires, 0 ou plus, "
                                                 "par exemple --debut 4 pour la deuxième mesure."));
            continue;
        }

        // The length test keeps a lone "-" from being refused as an option.
        if (a.startsWith ("-") && a.length() > 1)
            return juce::Result::fail (utf8 ("option inconnue ") + a +
                                       utf8 (". Options : -o, -s, -t, --debut, --forme, --image, --help."));

        // Settings keep their order. A relative file path starts from the working directory; an
        // absolute one stays as it is.
        if (estReglage (a))
            options.reglages.add (a);
        else
            options.entrees.push_back (juce::File::getCurrentWorkingDirectory().getChildFile (a));
    }

    // 120.0 and 0.0 repeat the defaults of Options and must change with them. A value equal to its
    // default counts as not given, so -t 120 alone passes.
    if (options.entrees.empty() &&
        (options.lateral.isNotEmpty() || options.forme.isNotEmpty() || options.image.isNotEmpty() ||
         ! options.reglages.isEmpty() || options.tempo != 120.0 || options.debut != 0.0))
        return juce::Result::fail (
            utf8 ("ces réglages s'appliquent à des fichiers : donnez au moins un fichier d'entrée. "
                  "Sans fichier, ondara-rendu rend sa démo (seule l'option -o s'y applique)."));

    return juce::Result::ok();
}

juce::String texteAide()
{
    // Written by hand: the options and defaults quoted here must follow lireOptions and Options. A
    // closing parenthesis followed by a double quote would end the text early.
    return utf8 (
        R"(ondara-rendu : Ondara sans logiciel de musique, sur des fichiers audio.

Utilisation :
  ondara-rendu [ENTREE...] [-o SORTIE] [-s LATERAL] [-t BPM] [--debut NOIRES]
               [--forme FORME] [--image IMAGE.png] [identifiant=valeur ...]

Sans ENTREE, rend la démo (une basse, une nappe et un kick synthétisés) dans
ondara-demo/ (ou dans le dossier -o) : trois rendus WAV et leurs images.

  ENTREE            un ou plusieurs fichiers, mono ou stéréo : WAV, AIFF, FLAC,
                    Ogg Vorbis, MP3
  -o SORTIE         le fichier rendu ; avec plusieurs entrées, un dossier (les
                    fichiers y gardent leur nom). Par défaut : à côté de
                    l'entrée, « -ondara » ajouté au nom
  -s LATERAL        le fichier de l'entrée latérale (le kick) pour le mode
                    Sidechain, à la fréquence d'échantillonnage de l'entrée ;
                    plus court, il est prolongé de silence
  -t BPM            le tempo (120 par défaut)
  --debut NOIRES    la position du début du fichier dans le morceau, en noires
                    (0 par défaut)
  --forme FORME     la forme Perso : le nom d'une forme de « Mes formes », le
                    chemin d'un fichier .ondaraforme ou son texte
                    (« 0 0 0;5000 0 0;10000 10000 0 ») ; choisit forme=Perso
  --image IMAGE.png une image de l'entrée, de la sortie et du gain
  -h, --help        cette aide

Réglages, avec les valeurs que montre un logiciel de musique :
  quantite=0..100      forme=Classique|Court|Long|Doux|Rampe|Porte|Perso
  vitesse=1/1|1/2|1/4|1/8|1/16                ternaire=oui|non
  mode=Tempo|Sidechain seuil=-60..0           ecoute=Kick|Autre
  bande=oui|non        bas=20..10k (Hz)       haut=40..20k (Hz)

La sortie garde le format, la fréquence, les canaux et la résolution de
l'entrée (un MP3 est rendu en WAV), alignée échantillon pour échantillon.

Exemples :
  ondara-rendu basse.wav -s kick.wav mode=Sidechain
  ondara-rendu boucles/*.wav -o traitees/ vitesse=1/8 ternaire=oui
  ondara-rendu nappe.flac bande=oui bas=200 haut=2k --image nappe.png
)");
}

} // namespace ondara::rendu

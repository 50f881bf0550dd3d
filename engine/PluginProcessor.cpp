#include "PluginProcessor.h"

#include "../editor/PluginEditor.h"
#include "EtatLisible.h"
#include "Nombre.h"
#include "Parametres.h"

#include <cmath>

namespace
{

bool monoOuStereo (const juce::AudioChannelSet& ensemble)
{
    return ensemble == juce::AudioChannelSet::mono() || ensemble == juce::AudioChannelSet::stereo();
}

} // namespace

juce::AudioProcessor::BusesProperties OndaraProcessor::proprietesBus()
{
    return BusesProperties()
        .withInput ("Entree", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Sortie", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);
}

thread_local OndaraProcessor* OndaraProcessor::dernierCree = nullptr;

OndaraProcessor::OndaraProcessor()
    : juce::AudioProcessor (proprietesBus()), arbre (*this, nullptr, "ONDARA", ondara::creerParametres()),
      membre ("Ondara", "plugin", "1.0.0")
{
    dernierCree = this;

    for (size_t i = 0; i < brut.size(); ++i)
        brut[i] = arbre.getRawParameterValue (ondara::ID_PARAMETRES[i]);

    changerFormePerso (ondara::FORME_DEFAUT, false);

    // The base class announced its layout before this class existed.
    noterDisposition();

    positionEntendue = hoteCompensePosition (juce::PluginHostType::getHostPath());
    membre.logiciel = juce::PluginHostType().getHostDescription();
    velkora::reseau::brancher (membre, arbre);
    membre.startThread (juce::Thread::Priority::low);
}

OndaraProcessor::~OndaraProcessor()
{
    if (dernierCree == this)
        dernierCree = nullptr;
}

const juce::String OndaraProcessor::getName() const
{
    return "Ondara";
}

void OndaraProcessor::prepareToPlay (double sampleRate, int)
{
    // Hosts that prepare at 0 Hz (or nonsense) still get a working engine.
    const double taux = sampleRate > 1000.0 ? sampleRate : 48000.0;
    moteur.preparer (taux);
    setLatencySamples ((int) std::lround (0.006 * taux));
    annoncerParametresLv2();
}

void OndaraProcessor::releaseResources() {}

void OndaraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    ondara::InfosHote hote;

    if (auto* tete = getPlayHead())
    {
        if (const auto position = tete->getPosition())
        {
            const auto bpm = position->getBpm();
            hote.presente = true;
            hote.tempo = bpm.orFallback (120.0);
            hote.enLecture = position->getIsPlaying();
            hote.positionEntendue = positionEntendue;

            // Some hosts give no quarter-note position (Ardour's LV2 position has none):
            // under a constant tempo, time and tempo give it exactly.
            if (const auto ppq = position->getPpqPosition())
            {
                hote.noire = *ppq;
                hote.noireConnue = true;
            }
            else if (std::isfinite (noireLv2))
            {
                hote.noire = noireLv2;
                hote.noireConnue = true;
            }
            else if (const auto echantillons = position->getTimeInSamples();
                     echantillons && bpm && *bpm > 0.0)
            {
                hote.noire = (double) *echantillons / moteur.tauxTravail() * *bpm / 60.0;
                hote.noireConnue = true;
            }
        }
    }

    // An LV2 host sends its position when the transport or the tempo changes, not
    // at every block (Ardour), and JUCE's wrapper forgets it after the block that
    // carried it: in LV2 the last position reported still holds for the display.
    if (hote.presente || wrapperType != wrapperType_LV2)
    {
        tempoAffiche.store (hote.presente ? hote.tempo : 120.0, std::memory_order_relaxed);
        lectureEnCours.store (hote.presente && hote.enLecture, std::memory_order_relaxed);
    }

    // In the host's parameter order, the order of Reglages' members.
    const auto lire = [this] (int i) { return brut[(size_t) i]->load (std::memory_order_relaxed); };
    const ondara::Reglages r{ lire (0), lire (1), lire (2), lire (3), lire (4),
                              lire (5), lire (6), lire (7), lire (8), lire (9) };

    const int canaux = buffer.getNumChannels();
    const int nbPrincipal = juce::jmin (nbPrincipalBus.load (std::memory_order_relaxed), canaux);

    // Side-chain channels follow the main ones in the host's buffer.
    const float* lateral[2] = {};
    const int premier = premierLateral.load (std::memory_order_relaxed);
    const int nbLateral =
        juce::jmax (0, juce::jmin (nbLateralBus.load (std::memory_order_relaxed), canaux - premier));

    for (int c = 0; c < nbLateral; ++c)
        lateral[c] = buffer.getReadPointer (premier + c);

    if (nbPrincipal <= 0)
        return;

    moteur.traiter (
        buffer.getArrayOfWritePointers(), nbPrincipal, lateral, nbLateral, buffer.getNumSamples(), hote, r);
}

double OndaraProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool OndaraProcessor::acceptsMidi() const
{
    return false;
}

bool OndaraProcessor::producesMidi() const
{
    return false;
}

bool OndaraProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* OndaraProcessor::createEditor()
{
    return new OndaraEditor (*this);
}

bool OndaraProcessor::hasEditor() const
{
    return true;
}

int OndaraProcessor::getNumPrograms()
{
    return 1;
}

int OndaraProcessor::getCurrentProgram()
{
    return 0;
}

void OndaraProcessor::setCurrentProgram (int) {}

const juce::String OndaraProcessor::getProgramName (int)
{
    // Hosts list the one program in their menu: an empty name shows as a blank line.
    return juce::String::fromUTF8 ("Réglage");
}

void OndaraProcessor::changeProgramName (int, const juce::String&) {}

void OndaraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = arbre.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void OndaraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || ! ondara::etatLisible (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (arbre.state.getType().toString()))
        return;

    // A value that is not a plain finite number would reach the parameter as it
    // is (a NaN depth, an infinite edge) or overflow JUCE's number reader on the
    // way: such a parameter returns to its default, as one without a value does.
    // Checked on the tree itself, which finds a parameter's child by its id alone
    // and keeps one value per child.
    auto etat = juce::ValueTree::fromXml (*xml);

    // A child may repeat an attribute; the tree reads the first one left.
    for (auto enfant : etat)
        while (enfant.hasProperty ("value") && ! ondara::lireNombre (enfant.getProperty ("value").toString()))
            enfant.removeProperty ("value", nullptr);

    arbre.replaceState (etat);

    ondara::FormePerso forme;

    if (! ondara::FormePerso::depuisTexte (arbre.state.getProperty ("formePerso").toString().toStdString(),
                                           forme))
        forme = ondara::FORME_DEFAUT;

    changerFormePerso (forme, false);
    annoncerParametresLv2();
}

void OndaraProcessor::annoncerParametresLv2()
{
    // Only there: a VST3 host would take the same announcement for an edit by the user.
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* parametre : getParameters())
        parametre->sendValueChangedMessageToListeners (parametre->getValue());
}

bool OndaraProcessor::hoteCompensePosition (const juce::String& chemin)
{
    const auto nom = chemin.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
    return nom.containsIgnoreCase ("ardour") || nom.startsWithIgnoreCase ("luasession") ||
           nom.containsIgnoreCase ("mixbus");
}

void OndaraProcessor::updateTrackProperties (const TrackProperties& properties)
{
    // JUCE 7 leaves the name empty when the host does not give one.
    if (properties.name.isEmpty())
        return;

    {
        const juce::ScopedLock l (membre.verrou);

        if (properties.name == membre.piste)
            return;

        membre.piste = properties.name;
    }

    membre.envoyer (velkora::reseau::objet ({ { "type", "piste" }, { "piste", properties.name } }));
}

void OndaraProcessor::processorLayoutsChanged()
{
    noterDisposition();
}

void OndaraProcessor::noterDisposition() noexcept
{
    nbPrincipalBus.store (juce::jlimit (0, 2, getMainBusNumInputChannels()), std::memory_order_relaxed);
    int premier = 0, nombre = 0;

    if (getBusCount (true) > 1)
    {
        if (const auto* laterale = getBus (true, 1); laterale != nullptr && laterale->isEnabled())
        {
            premier = laterale->getChannelIndexInProcessBlockBuffer (0);
            nombre = juce::jlimit (0, 2, laterale->getNumberOfChannels());
        }
    }

    premierLateral.store (premier, std::memory_order_relaxed);
    nbLateralBus.store (nombre, std::memory_order_relaxed);
}

bool OndaraProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto entree = layouts.getMainInputChannelSet();

    if (entree != layouts.getMainOutputChannelSet() || ! monoOuStereo (entree))
        return false;

    if (layouts.inputBuses.size() < 2)
        return true;

    const auto& laterale = layouts.inputBuses.getReference (1);
    return laterale.isDisabled() || monoOuStereo (laterale);
}

juce::String OndaraProcessor::texteHz (float hz)
{
    if (hz < 1000.0f)
        return juce::String ((int) std::round (hz)) + " Hz";

    const float khz = hz / 1000.0f;
    const auto nombre = hz < 10000.0f ? juce::String (khz, 1) : juce::String (khz);
    return nombre.replaceCharacter ('.', ',') + " kHz";
}

void OndaraProcessor::changerFormePerso (const ondara::FormePerso& forme, bool prevenirHote)
{
    auto copie = forme;
    copie.ranger();

    {
        const std::lock_guard<std::mutex> verrou (verrouForme);
        formeCourante = copie;
    }

    moteur.definirFormePerso (copie);
    arbre.state.setProperty ("formePerso", juce::String (copie.versTexte()), nullptr);

    if (prevenirHote)
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails{}.withNonParameterStateChanged (true));
}

ondara::FormePerso OndaraProcessor::lireFormePerso() const
{
    const std::lock_guard<std::mutex> verrou (verrouForme);
    return formeCourante;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OndaraProcessor();
}

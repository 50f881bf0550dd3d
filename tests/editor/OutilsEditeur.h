#pragma once

// What the editor tests share: mouse events made by hand, a parameter listener
// that writes down what a host would receive, and painting into images.

#include "editor/Controles.h"
#include "editor/Palette.h"
#include "engine/PluginProcessor.h"
#include "engine/Utf8.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace juce
{
// Handles one pending message of the message thread; the library is built
// without modal loops, so tests pump the queue with this.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace essai
{

// Delivers what is waiting on the message queue (asynchronous calls, command
// messages such as a text field's Return and Escape).
inline void traiterMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

using ondara::utf8;

inline juce::RangedAudioParameter& parametre (OndaraProcessor& p, const char* id)
{
    auto* r = p.arbre.getParameter (id);
    jassert (r != nullptr);
    return *r;
}

// A change the host makes (automation): reaches the controls through their attachments.
inline void regler (juce::RangedAudioParameter& r, float valeur)
{
    r.setValueNotifyingHost (r.convertTo0to1 (valeur));
}

// What the host hears from a parameter, in order: "B" begin of a gesture, "V"
// a new value, "E" end of a gesture.
struct Ecoute : juce::AudioProcessorParameter::Listener
{
    explicit Ecoute (juce::AudioProcessorParameter& p) : parametre (p) { parametre.addListener (this); }
    ~Ecoute() override { parametre.removeListener (this); }

    void parameterValueChanged (int, float) override { recu += "V"; }
    void parameterGestureChanged (int, bool debut) override { recu += debut ? "B" : "E"; }

    juce::AudioProcessorParameter& parametre;
    std::string recu;
};

inline juce::MouseEvent souris (juce::Component& c,
                                juce::Point<float> position,
                                juce::ModifierKeys touches = juce::ModifierKeys::leftButtonModifier,
                                int clics = 1,
                                juce::Point<float> appui = { -1.0f, -1.0f })
{
    const auto maintenant = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             touches,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &c,
                             &c,
                             maintenant,
                             appui.x < 0.0f ? position : appui,
                             maintenant,
                             clics,
                             false);
}

inline juce::MouseEvent souris (juce::Component& c, float x, float y)
{
    return souris (c, { x, y });
}

// A press at one point and a release at another, as one click.
inline void clic (juce::Component& c, juce::Point<float> appui, juce::Point<float> relache)
{
    c.mouseDown (souris (c, appui));
    c.mouseUp (souris (c, relache, juce::ModifierKeys::leftButtonModifier, 1, appui));
}

inline void clic (juce::Component& c, float x, float y)
{
    clic (c, { x, y }, { x, y });
}

// The component and its children painted on a transparent image of its size.
inline juce::Image peindre (juce::Component& c, float echelle = 1.0f, juce::Colour fond = {})
{
    juce::Image image (juce::Image::ARGB,
                       std::max (1, juce::roundToInt ((float) c.getWidth() * echelle)),
                       std::max (1, juce::roundToInt ((float) c.getHeight() * echelle)),
                       true);
    juce::Graphics g (image);
    if (! fond.isTransparent())
        g.fillAll (fond);
    g.addTransform (juce::AffineTransform::scale (echelle));
    c.paintEntireComponent (g, false);
    return image;
}

// Pixels of the area whose colour is within `tolerance` (per channel) of `couleur`.
inline int
compter (const juce::Image& image, juce::Colour couleur, int tolerance = 40, juce::Rectangle<int> zone = {})
{
    if (zone.isEmpty())
        zone = image.getBounds();

    const juce::Image::BitmapData px (image, juce::Image::BitmapData::readOnly);
    int n = 0;

    for (int y = zone.getY(); y < zone.getBottom(); ++y)
        for (int x = zone.getX(); x < zone.getRight(); ++x)
        {
            const auto p = px.getPixelColour (x, y);
            if (std::abs (p.getRed() - couleur.getRed()) <= tolerance &&
                std::abs (p.getGreen() - couleur.getGreen()) <= tolerance &&
                std::abs (p.getBlue() - couleur.getBlue()) <= tolerance && p.getAlpha() > 200)
                ++n;
        }

    return n;
}

// Where the tests leave their pictures: beside the test program, in the build folder.
inline juce::File dossierImages()
{
    auto d = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                 .getParentDirectory()
                 .getChildFile ("images-editeur");
    d.createDirectory();
    return d;
}

inline bool ecrirePng (const juce::Image& image, const juce::String& nom)
{
    const auto fichier = dossierImages().getChildFile (nom + ".png");
    fichier.deleteFile();
    juce::FileOutputStream flux (fichier);
    juce::PNGImageFormat png;
    return flux.openedOk() && png.writeImageToStream (image, flux);
}

// A real processor and the editor it makes, at its default size.
struct Fenetre : ::testing::Test
{
    Fenetre() : editeur (static_cast<OndaraEditor*> (p.createEditor())) {}

    OndaraProcessor p;
    std::unique_ptr<OndaraEditor> editeur;
};

// Writes down every area of a component that is asked to be repainted (the
// component is made visible, as in a host, so that repaints are not dropped).
class Repeints
{
public:
    explicit Repeints (juce::Component& c) : composant (c)
    {
        composant.setVisible (true);
        composant.setCachedComponentImage (new Espion (zones, composant));
    }

    ~Repeints() { composant.setCachedComponentImage (nullptr); }

    int compter (juce::Rectangle<int> zone) const
    {
        return (int) std::count (zones.begin(), zones.end(), zone);
    }

    std::vector<juce::Rectangle<int>> zones;

private:
    struct Espion : juce::CachedComponentImage
    {
        Espion (std::vector<juce::Rectangle<int>>& z, juce::Component& c) : zones (z), composant (c) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            zones.push_back (composant.getLocalBounds());
            return false;
        }
        bool invalidate (const juce::Rectangle<int>& r) override
        {
            zones.push_back (r);
            return false;
        }
        void releaseResources() override {}

        std::vector<juce::Rectangle<int>>& zones;
        juce::Component& composant;
    };

    juce::Component& composant;
};

} // namespace essai

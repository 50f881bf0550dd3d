#include "Suivi.h"

#if JUCE_MAC
#include <CoreFoundation/CoreFoundation.h>
#endif

namespace velkora::theme
{

bool apparenceSombre()
{
#if JUCE_MAC
    // The user default the system sets to "Dark" in dark appearance.
    bool sombre = false;
    if (auto valeur =
            CFPreferencesCopyAppValue (CFSTR ("AppleInterfaceStyle"), kCFPreferencesCurrentApplication))
    {
        if (CFGetTypeID (valeur) == CFStringGetTypeID())
            sombre = CFStringCompare ((CFStringRef) valeur, CFSTR ("Dark"), 0) == kCFCompareEqualTo;
        CFRelease (valeur);
    }
    return sombre;
#else
    // Elsewhere the framework keeps the desktop's setting (XSETTINGS on Linux),
    // so this costs nothing.
    return juce::Desktop::getInstance().isDarkModeActive();
#endif
}

Suivi::Suivi (std::function<void (bool)> r) : rappel (std::move (r)), sombre (apparenceSombre())
{
    juce::Desktop::getInstance().addDarkModeSettingListener (this);
}

Suivi::~Suivi()
{
    juce::Desktop::getInstance().removeDarkModeSettingListener (this);
}

void Suivi::sonder()
{
    const bool d = apparenceSombre();
    if (d == sombre)
        return;

    sombre = d;
    if (rappel)
        rappel (d);
}

} // namespace velkora::theme

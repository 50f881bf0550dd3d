#pragma once

// Follows the system's light or dark appearance and calls back on each change.
// The framework's notification is not sent by every system, so the owner also
// polls (`sonder`) about once a second.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velkora::theme
{

// The system's appearance now: true in dark appearance.
bool apparenceSombre();

class Suivi : private juce::DarkModeSettingListener
{
public:
    explicit Suivi (std::function<void (bool)> rappel);
    ~Suivi() override;

    // Reads the appearance; when it changed since the last reading, stores it
    // and calls back.
    void sonder();

    // What the framework's notification runs.
    void darkModeSettingChanged() override { sonder(); }

    std::function<void (bool)> rappel;
    bool sombre = false;

private:
    JUCE_DECLARE_NON_COPYABLE (Suivi)
};

} // namespace velkora::theme

#pragma once

// The musical position an LV2 host sends as time:Position, read where JUCE's LV2
// wrapper falls short: it reads only time:beat, which some hosts (Ardour) never
// send, giving time:bar and time:barBeat instead. Free of framework code.

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

namespace ondara::lv2
{

struct UridsTemps
{
    LV2_URID objet, blank, position;
    LV2_URID beat, bar, barBeat, beatsPerBar, beatUnit;
    LV2_URID entier, long_, flottant, double_;
};

UridsTemps lireUrids (const LV2_URID_Map& carte);

// Position in quarter notes of the last time:Position of `sequence` that gives
// time:bar, time:barBeat, time:beatsPerBar and time:beatUnit but no time:beat;
// NaN when there is none (JUCE then reads the position on its own).
double noireDepuisMesure (const LV2_Atom_Sequence* sequence, const UridsTemps& u) noexcept;

} // namespace ondara::lv2

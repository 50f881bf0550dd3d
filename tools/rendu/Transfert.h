#pragma once

// Reading ahead and writing behind on a thread of its own, so that the file work
// runs beside the sound work instead of after it. Chunks of samples go round a
// fixed set of buffers: read by the thread, processed by the caller, written by
// the thread, read into again. Memory stays the same whatever the length.

#include <juce_audio_basics/juce_audio_basics.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ondara::rendu
{

class Transfert
{
public:
    struct Lot
    {
        juce::AudioBuffer<float> son;
        juce::int64 position = 0; // of its first sample on the input's time line
        int nombre = 0;
        int debutEcrit = 0, nombreEcrit = 0; // the part that goes to the file
    };

    // Fills `nombre` samples of every channel of the buffer from `position`.
    using Lecture = std::function<void (juce::AudioBuffer<float>&, juce::int64 position, int nombre)>;
    // Writes samples [debut, debut + nombre) of the buffer; false on failure.
    using Ecriture = std::function<bool (const juce::AudioBuffer<float>&, int debut, int nombre)>;

    Transfert (int canaux, int taille, juce::int64 total, Lecture lecture, Ecriture ecriture);
    ~Transfert();

    // The next chunk read, in order; waits for it. Only while chunks remain.
    Lot& prendre();

    // Hands a processed chunk back for writing its [debut, debut + nombre).
    void rendre (Lot& lot, int debut, int nombre);

    // Waits until everything handed back is written; false when a write failed.
    bool terminer();

private:
    void travailler();

    std::vector<Lot> lots;
    std::deque<Lot*> libres, lus, traites;
    const juce::int64 total;
    juce::int64 lecturePosition = 0;
    int enEcriture = 0;
    bool arret = false, echec = false;
    Lecture lire;
    Ecriture ecrire;
    std::mutex verrou;
    std::condition_variable signal;
    std::thread fil;
};

} // namespace ondara::rendu

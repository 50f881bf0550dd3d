/*
 * Runs file reads and writes on one worker thread while the caller processes sound. Buffers pass
 * through the queues libres, lus and traites under a single mutex, which is released while a read
 * or write callback runs. The caller alternates prendre and rendre, then calls terminer to learn
 * whether the writes succeeded.
 */
#include "Transfert.h"

namespace ondara::rendu
{

namespace
{
constexpr int NOMBRE_LOTS = 4;
}

Transfert::Transfert (int canaux, int taille, juce::int64 totalDonne, Lecture lecture, Ecriture ecriture)
    : lots ((size_t) NOMBRE_LOTS), total (totalDonne), lire (std::move (lecture)),
      ecrire (std::move (ecriture))
{
    for (auto& l : lots)
    {
        l.son.setSize (canaux, taille);
        libres.push_back (&l);
    }

    // Started last, once libres is filled. The queues hold pointers into lots, so that vector must
    // never be resized.
    fil = std::thread ([this] { travailler(); });
}

Transfert::~Transfert()
{
    {
        const std::lock_guard<std::mutex> l (verrou);
        arret = true;
    }

    signal.notify_all();
    fil.join();
}

void Transfert::travailler()
{
    std::unique_lock<std::mutex> l (verrou);

    while (true)
    {
        signal.wait (l,
                     [this]
                     { return arret || ! traites.empty() || (! libres.empty() && lecturePosition < total); });

        // Stopping wins over queued writes: chunks still in traites are dropped unless terminer
        // was called first.
        if (arret)
            return;

        // Writing first frees a buffer for the next read.
        if (! traites.empty())
        {
            auto* lot = traites.front();
            traites.pop_front();
            ++enEcriture;
            // After one failed write, later chunks are not written but still return to libres, so
            // the caller never waits for a buffer forever.
            const bool deja = echec;
            l.unlock();
            const bool ok =
                deja || lot->nombreEcrit <= 0 || ecrire (lot->son, lot->debutEcrit, lot->nombreEcrit);
            l.lock();
            echec = echec || ! ok;
            --enEcriture;
            libres.push_back (lot);
            signal.notify_all();
            continue;
        }

        auto* lot = libres.front();
        libres.pop_front();
        lot->position = lecturePosition;
        // The last chunk may be short: 1000 samples with buffers of 400 give 400, 400, 200.
        lot->nombre = (int) std::min<juce::int64> (lot->son.getNumSamples(), total - lecturePosition);
        lecturePosition += lot->nombre;
        l.unlock();
        lire (lot->son, lot->position, lot->nombre);
        l.lock();
        lus.push_back (lot);
        signal.notify_all();
    }
}

Transfert::Lot& Transfert::prendre()
{
    std::unique_lock<std::mutex> l (verrou);
    signal.wait (l, [this] { return ! lus.empty(); });
    auto* lot = lus.front();
    lus.pop_front();
    return *lot;
}

void Transfert::rendre (Lot& lot, int debut, int nombre)
{
    {
        const std::lock_guard<std::mutex> l (verrou);
        lot.debutEcrit = debut;
        lot.nombreEcrit = nombre;
        traites.push_back (&lot);
    }

    signal.notify_all();
}

bool Transfert::terminer()
{
    std::unique_lock<std::mutex> l (verrou);
    // enEcriture covers the chunk already taken from traites but still being written.
    signal.wait (l, [this] { return traites.empty() && enEcriture == 0; });
    return ! echec;
}

} // namespace ondara::rendu

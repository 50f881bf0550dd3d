/*
 * Replaces the global allocation operators so that a test can count what its own thread allocates.
 * Each form of new goes through allouer() or allouerAligne(), which add to a thread-local count
 * while a CompteAllocations scope is open on that thread. Opening a scope zeroes the count and
 * closing it restores the earlier on/off state, so call nombre() on the thread that opened the
 * scope.
 */
#include "CompteurAllocations.h"

#include <cstdlib>
#include <new>

namespace
{

thread_local bool actif = false;
thread_local std::size_t compte = 0;

void* allouer (std::size_t taille)
{
    // Counted before the attempt, so a failed allocation counts too.
    if (actif)
        ++compte;

    // malloc (0) may return null, which would look like a failure; asking for 1 byte avoids that.
    if (void* p = std::malloc (taille == 0 ? 1 : taille))
        return p;

    throw std::bad_alloc();
}

void* allouerAligne (std::size_t taille, std::align_val_t alignement)
{
    if (actif)
        ++compte;

    const auto a = static_cast<std::size_t> (alignement);

    // The size is rounded up to a multiple of the alignment: 100 bytes aligned on 64 become 163 /
    // 64 * 64 = 128. The result goes back through free, like malloc's.
    if (void* p = std::aligned_alloc (a, (taille + a - 1) / a * a))
        return p;

    throw std::bad_alloc();
}

} // namespace

void* operator new (std::size_t t)
{
    return allouer (t);
}

void* operator new[] (std::size_t t)
{
    return allouer (t);
}

void* operator new (std::size_t t, std::align_val_t a)
{
    return allouerAligne (t, a);
}

void* operator new[] (std::size_t t, std::align_val_t a)
{
    return allouerAligne (t, a);
}

// The no-throw forms too, so that every allocation pairs with our delete
// (the standard library's temporary buffers use them).
void* operator new (std::size_t t, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would end the program, so failure becomes null
    // here.
    try
    {
        return allouer (t);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t t, const std::nothrow_t& n) noexcept
{
    return operator new (t, n);
}

void* operator new (std::size_t t, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return allouerAligne (t, a);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t t, std::align_val_t a, const std::nothrow_t& n) noexcept
{
    return operator new (t, a, n);
}

void operator delete (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (p);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

namespace essai
{

// avant must take the old state before the body sets actif to true.
CompteAllocations::CompteAllocations() : avant (actif)
{
    compte = 0;
    actif = true;
}

CompteAllocations::~CompteAllocations()
{
    actif = avant;
}

std::size_t CompteAllocations::nombre() const
{
    return compte;
}

} // namespace essai

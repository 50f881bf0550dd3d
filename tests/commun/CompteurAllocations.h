#pragma once

// Counts heap allocations made by the current thread while a scope is open, to
// show that the audio path never allocates.

#include <cstddef>

namespace essai
{

class CompteAllocations
{
public:
    CompteAllocations();
    ~CompteAllocations();

    std::size_t nombre() const;

private:
    bool avant;
};

} // namespace essai

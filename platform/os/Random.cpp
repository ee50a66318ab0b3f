// Pseudo-random numbers from the C library.
#include "platform/os/Random.h"

#include <cstdlib>

namespace platform {

int Random() { return std::rand(); }
void SeedRandom(unsigned seed) { std::srand(seed); }

}  // namespace platform

// Pseudo-random numbers: the C library's rand and srand.
#pragma once

namespace platform {

// rand(): 0 .. RAND_MAX.
int Random();
void SeedRandom(unsigned seed);

}  // namespace platform

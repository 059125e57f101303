// clock.cpp -- the one clock of the program and its source of chance. Both go through the
// backend, so that tests run on virtual time and repeatable draws.
#include <random>

#include "platform/device.h"
#include "platform/platform.h"

namespace {

std::mt19937& Generator() {
    // Seeded once from the system's entropy: every run asks its questions in a new order.
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace

void Delay(int milliseconds) {
    if (milliseconds > 0) device::Sleep(milliseconds);
}

time_t ClockSeconds() { return device::Seconds(); }
long long ClockMillis() { return device::Millis(); }

int Random(int n) {
    if (n <= 1) return 0;
    return (int)(Generator()() % (unsigned)n);
}

void SeedRandom(unsigned seed) { Generator().seed(seed); }

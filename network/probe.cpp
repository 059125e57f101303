// probe.cpp -- the start-up network step. The counter request itself is not sent yet.
#include "network/probe.h"

#include "core/layout.h"
#include "core/settings.h"
#include "platform/platform.h"

void StartupNetworkStep() {
    // Drawn into the frame only: it shows with the failure screen, and later screens cover it.
    DrawFooter();
    ProbeConnection(settings::usageCounterUrl);
}

void ProbeConnection(const char*) {}

// network.cpp -- the usage counter's route and request. Not wired to a network yet: every request
// reports failure, and nothing calls it until the start-up probe is in place.
#include <string>

#include "platform/platform.h"

namespace {
std::string proxyEndpoint = "NULL";
}

void SetProxy(const char* endpoint) { proxyEndpoint = endpoint ? endpoint : "NULL"; }

int URL_Access(const char*) { return -1; }

// probe.h -- the usage counter sent at every start, through the route to the internet that works.
#pragma once

void StartupNetworkStep();
void ProbeConnection(const char* url);

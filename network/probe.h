// probe.h -- the usage counter sent at every start, through the route to the internet that works.
#pragma once

// Draws the footer into the frame, then probes with the counter and proxies built into the program.
void StartupNetworkStep();
void ProbeConnection(const char* url);

// The probe with its three routes given: `firstProxy` ("host:port"), then direct, then
// `secondProxy`. The route that worked is remembered as 1, 2 or 3 in the data folder's
// infos/connexion.txt, and a remembered route is the only one tried from then on (any other
// number there: no request at all). When no route works, says so, waits for a key and ends the
// program with status 1.
void ProbeConnectionVia(const char* url, const char* firstProxy, const char* secondProxy);

// probe.cpp -- the start-up network step: the usage counter is requested through the route
// remembered from an earlier start, or through the first of the three routes that answers.
#include "network/probe.h"

#include <cstdlib>
#include <string>

#include "core/config.h"
#include "core/layout.h"
#include "core/settings.h"
#include "core/text_util.h"
#include "core/zorbi.h"
#include "platform/platform.h"

namespace {

// The remembered route, as the number the file starts with; 0 when it cannot be read.
int ReadRememberedRoute(const char* path) {
    char line[10] = {0};
    FILE* file = WaitAccessFile(path, 0);
    if (!file) return 0;
    if (!fgets(line, sizeof line, file)) line[0] = 0;
    CloseFileRetry(file);
    return atoi(line);
}

[[noreturn]] void NoConnection(const char* url, const char* firstProxy, const char* secondProxy) {
    // Over the please-wait screen, which stays behind the message.
    DimText(1);
    SetColor(12);
    OutCenterTextXY(GetMaxX() / 2, SY(310), "#iAucune connexion internet n'a été trouvée !#");
    OutCenterTextXY(GetMaxX() / 2, (int)(TextHeight() + 310 * (long double)layout.scaleY),
                    "#iAppuyez sur une touche pour quitter.#");
    ShowScreen();
    ReadKey();
    throw ProgramExit{1, std::string("aucune connexion internet : ") + url + " injoignable par le proxy " +
                             firstProxy + ", en direct et par le proxy " + secondProxy};
}

}  // namespace

void StartupNetworkStep() {
    // Drawn into the frame only: it shows with the failure screen, and later screens cover it.
    DrawFooter();
    ProbeConnection(settings::usageCounterUrl);
}

void ProbeConnection(const char* url) {
    ProbeConnectionVia(url, settings::firstProxyEndpoint, settings::secondProxyEndpoint);
}

void ProbeConnectionVia(const char* url, const char* firstProxy, const char* secondProxy) {
    FormatText(scratch.textBuffer, "%sinfos//%s", baseFolder, "connexion.txt");
    const std::string path = scratch.textBuffer;

    if (ModeAccessFile(path.c_str(), 0) == 1) {
        switch (ReadRememberedRoute(path.c_str())) {
        case 1: SetProxy(firstProxy); break;
        case 2: SetProxy("NULL"); break;
        case 3: SetProxy(secondProxy); break;
        default: return;  // a number that names no route: this machine sends no request
        }
        // Once, whatever it answers: a route that worked before is not searched for again.
        URL_Access(url);
        return;
    }

    const char* const routes[3] = {firstProxy, "NULL", secondProxy};
    for (int route = 0; route < 3; ++route) {
        SetProxy(routes[route]);
        if (URL_Access(url) == -1) continue;
        // A folder that cannot be written to only means the search is made again next time.
        const char digit = (char)('1' + route);
        WriteFileAtomically(path.c_str(), &digit, 1);
        return;
    }
    NoConnection(url, firstProxy, secondProxy);
}

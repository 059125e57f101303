// network.cpp -- the usage counter's route and request, on libcurl. The same code runs under both
// backends: the headless runner and the tests make real requests too.
//
// URL_Access answers the HTTP status that came back (100 to 599), or -1 when the route does not
// work: no answer (refused, reset, timed out, not HTTP), or, through a proxy, the proxy's own
// gateway error (502, 503, 504), which says the proxy could not reach the server. Any other status,
// 404 or 500 included, came from past the route, so the route works.
#include <curl/curl.h>

#include <string>

#include "platform/platform.h"

namespace {

// Bounds of one request, so that a dead route never holds the start-up for long.
constexpr long kConnectTimeoutMs = 3000;
constexpr long kRequestTimeoutMs = 5000;

std::string proxyEndpoint = "NULL";

size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

bool CurlReady() {
    // Once per process; a function-local static is thread-safe to start.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

bool IsGatewayError(long status) { return status == 502 || status == 503 || status == 504; }

}  // namespace

void SetProxy(const char* endpoint) { proxyEndpoint = endpoint ? endpoint : "NULL"; }

int URL_Access(const char* url) {
    if (!url || !*url || !CurlReady()) return -1;
    const bool direct = proxyEndpoint == "NULL";
    // An empty endpoint names no route: going direct instead would be remembered under a proxy's digit.
    if (!direct && proxyEndpoint.empty()) return -1;
    CURL* curl = curl_easy_init();
    if (!curl) return -1;
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kRequestTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "zorbi");
    // "" turns off the proxies of the environment (http_proxy and the like) for a direct route.
    curl_easy_setopt(curl, CURLOPT_PROXY, direct ? "" : proxyEndpoint.c_str());
    if (!direct) {
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, (long)CURLPROXY_HTTP);
        // "" also overrides no_proxy: the proxy asked for is used for every host.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    }
    long status = 0;
    const CURLcode outcome = curl_easy_perform(curl);
    if (outcome == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (outcome != CURLE_OK || status < 100 || status > 599) return -1;
    if (!direct && IsGatewayError(status)) return -1;
    return (int)status;
}

// network_test.cpp -- the usage counter's request and the start-up probe, against real components
// on loopback: zorbi-counter as the counter, two tinyproxy instances as the school's proxies, small
// servers of our own for a proxy's gateway error and for a server that never answers, and closed
// ports for dead routes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/config.h"
#include "core/settings.h"
#include "core/text_util.h"
#include "network/probe.h"
#include "platform/headless/headless.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "tests/headless_fixture.h"

namespace fs = std::filesystem;

// Given by the build (network/network.cmake).
#ifndef ZORBI_COUNTER_BINARY
#define ZORBI_COUNTER_BINARY ""
#endif

namespace {

// [SECTION] Sockets and processes

int ListeningSocket(int backlog) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, (sockaddr*)&address, sizeof address) != 0 || listen(fd, backlog) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

// Reads back the port the kernel chose for fd, converted to host order.
int PortOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(fd, (sockaddr*)&address, &length);
    return ntohs(address.sin_port);
}

// A port on 127.0.0.1 that nothing listens on: a dead route.
int ClosedPort() {
    // The port was free when bound; closing the socket leaves nothing listening on it.
    int fd = ListeningSocket(1);
    int port = PortOf(fd);
    close(fd);
    return port;
}

// One blocking connect attempt: true only when something accepted the connection.
bool Accepts(const char* host, int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)port);
    inet_pton(AF_INET, host, &address.sin_addr);
    bool ok = connect(fd, (sockaddr*)&address, sizeof address) == 0;
    close(fd);
    return ok;
}

// Tries every 20 ms; 250 tries bound the wait.
bool WaitUntilAccepts(int port) {
    for (int i = 0; i < 250; ++i) {  // 5 s at most
        if (Accepts("127.0.0.1", port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A program started by the test, ended with SIGTERM when done (and by the kernel should the test
// process die first).
class Child {
public:
    // stdout goes to a pipe read by ReadLine when `logFile` is empty, else stdout and stderr go to it.
    bool Start(const std::vector<std::string>& args, const std::string& logFile = "") {
        // argv points into args' strings, which stay alive until execv runs in the child.
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        int pipeEnds[2] = {-1, -1};
        int outFd;
        if (logFile.empty()) {
            // Both pipe ends are close-on-exec. Only the stdout copy made by dup2 in the child
            // survives exec, since dup2's new descriptor does not inherit that flag.
            if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
            outFd = pipeEnds[1];
        } else {
            outFd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (outFd < 0) return false;
        }
        // The parent's pid is taken before fork. If the parent died before prctl took effect, the
        // child's parent has changed and it exits at once rather than running unsupervised.
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            dup2(outFd, 1);
            if (!logFile.empty()) dup2(outFd, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // The parent drops its copy of the write end so ReadLine can see end of file when the
        // child exits. With a log file, pipeEnds[0] is still -1, so out_ stays -1 and ReadLine
        // returns "".
        close(outFd);
        out_ = pipeEnds[0];
        return pid_ > 0;
    }

    // The next line of its stdout, waiting 10 s at most; empty when none came.
    std::string ReadLine() {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // One byte per read, so nothing past the newline is consumed. Polling in 100 ms steps
        // keeps the deadline checked, and end of file or an error ends the line early.
        while (out_ >= 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd wait{out_, POLLIN, 0};
            if (poll(&wait, 1, 100) <= 0) continue;
            char c;
            if (read(out_, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }

    // Asks it to stop and waits (5 s, then it is killed); its exit status, -1 when it did not exit.
    int Stop() {
        // SIGTERM, then up to 500 checks 10 ms apart. A child still running after that is killed
        // with SIGKILL and reported as -1, as is one that ended by a signal.
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        int raw = 0;
        for (int i = 0; i < 500 && waitpid(pid_, &raw, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(pid_, &raw, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &raw, 0);
            raw = -1;
        }
        pid_ = -1;
        // After the first call pid_ and out_ are both -1, so a later call, such as the
        // destructor's, returns -1 at once.
        if (out_ >= 0) close(out_);
        out_ = -1;
        return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // Stopping in the destructor ends the process even when a failed ASSERT leaves the test early.
    ~Child() { Stop(); }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// Answers every request with `statusLine` and no body, and counts the requests it was sent.
class CannedServer {
public:
    // Members are initialised in declaration order: fd_ before port_ reads it, and thread_ last,
    // so Serve starts only once answer_, fd_ and port_ are set.
    explicit CannedServer(std::string statusLine, std::string extraHeaders = "")
        : answer_("HTTP/1.1 " + statusLine + "\r\n" + extraHeaders + "Content-Length: 0\r\nConnection: close\r\n\r\n"),
          fd_(ListeningSocket(16)),
          port_(PortOf(fd_)),
          thread_([this] { Serve(); }) {}
    // Serve checks stop_ after each poll of at most 50 ms, so join returns shortly after stop_ is
    // set.
    ~CannedServer() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    std::string Endpoint() const { return "127.0.0.1:" + std::to_string(port_); }
    int Hits() const { return hits_; }

private:
    // For each connection, reads until the blank line ending the headers, 8192 bytes, or 2 s
    // without data. Only a complete header block is counted and answered; the connection is then
    // closed either way.
    void Serve() {
        while (!stop_) {
            pollfd wait{fd_, POLLIN, 0};
            if (poll(&wait, 1, 50) <= 0) continue;
            int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::string request;
            char buffer[1024];
            pollfd readable{client, POLLIN, 0};
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192 &&
                   poll(&readable, 1, 2000) > 0) {
                ssize_t n = read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, (size_t)n);
            }
            if (request.find("\r\n\r\n") != std::string::npos) {
                ++hits_;
                (void)!write(client, answer_.data(), answer_.size());
            }
            close(client);
        }
    }

    const std::string answer_;
    const int fd_;
    const int port_;
    std::atomic<bool> stop_{false};
    std::atomic<int> hits_{0};
    std::thread thread_;  // last: starts once everything it uses is in place
};

// [SECTION] The test's own look at the counter, always direct.

struct Reply {
    // Stays 0 when the transfer itself failed, so it never matches a real HTTP status.
    long status = 0;
    std::string body;
};

// libcurl's write callback: appends the chunk to the std::string passed as WRITEDATA, and returns
// the full size so libcurl treats it as consumed.
size_t Collect(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// An empty CURLOPT_PROXY makes libcurl go direct even when proxy environment variables are set, so
// the test's own checks never pass through a proxy under test.
Reply HttpGet(const std::string& url) {
    Reply reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

// The only counting path: the 404 checks below show that neighbouring paths are not counted.
const std::string kCounterPath = "/zorbicolleges/stats/inczorbidemo.php";

// The first of the two usual locations that holds an executable tinyproxy, or "" when neither
// does.
std::string FindTinyproxy() {
    for (const char* path : {"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy"})
        if (access(path, X_OK) == 0) return path;
    return "";
}

// Starts zorbi-counter on a free port; the port, or 0 with `error` set.
int StartCounter(Child& counter, const fs::path& db, std::string& error) {
    // The macro is "" when the build did not define it.
    if (!*ZORBI_COUNTER_BINARY) {
        error = "the tests were built without the path of zorbi-counter";
        return 0;
    }
    // --port 0 lets the counter pick its port; the port is then read from its first stdout line.
    if (!counter.Start({ZORBI_COUNTER_BINARY, "--port", "0", "--db", db.string()})) {
        error = "cannot start " ZORBI_COUNTER_BINARY;
        return 0;
    }
    const std::string line = counter.ReadLine();
    std::smatch match;
    if (!std::regex_match(line, match, std::regex(R"(zorbi-counter: listening on http://127\.0\.0\.1:(\d+), database .+)"))) {
        error = "unexpected start line from zorbi-counter: '" + line + "'";
        return 0;
    }
    return std::stoi(match[1]);
}

// [SECTION] The loopback network every test of this file shares: started once per test process.
//
//   counter         zorbi-counter on 127.0.0.1:counterPort
//   plainProxy      tinyproxy, goes wherever it is asked to
//   upstreamProxy   tinyproxy that sends everything on to the counter: it reaches the counter
//                   through an address the machine itself cannot reach (127.0.0.3:counterPort),
//                   as a school's proxy reaches a server the pupils' machines cannot
struct LoopbackNetwork {
    fs::path folder;
    Child counter, plainProxy, upstreamProxy;
    int counterPort = 0, plainProxyPort = 0, upstreamProxyPort = 0;
    std::string error;

    // On the first failure, error is set and the remaining ports stay 0; the Network fixture
    // refuses to run any test while error is set.
    LoopbackNetwork() {
        folder = fs::temp_directory_path() / ("zorbi_network_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        counterPort = StartCounter(counter, folder / "counter.sqlite", error);
        if (!counterPort) return;
        const std::string tinyproxy = FindTinyproxy();
        if (tinyproxy.empty()) {
            error = "tinyproxy is not installed (tools/setup.sh installs it)";
            return;
        }
        plainProxyPort = StartProxy(tinyproxy, "plain", "");
        upstreamProxyPort = StartProxy(tinyproxy, "upstream", "Upstream http 127.0.0.1:" + std::to_string(counterPort) + "\n");
    }

    // The proxies are stopped before the counter they forward to, then the whole folder is
    // removed, ignoring errors.
    ~LoopbackNetwork() {
        plainProxy.Stop();
        upstreamProxy.Stop();
        counter.Stop();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    int StartProxy(const std::string& tinyproxy, const std::string& name, const std::string& extra) {
        const int port = ClosedPort();
        const fs::path config = folder / (name + ".conf");
        std::ofstream(config) << "Port " << port << "\nListen 127.0.0.1\nTimeout 10\nAllow 127.0.0.1\n"
                              << "MaxClients 20\nLogLevel Warning\n" << extra;
        Child& child = name == "plain" ? plainProxy : upstreamProxy;
        if (!child.Start({tinyproxy, "-d", "-c", config.string()}, (folder / (name + ".log")).string()) ||
            !WaitUntilAccepts(port)) {
            error = "tinyproxy (" + name + ") did not start: see " + (folder / (name + ".log")).string();
            return 0;
        }
        return port;
    }

    std::string CounterBase() const { return "http://127.0.0.1:" + std::to_string(counterPort); }
    std::string CounterUrl() const { return CounterBase() + kCounterPath; }
    // The counter as only the upstream proxy reaches it.
    std::string HiddenCounterUrl() const { return "http://127.0.0.3:" + std::to_string(counterPort) + kCounterPath; }
    // Proxy endpoints as host:port, the form SetProxy is given throughout this file.
    std::string PlainProxy() const { return "127.0.0.1:" + std::to_string(plainProxyPort); }
    std::string UpstreamProxy() const { return "127.0.0.1:" + std::to_string(upstreamProxyPort); }

    // Requests the counter has counted so far, -1 when it could not be asked.
    long long Counted() const {
        // Asked through HttpGet, so always directly; the total is taken from the "total" field of
        // the /stats reply.
        const Reply stats = HttpGet(CounterBase() + "/stats");
        std::smatch match;
        if (stats.status != 200 || !std::regex_search(stats.body, match, std::regex(R"("total":(\d+))"))) return -1;
        return std::stoll(match[1]);
    }
};

// A function-local static: built on first use and destroyed at process exit, so every test in the
// process shares one counter and one pair of proxies.
LoopbackNetwork& Net() {
    static LoopbackNetwork network;
    return network;
}

class Network : public ::testing::Test {
protected:
    // "NULL" means a direct route, both before each test and after it, so a proxy set by one test
    // never reaches the next.
    void SetUp() override {
        ASSERT_TRUE(Net().error.empty()) << Net().error;
        SetProxy("NULL");
    }
    void TearDown() override { SetProxy("NULL"); }
};

// Sets an environment variable for the life of the holder.
class ScopedEnv {
public:
    // The earlier value, if there was one, is kept so the destructor can restore it; otherwise the
    // variable is unset again.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// [SECTION] URL_Access

TEST_F(Network, ARouteWorksWhenAnHttpAnswerComesBackFromPastIt) {
    // From a proxy, 502, 503 and 504 count as a failed route (-1) while 500 is returned as is.
    // Without a proxy, 503 is returned, because it came from past the route.
    CannedServer gateway502("502 Bad Gateway"), gateway503("503 Service Unavailable"),
        gateway504("504 Gateway Timeout"), serverError("500 Internal Server Error"),
        unavailable("503 Service Unavailable");
    const std::string closed = "127.0.0.1:" + std::to_string(ClosedPort());
    struct Case {
        const char* name;
        std::string proxy;  // "NULL": direct
        std::string url;
        int expected;       // the HTTP status, or -1
        int counted;        // by the counter
    } cases[] = {
        {"direct to the counter", "NULL", Net().CounterUrl(), 200, 1},
        {"direct, a path the counter does not know", "NULL", Net().CounterBase() + "/nowhere", 404, 0},
        {"direct to a closed port", "NULL", "http://" + closed + kCounterPath, -1, 0},
        // Without a proxy in between, a 503 comes from the counter's side: the route works.
        {"direct to a server that answers 503", "NULL", "http://" + unavailable.Endpoint() + "/", 503, 0},
        {"through a proxy to the counter", Net().PlainProxy(), Net().CounterUrl(), 200, 1},
        {"through a closed proxy port", closed, Net().CounterUrl(), -1, 0},
        {"through a proxy that answers 502", gateway502.Endpoint(), Net().CounterUrl(), -1, 0},
        {"through a proxy that answers 503", gateway503.Endpoint(), Net().CounterUrl(), -1, 0},
        {"through a proxy that answers 504", gateway504.Endpoint(), Net().CounterUrl(), -1, 0},
        {"through a proxy that answers 500", serverError.Endpoint(), Net().CounterUrl(), 500, 0},
        {"through an empty endpoint", "", Net().CounterUrl(), -1, 0},
    };
    // The counter is read before and after each case, so each count difference belongs to that
    // case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long long before = Net().Counted();
        SetProxy(c.proxy.c_str());
        EXPECT_EQ(URL_Access(c.url.c_str()), c.expected);
        EXPECT_EQ(Net().Counted() - before, c.counted);
    }
    // The sum leaves out unavailable, which was reached directly. A sum of four over the four
    // proxy cases means each of those requests reached its proxy.
    EXPECT_EQ(gateway502.Hits() + gateway503.Hits() + gateway504.Hits() + serverError.Hits(), 4);
}

// URL_Access returns the 302 itself, and the unchanged count shows the Location pointing to the
// counter was not followed.
TEST_F(Network, ARedirectIsAnAnswerAndIsNotFollowed) {
    CannedServer redirect("302 Found", "Location: " + Net().CounterUrl() + "\r\n");
    const long long before = Net().Counted();
    EXPECT_EQ(URL_Access(("http://" + redirect.Endpoint() + "/").c_str()), 302);
    EXPECT_EQ(Net().Counted(), before);
}

// With http_proxy pointing at a dead port, a direct request still succeeds; with no_proxy covering
// everything, the given proxy is still asked, as its one hit shows.
TEST_F(Network, TheEnvironmentsProxiesAreNeverUsed) {
    CannedServer gateway("502 Bad Gateway");
    const std::string dead = "http://127.0.0.1:" + std::to_string(ClosedPort());
    {
        // Direct means direct, whatever the environment names as proxy.
        ScopedEnv http("http_proxy", dead.c_str()), all("ALL_PROXY", dead.c_str());
        SetProxy("NULL");
        EXPECT_EQ(URL_Access(Net().CounterUrl().c_str()), 200);
    }
    {
        // The proxy given is used even for a host the environment says to reach directly.
        ScopedEnv none("no_proxy", "*"), loopback("NO_PROXY", "127.0.0.1");
        SetProxy(gateway.Endpoint().c_str());
        EXPECT_EQ(URL_Access(Net().CounterUrl().c_str()), -1);
        EXPECT_EQ(gateway.Hits(), 1);
    }
}

// [SECTION] The probe

class Probe : public Network {
protected:
    fs::path infos;
    // Sized like baseFolder, so the whole saved value fits when copied back in TearDown.
    char savedBaseFolder[sizeof baseFolder] = {};

    // baseFolder is saved only after the headless platform starts and before it is replaced;
    // TearDown undoes these steps in reverse order.
    void SetUp() override {
        Network::SetUp();
        StartHeadlessPlatform();
        CopyText(savedBaseFolder, baseFolder);
        UseFreshDataFolder();
    }
    void TearDown() override {
        CopyText(baseFolder, savedBaseFolder);
        StopHeadlessPlatform();
        Network::TearDown();
    }

    // The static counter gives every call a new folder, so no connexion.txt survives from an
    // earlier case. baseFolder is pointed at it, with "//" appended.
    void UseFreshDataFolder() {
        static int count = 0;
        const fs::path data = Net().folder / ("data" + std::to_string(++count)) / "InfosZorbi";
        infos = data / "infos";
        fs::create_directories(infos);
        CopyText(baseFolder, (data.string() + "//").c_str());
    }

    fs::path RouteFile() const { return infos / "connexion.txt"; }

    // std::nullopt when the file does not exist, which keeps an absent file apart from an empty
    // one.
    std::optional<std::string> RouteFileContents() const {
        if (!fs::exists(RouteFile())) return std::nullopt;
        std::ifstream file(RouteFile(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

// From the cases: 1 stands for the first proxy, 2 for direct, 3 for the second proxy. A remembered
// route is the only one tried and the file is left as it was. Any other content, including an
// empty file, sends nothing.
TEST_F(Probe, SendsOneCountThroughTheRouteRememberedOrFoundAndRemembersWhatItFound) {
    enum Route { PlainProxy, UpstreamProxy, Closed, Gateway1, Gateway2 };
    enum Target { Counter, HiddenCounter };
    struct Case {
        const char* name;
        std::optional<std::string> fileBefore;  // none: no connection file yet
        Route first, second;
        Target url;
        int counted, firstHits, secondHits;
        std::optional<std::string> fileAfter;
    } cases[] = {
        {"first proxy works", std::nullopt, PlainProxy, Gateway2, Counter, 1, 0, 0, "1"},
        {"first proxy refused: direct", std::nullopt, Closed, Gateway2, Counter, 1, 0, 0, "2"},
        {"first proxy answers 502: direct", std::nullopt, Gateway1, Gateway2, Counter, 1, 1, 0, "2"},
        {"only the second proxy reaches the counter", std::nullopt, Gateway1, UpstreamProxy, HiddenCounter, 1, 1, 0, "3"},
        {"remembered 1", "1", PlainProxy, Gateway2, Counter, 1, 0, 0, "1"},
        {"remembered 1, now refused: no other route tried", "1", Closed, Gateway2, Counter, 0, 0, 0, "1"},
        {"remembered 2", "2", Gateway1, Gateway2, Counter, 1, 0, 0, "2"},
        {"remembered 3 with its line end", "3\n", Gateway1, PlainProxy, Counter, 1, 0, 0, "3\n"},
        {"remembered 3, its answer not looked at", "3", Gateway1, Gateway2, Counter, 0, 0, 1, "3"},
        {"0 sends nothing", "0", Gateway1, Gateway2, Counter, 0, 0, 0, "0"},
        {"4 sends nothing", "4", Gateway1, Gateway2, Counter, 0, 0, 0, "4"},
        {"an empty file sends nothing", "", Gateway1, Gateway2, Counter, 0, 0, 0, ""},
        // Only the first nine characters are read: these are all zeros.
        {"ten digits read as nine", "0000000001", PlainProxy, Gateway2, Counter, 0, 0, 0, "0000000001"},
    };
    // A fresh data folder per case, and new gateways, so hits and the connection file start from
    // nothing each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseFreshDataFolder();
        if (c.fileBefore) std::ofstream(RouteFile(), std::ios::binary) << *c.fileBefore;
        CannedServer gateway1("502 Bad Gateway"), gateway2("502 Bad Gateway");
        // Maps a route to its host:port; Closed takes a new closed port each time it is asked.
        const auto endpoint = [&](Route route) {
            switch (route) {
            case PlainProxy: return Net().PlainProxy();
            case UpstreamProxy: return Net().UpstreamProxy();
            case Closed: return "127.0.0.1:" + std::to_string(ClosedPort());
            case Gateway1: return gateway1.Endpoint();
            case Gateway2: return gateway2.Endpoint();
            }
            return std::string();
        };
        const std::string url = c.url == Counter ? Net().CounterUrl() : Net().HiddenCounterUrl();
        const long long before = Net().Counted();
        // In all these cases the probe returns normally; only the no-route test below expects it
        // to end the program.
        EXPECT_NO_THROW(ProbeConnectionVia(url.c_str(), endpoint(c.first).c_str(), endpoint(c.second).c_str()));
        EXPECT_EQ(Net().Counted() - before, c.counted);
        EXPECT_EQ(gateway1.Hits(), c.firstHits);
        EXPECT_EQ(gateway2.Hits(), c.secondHits);
        EXPECT_EQ(RouteFileContents(), c.fileAfter);
    }
}

// A scripted ENTER lets the probe go past its wait. The failure arrives as a thrown ProgramExit
// carrying status 1 and a one-line reason starting with "aucune connexion internet".
TEST_F(Probe, NoRouteSaysSoWaitsForAKeyAndEndsWithStatusOne) {
    CannedServer gateway1("502 Bad Gateway"), gateway2("504 Gateway Timeout");
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + kCounterPath;
    const auto probe = [&] { ProbeConnectionVia(url.c_str(), gateway1.Endpoint().c_str(), gateway2.Endpoint().c_str()); };
    headless::StartScript({headless::Command{headless::Command::Key, "ENTER"}}, true);
    std::optional<ProgramExit> end;
    try {
        probe();
    } catch (const ProgramExit& exit) {
        end = exit;
    }
    ASSERT_TRUE(end.has_value()) << "the probe returned";
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(end->reason.rfind("aucune connexion internet", 0), 0u) << end->reason;
    EXPECT_EQ(end->reason.find('\n'), std::string::npos);
    // Both proxies were asked (the direct attempt met a closed port), and nothing is remembered.
    EXPECT_EQ(gateway1.Hits(), 1);
    EXPECT_EQ(gateway2.Hits(), 1);
    EXPECT_FALSE(RouteFileContents().has_value());

    // Both lines were shown in light red, around y = 310 and one text line below.
    const int red = plat::PaletteColor(12);
    // Packs palette colour 12 into 0xRRGGBB, the form ShownPixel's results are compared in.
    const unsigned lightRed = ((unsigned)getr32(red) << 16) | ((unsigned)getg32(red) << 8) | (unsigned)getb32(red);
    // The band height is TextHeight read after DimText(1); the first band is centred on y = 310
    // and the second lies directly below it.
    DimText(1);
    const int line = TextHeight();
    // True when any pixel across the full width of rows top to bottom-1 is light red.
    const auto redRows = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x <= GetMaxX(); ++x)
                if (ShownPixel(x, y) == lightRed) return true;
        return false;
    };
    EXPECT_TRUE(redRows(310 - line / 2, 310 + line / 2));
    EXPECT_TRUE(redRows(310 + line / 2, 310 + line + line / 2));

    // Without a key, the message stays: the probe waits for input rather than ending by itself.
    headless::StartScript({}, true);
    // With an empty script no key ever comes, and the run stops with headless::ScenarioStopped
    // instead of the probe returning.
    EXPECT_THROW(probe(), headless::ScenarioStopped);
}

// The first proxy must be abandoned within 5 s plus 1 s of slack. The counter is reachable
// directly, so direct is the route found and "2" is remembered; the second proxy is never asked.
TEST_F(Probe, AServerThatNeverAnswersIsGivenUpWithinTheBound) {
    // Accepted by the kernel, never read: the request waits for an answer that does not come.
    const int silent = ListeningSocket(8);
    const std::string silentProxy = "127.0.0.1:" + std::to_string(PortOf(silent));
    const auto start = std::chrono::steady_clock::now();
    ProbeConnectionVia(Net().CounterUrl().c_str(), silentProxy.c_str(), Net().PlainProxy().c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(silent);
    EXPECT_LE(seconds, 5.0 + 1.0);
    EXPECT_EQ(RouteFileContents(), "2");
}

// [SECTION] zorbi-counter

TEST(Counter, KeepsItsCountsAcrossARestartAndKnowsOnlyItsPaths) {
    // Two counts are made, the counter is restarted on the same database, and a third is made.
    // /stats must then show a total of 3, all on one day, and the page at / must show 3. Unknown
    // paths get 404 and are not counted.
    const fs::path folder = fs::temp_directory_path() / ("zorbi_counter_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path db = folder / "counts.sqlite";
    std::string error;
    {
        Child counter;
        const int port = StartCounter(counter, db, error);
        ASSERT_NE(port, 0) << error;
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        EXPECT_EQ(HttpGet(base + kCounterPath).status, 200);
        EXPECT_EQ(HttpGet(base + kCounterPath + "?from=test").status, 200);
        EXPECT_EQ(counter.Stop(), 0);  // SIGTERM ends it cleanly
    }
    Child counter;
    const int port = StartCounter(counter, db, error);
    ASSERT_NE(port, 0) << error;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(HttpGet(base + kCounterPath).status, 200);

    const Reply stats = HttpGet(base + "/stats");
    EXPECT_EQ(stats.status, 200);
    EXPECT_TRUE(std::regex_match(
        stats.body, std::regex(R"(\{"total":3,"days":\[\{"day":"\d{4}-\d\d-\d\d","count":3,"last":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ"\}\]\}\s*)")))
        << stats.body;
    const Reply page = HttpGet(base + "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<td>3</td>"), std::string::npos) << page.body;
    for (const char* path : {"/nowhere", "/stats/x", "/zorbicolleges/stats/", "/zorbicolleges/stats/inczorbidemo.phpx"})
        EXPECT_EQ(HttpGet(base + path).status, 404) << path;
    EXPECT_NE(HttpGet(base + "/stats").body.find("\"total\":3"), std::string::npos);  // the 404s counted nothing
    EXPECT_EQ(counter.Stop(), 0);
    fs::remove_all(folder);
}

// [SECTION] A whole run

bool IsLoopback(const std::string& host) { return host.rfind("127.", 0) == 0; }

// The built-in counter URL and both proxy endpoints are parsed. The test is skipped unless all
// three are on 127.x and none accepts connections, which guarantees no route.
TEST(NetworkScenario, NoConnectionEndsTheRunWithStatusOneAndOneLine) {
    // The run uses the endpoints built into the program: only when all three are on this machine
    // and none of them answers.
    std::smatch url;
    const std::string counter = settings::usageCounterUrl;
    ASSERT_TRUE(std::regex_match(counter, url, std::regex(R"(https?://([\d.]+):(\d+)/.*)"))) << counter;
    std::vector<std::pair<std::string, int>> endpoints = {{url[1], std::stoi(url[2])}};
    for (const std::string proxy : {settings::firstProxyEndpoint, settings::secondProxyEndpoint}) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(proxy, match, std::regex(R"(([\d.]+):(\d+))"))) << proxy;
        endpoints.push_back({match[1], std::stoi(match[2])});
    }
    for (const auto& [host, port] : endpoints) {
        if (!IsLoopback(host)) GTEST_SKIP() << host << " is not on this machine";
        if (Accepts(host.c_str(), port)) GTEST_SKIP() << host << ":" << port << " answers on this machine";
    }

    const fs::path folder = fs::temp_directory_path() / ("zorbi_network_run_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // A copy of the demo run, without its connection file, so the probe has to search for a route.
    fs::copy(ZORBI_DEMO_RUN, folder, fs::copy_options::recursive);
    const fs::path routeFile = folder / "InfosZorbi" / "infos" / "connexion.txt";
    fs::remove(routeFile);
    std::ofstream(folder / "script.txt") << "key ENTER\n";
    const std::string command = "cd '" + folder.string() + "' && '" ZORBI_SCENARIO_BINARY
                                "' script.txt > out.txt 2> err.txt";
    // The scenario binary itself exits 0 and reports the program's status as "exit 1" on stdout.
    // stderr must hold exactly one line, and no connection file may be written.
    const int raw = std::system(command.c_str());
    const auto read = [&](const char* name) {
        std::ifstream file(folder / name);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    const std::string out = read("out.txt"), err = read("err.txt");
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << err;
    EXPECT_NE(out.find("exit 1\n"), std::string::npos) << out;
    EXPECT_EQ(err.rfind("zorbi: aucune connexion internet", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(routeFile));
    fs::remove_all(folder);
}

}  // namespace

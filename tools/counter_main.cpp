// counter_main.cpp -- zorbi-counter: the usage counter the quiz requests at every start, for the
// demo and the tests. Counts each request per day (UTC) in a SQLite database, with the time of
// the last one, and shows the counts as JSON (/stats) and as a small page (/).
//
//   zorbi-counter [--port N] [--db PATH] [--host ADDR]
//
// --port 0 takes any free port; the start line names the one taken. SIGINT and SIGTERM stop it.
#include <httplib.h>
#include <sqlite3.h>

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

namespace {

const char* const kCounterPath = "/zorbicolleges/stats/inczorbidemo.php";

struct Options {
    int port = 8088;
    std::string db = "zorbi-counter.sqlite";
    std::string host = "127.0.0.1";
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (name == "--port") {
            char* end = nullptr;
            const long port = strtol(value, &end, 10);
            if (!*value || *end || port < 0 || port > 65535) return false;
            options.port = (int)port;
        } else if (name == "--db" && *value) {
            options.db = value;
        } else if (name == "--host" && *value) {
            options.host = value;
        } else {
            return false;
        }
    }
    return true;
}

// Every statement the server runs, prepared once; the server's threads take turns through `lock`.
class Counts {
public:
    bool Open(const std::string& path, std::string& error) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) return Fail(error);
        sqlite3_busy_timeout(db_, 2000);  // another counter on the same file
        sqlite3_stmt* create = nullptr;
        if (!Prepare("CREATE TABLE IF NOT EXISTS counts(day TEXT PRIMARY KEY, count INTEGER NOT NULL, "
                     "last TEXT NOT NULL)",
                     &create))
            return Fail(error);
        const int stepped = sqlite3_step(create);
        sqlite3_finalize(create);
        if (stepped != SQLITE_DONE) return Fail(error);
        if (!Prepare("INSERT INTO counts(day, count, last) VALUES(?1, 1, ?2) "
                     "ON CONFLICT(day) DO UPDATE SET count = count + 1, last = excluded.last",
                     &increment_) ||
            !Prepare("SELECT day, count, last FROM counts ORDER BY day", &list_))
            return Fail(error);
        return true;
    }

    ~Counts() {
        sqlite3_finalize(increment_);
        sqlite3_finalize(list_);
        sqlite3_close(db_);
    }

    bool Increment() {
        time_t now = time(nullptr);
        struct tm utc;
        gmtime_r(&now, &utc);
        char day[16], stamp[32];
        strftime(day, sizeof day, "%Y-%m-%d", &utc);
        strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
        std::lock_guard<std::mutex> hold(lock_);
        sqlite3_bind_text(increment_, 1, day, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(increment_, 2, stamp, -1, SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(increment_) == SQLITE_DONE;
        sqlite3_reset(increment_);
        sqlite3_clear_bindings(increment_);
        return ok;
    }

    struct Day {
        std::string day;
        long long count;
        std::string last;
    };

    // False when the database could not be read.
    template <typename Visit>
    bool ForEachDay(Visit visit) {
        std::lock_guard<std::mutex> hold(lock_);
        int stepped;
        while ((stepped = sqlite3_step(list_)) == SQLITE_ROW) {
            visit(Day{Text(0), sqlite3_column_int64(list_, 1), Text(2)});
        }
        sqlite3_reset(list_);
        return stepped == SQLITE_DONE;
    }

private:
    bool Prepare(const char* sql, sqlite3_stmt** statement) {
        return sqlite3_prepare_v2(db_, sql, -1, statement, nullptr) == SQLITE_OK;
    }
    bool Fail(std::string& error) {
        error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    std::string Text(int column) {
        const unsigned char* text = sqlite3_column_text(list_, column);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* increment_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
    std::mutex lock_;
};

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20) {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// A route pattern that also takes the absolute form of the target ("http://host:port/path"),
// as a proxy forwarding to this server as its upstream sends it.
std::string Route(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        if (std::string(".?*+()[]{}|^$\\").find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    return "(?:[A-Za-z][A-Za-z0-9+.-]*://[^/]*)?" + escaped;
}

void ServerError(httplib::Response& response) {
    response.status = 500;
    response.set_content("database error\n", "text/plain");
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        fprintf(stderr, "usage: zorbi-counter [--port N] [--db PATH] [--host ADDR]\n");
        return 2;
    }

    // Signals are taken by sigwait below, never by a handler: stopping the server is not safe
    // from inside one. Blocked before any thread starts, so every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Counts counts;
    std::string error;
    if (!counts.Open(options.db, error)) {
        fprintf(stderr, "zorbi-counter: cannot open the database %s: %s\n", options.db.c_str(), error.c_str());
        return 1;
    }

    httplib::Server server;
    server.Get(Route(kCounterPath), [&](const httplib::Request&, httplib::Response& response) {
        if (!counts.Increment()) return ServerError(response);
        response.set_content("ok\n", "text/plain");
    });
    server.Get(Route("/stats"), [&](const httplib::Request&, httplib::Response& response) {
        long long total = 0;
        std::string days;
        const bool ok = counts.ForEachDay([&](const Counts::Day& d) {
            total += d.count;
            if (!days.empty()) days += ",";
            days += "{\"day\":" + JsonString(d.day) + ",\"count\":" + std::to_string(d.count) +
                    ",\"last\":" + JsonString(d.last) + "}";
        });
        if (!ok) return ServerError(response);
        response.set_content("{\"total\":" + std::to_string(total) + ",\"days\":[" + days + "]}\n",
                             "application/json");
    });
    server.Get(Route("/"), [&](const httplib::Request&, httplib::Response& response) {
        long long total = 0;
        std::string rows;
        const bool ok = counts.ForEachDay([&](const Counts::Day& d) {
            total += d.count;
            rows += "<tr><td>" + HtmlEscape(d.day) + "</td><td>" + std::to_string(d.count) + "</td><td>" +
                    HtmlEscape(d.last) + "</td></tr>\n";
        });
        if (!ok) return ServerError(response);
        response.set_content(
            "<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Compteur Zorbi</title></head>\n"
            "<body><h1>Compteur Zorbi</h1>\n<p>Total : " +
                std::to_string(total) +
                "</p>\n<table>\n<tr><th>Jour (UTC)</th><th>Lancements</th><th>Dernier (UTC)</th></tr>\n" + rows +
                "</table></body></html>\n",
            "text/html; charset=utf-8");
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.status == 404) response.set_content("not found\n", "text/plain");
    });

    int port = options.port;
    const bool bound = port == 0 ? (port = server.bind_to_any_port(options.host)) > 0
                                 : server.bind_to_port(options.host, port);
    if (!bound) {
        fprintf(stderr, "zorbi-counter: cannot listen on %s port %d\n", options.host.c_str(), options.port);
        return 1;
    }
    printf("zorbi-counter: listening on http://%s:%d, database %s\n", options.host.c_str(), port,
           options.db.c_str());
    fflush(stdout);

    std::thread listener([&] {
        server.listen_after_bind();
        // Ended by itself (not by stop): wakes the wait below. Still blocked, so never fatal.
        kill(getpid(), SIGTERM);
    });
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    listener.join();
    return 0;  // `counts` closes the database on the way out
}

// The board's HTTP layer as an attacker meets it, over raw sockets on
// loopback: framing it must not guess at, bodies refused before they are
// read or inflated, endless bodies and floods of headers cut short, slow
// clients that must not stop anyone else, the rate shared by the servers of
// one database, and what an operator reads (/readyz, /metrics, the log).
#include <arpa/inet.h>
#include <brotli/encode.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "BoardTestSupport.h"
#include "board/RateLimiter.h"

namespace {

using nlohmann::json;

// A raw connection from a loopback address of the test's choosing (all of
// 127/8 is this machine), so that many clients can be played.
class Raw {
public:
    explicit Raw(int port, const char* from = "127.0.0.1") {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in me{};
        me.sin_family = AF_INET;
        inet_pton(AF_INET, from, &me.sin_addr);
        bind(fd, reinterpret_cast<const sockaddr*>(&me), sizeof me);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
        timeval wait{30, 0};  // bounds a slow machine; an answer comes at once
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~Raw() { close(fd); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    bool Send(const std::string& bytes) {
        return connected && send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // True when the server has said something (or closed) by now.
    bool Readable(int ms = 0) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, ms) == 1;
    }
    // Everything up to the end of the answer's head, and the body of its
    // Content-Length; the status, or 0 when the connection ended first.
    int Status(std::string* answer = nullptr) {
        std::string got;
        char buffer[4096];
        size_t end = std::string::npos;
        while ((end = got.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return 0;
            got.append(buffer, static_cast<size_t>(n));
        }
        std::smatch length;
        const std::string head = got.substr(0, end);
        if (std::regex_search(head, length, std::regex("Content-Length: (\\d+)", std::regex::icase))) {
            const size_t want = end + 4 + std::stoul(length[1]);
            while (got.size() < want) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                got.append(buffer, static_cast<size_t>(n));
            }
        }
        if (answer) *answer = got;
        if (got.compare(0, 9, "HTTP/1.1 ") != 0) return -1;
        return std::stoi(got.substr(9, 3));
    }
    // Sends the bytes until the server answers (or they are all sent): a
    // flood is cut short, and the answer is not lost to a reset.
    size_t SendUntilAnswered(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size() && !Readable()) {
            const size_t n = std::min<size_t>(1 << 16, bytes.size() - sent);
            if (!Send(bytes.substr(sent, n))) break;
            sent += n;
        }
        return sent;
    }
    // True when the server ended the connection without a word.
    bool Closed() {
        char c;
        const ssize_t n = recv(fd, &c, 1, 0);
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }

    int fd = -1;
    bool connected = false;
};

std::string Upload(const std::string& framing, const std::string& name = "raw") {
    return "POST /api/v1/replays?name=" + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + framing + "\r\n";
}

std::string Chunked(const std::string& body) {
    std::ostringstream out;
    out << std::hex << body.size() << "\r\n" << body << "\r\n0\r\n\r\n";
    return out.str();
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

BoardOptions Quiet() {
    BoardOptions options = Unlimited();
    options.accessLog = false;
    return options;
}

// Frames a proxy in front may read otherwise than the board are refused,
// whatever the body; plain framing of either kind is taken.
TEST(BoardHttp, AmbiguousFramingIsRefusedAndPlainFramingTaken) {
    TestBoard board(Quiet());
    const std::string file = Text(FixtureBytes("before-idle-404.rpy"));
    const std::string length = "Content-Length: " + std::to_string(file.size()) + "\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"Content-Length", Upload(length) + file, 201},
        {"chunked", Upload("Transfer-Encoding: chunked\r\n") + Chunked(file), 200},
        {"chunked, any case", Upload("Transfer-Encoding: Chunked\r\n") + Chunked(file), 200},
        {"identity, chunked", Upload("Transfer-Encoding: identity, chunked\r\n" + length) + Chunked(file), 400},
        {"chunked, identity", Upload("Transfer-Encoding: chunked, identity\r\n" + length) + file, 400},
        {"xchunked", Upload("Transfer-Encoding: xchunked\r\n" + length) + file, 400},
        {"chunked without a length", Upload("Transfer-Encoding: identity, chunked\r\n") + Chunked(file), 400},
        {"chunked twice", Upload("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n") + Chunked(file), 400},
        {"chunked and a length", Upload("Transfer-Encoding: chunked\r\n" + length) + Chunked(file), 400},
        {"two lengths", Upload(length + "Content-Length: 5\r\n") + file, 400},
        {"the same length twice", Upload(length + length) + file, 400},
        {"a length with a sign", Upload("Content-Length: +" + std::to_string(file.size()) + "\r\n") + file, 400},
        {"chunked in HTTP/1.0",
         "POST /api/v1/replays?name=raw HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(file), 400},
    };
    for (const Case& c : cases) {
        Raw raw(board.port);
        ASSERT_TRUE(raw.Send(c.request)) << c.what;
        std::string answer;
        EXPECT_EQ(raw.Status(&answer), c.status) << c.what << "\n" << answer;
    }
    // Nothing smuggled in behind a refused request became an entry.
    EXPECT_EQ(json::parse(board.client->Get("/api/v1/scores")->body)["total"], 1);
}

std::string GzipBomb(size_t zeros) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    const std::vector<unsigned char> block(1 << 20, 0);
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    for (size_t done = 0; done <= zeros; done += block.size()) {
        const bool last = done + block.size() > zeros;
        z.next_in = const_cast<unsigned char*>(block.data());
        z.avail_in = last ? 0 : static_cast<uInt>(block.size());
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

std::string BrotliBomb(size_t zeros) {
    const std::vector<uint8_t> plain(zeros, 0);
    std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(zeros));
    size_t size = out.size();
    EXPECT_TRUE(
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, zeros, plain.data(), &size, out.data()));
    return std::string(out.begin(), out.begin() + static_cast<long>(size));
}

// What the head alone refuses is answered before any byte of the body is
// sent, so none is read, let alone inflated; a bomb sent whole gets the same.
TEST(BoardHttp, BombsAndOversizedBodiesAreRefusedBeforeTheBodyIsRead) {
    TestBoard board(Quiet());
    const std::string gzip = GzipBomb(256u << 20);
    const std::string brotli = BrotliBomb(64u << 20);
    ASSERT_LT(gzip.size(), 1u << 20);
    ASSERT_LT(brotli.size(), 4096u);
    struct Case {
        const char* what;
        std::string head, body;
        int status;
    };
    const Case cases[] = {
        {"gzip, head alone", Upload("Content-Encoding: gzip\r\nContent-Length: 1000000\r\n"), "", 415},
        {"br, head alone", Upload("Content-Encoding: br\r\nContent-Length: 841\r\n"), "", 415},
        {"deflate, chunked, head alone", Upload("Content-Encoding: deflate\r\nTransfer-Encoding: chunked\r\n"), "",
         415},
        {"1 GiB declared, head alone", Upload("Content-Length: 1073741824\r\n"), "", 413},
        {"gzip bomb of 256 MiB",
         Upload("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(gzip.size()) + "\r\n"), gzip, 415},
        {"brotli bomb of 64 MiB",
         Upload("Content-Encoding: br\r\nContent-Length: " + std::to_string(brotli.size()) + "\r\n"), brotli, 415},
    };
    for (const Case& c : cases) {
        Raw raw(board.port);
        ASSERT_TRUE(raw.Send(c.head)) << c.what;
        raw.SendUntilAnswered(c.body);
        std::string answer;
        EXPECT_EQ(raw.Status(&answer), c.status) << c.what << "\n" << answer;
        EXPECT_NE(answer.find("\"error\""), std::string::npos) << c.what;
    }
    EXPECT_EQ(board.client->Get("/healthz")->status, 200);
}

// A chunked body with no end gets its 413 once it passes the limit, not at
// its end (there is none).
TEST(BoardHttp, AnEndlessChunkedBodyGets413AsSoonAsItPassesTheLimit) {
    TestBoard board(Quiet());
    Raw raw(board.port);
    ASSERT_TRUE(raw.Send(Upload("Transfer-Encoding: chunked\r\n")));
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'z') + "\r\n";
    size_t sent = 0;
    // At most 256 MiB: the answer must come long before.
    while (sent < (256u << 20) && !raw.Readable() && raw.Send(chunk)) sent += 0x10000;
    EXPECT_EQ(raw.Status(), 413);
    // Past the 4 MiB the board reads, loopback's socket buffers hold a few
    // MiB more before the client sees the answer (23 MiB seen under load):
    // the bound says the board stopped, not how fast the kernel is.
    EXPECT_LT(sent, 64u << 20) << "the board read on well past its 4 MiB";
}

// Header floods: the count and the head's size are capped (431), a head of
// ordinary size and count is answered.
TEST(BoardHttp, HeaderCountAndSizeAreCapped) {
    TestBoard board(Quiet());
    const auto headers = [](int count, size_t size) {
        std::string head = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (int i = 0; i < count; ++i) head += "X-Pad-" + std::to_string(i) + ": " + std::string(size, 'a') + "\r\n";
        return head + "\r\n";
    };
    struct Case {
        const char* what;
        int count;
        size_t size;
        int status;
    };
    const Case cases[] = {
        {"98 small", 98, 10, 200},
        {"120 small", 120, 10, 431},
        {"one of 20 KB", 1, 20000, 431},
        {"20,000 of 8 KB", 20000, 8192, 431},
    };
    for (const Case& c : cases) {
        Raw raw(board.port);
        raw.SendUntilAnswered(headers(c.count, c.size));
        EXPECT_EQ(raw.Status(), c.status) << c.what;
    }
}

// Connections that send a head or a body a byte at a time cost the board no
// thread, and a body announced is not memory held: while hundreds are held
// open, some in the middle of 4 MB bodies, /healthz and an upload are answered.
TEST(BoardHttp, SlowClientsHoldingConnectionsStopNobodyElse) {
    TestBoard board(Quiet());
    std::vector<std::unique_ptr<Raw>> slow;
    for (int i = 0; i < 400; ++i) {
        const std::string from = "127.0.1." + std::to_string(1 + i / 100);  // under the cap per address
        slow.push_back(std::make_unique<Raw>(board.port, from.c_str()));
        const std::string start = i % 8 == 0 ? Upload("Content-Length: 4000000\r\n") + std::string(1000, 'z')
                                             : "POST /api/v1/replays?name=slow HTTP/1.1\r\nX-Slow: a";
        ASSERT_TRUE(slow.back()->Send(start)) << i;
    }
    for (int round = 0; round < 3; ++round) {
        Raw raw(board.port);
        ASSERT_TRUE(raw.Send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        EXPECT_EQ(raw.Status(), 200);
        for (auto& s : slow) ASSERT_TRUE(s->Send("a"));
    }
    const httplib::Result upload = board.Upload(FixtureBytes("before-idle-404.rpy"), "fast");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->status, 201) << upload->body;
}

// One address holds at most its cap of connections; the next is closed at
// once while other addresses are served, and a slot freed is taken again.
TEST(BoardHttp, AnAddressHoldsNoMoreConnectionsThanItsCap) {
    BoardOptions options = Quiet();
    options.maxConnectionsPerAddress = 4;
    TestBoard board(options);
    std::vector<std::unique_ptr<Raw>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<Raw>(board.port, "127.0.2.1"));
        ASSERT_TRUE(held.back()->Send("GET /healthz HTTP/1.1\r\n"));
    }
    {
        Raw over(board.port, "127.0.2.1");
        over.Send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        EXPECT_TRUE(over.Closed());
    }
    {
        Raw other(board.port, "127.0.2.2");
        ASSERT_TRUE(other.Send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        EXPECT_EQ(other.Status(), 200);
    }
    held.pop_back();
    // The server sees the close a moment later: ask again until it has.
    int status = 0;
    for (int attempt = 0; attempt < 200 && status != 200; ++attempt) {
        Raw again(board.port, "127.0.2.1");
        again.Send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        status = again.Status();
    }
    EXPECT_EQ(status, 200);
}

// The rate is checked on the head: a client over it gets its 429 without
// sending the body it announced.
TEST(BoardHttp, TheRateIsCheckedBeforeTheBodyIsRead) {
    BoardOptions options = Quiet();
    options.uploadsPerMinute = 1;
    options.uploadBurst = 1;
    TestBoard board(options);
    EXPECT_EQ(board.Upload(FixtureBytes("before-idle-404.rpy"), "a")->status, 201);
    Raw raw(board.port);
    ASSERT_TRUE(raw.Send(Upload("Content-Length: 4000000\r\n")));
    std::string answer;
    EXPECT_EQ(raw.Status(&answer), 429);
    EXPECT_NE(answer.find("Retry-After: 60"), std::string::npos) << answer;
}

TEST(BoardRateLimiter, CountsAnIPv6AddressByIts64) {
    struct Case {
        const char* address;
        const char* key;
    };
    const Case cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:DB8:1:2::ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"::1", "::/64"},
        {"not an address", "not an address"},
    };
    for (const Case& c : cases) EXPECT_EQ(RateLimiter::AddressKey(c.address), c.key) << c.address;
}

// A full table forgets the address seen longest ago, not every address: a
// flood of new addresses does not give an exhausted one a fresh burst.
TEST(BoardRateLimiter, AFullTableForgetsTheOldestAddressesOnly) {
    RateLimiter limiter(3);
    const auto now = std::chrono::steady_clock::now();
    const double perSecond = 1.0 / 60, burst = 1;
    EXPECT_TRUE(limiter.Allow("flooder", perSecond, burst, now));
    EXPECT_FALSE(limiter.Allow("flooder", perSecond, burst, now));
    for (int i = 0; i < 100; ++i) {
        limiter.Allow("new " + std::to_string(i), perSecond, burst, now);
        EXPECT_FALSE(limiter.Allow("flooder", perSecond, burst, now)) << "after " << i + 1 << " new addresses";
    }
    EXPECT_EQ(limiter.Size(), 3u);
    // Once it stops coming, it is the oldest, and goes.
    for (int i = 100; i < 103; ++i) limiter.Allow("new " + std::to_string(i), perSecond, burst, now);
    EXPECT_TRUE(limiter.Allow("flooder", perSecond, burst, now));
}

// Several servers of one PostgreSQL board share one rate: an address gets
// its burst once over all of them. Behind a trusted proxy, the addresses of
// one IPv6 /64 share it too.
TEST(BoardHttp, TheRateIsSharedByEveryServerOfOneDatabase) {
    TestDatabase database{"postgresql"};
    if (!database.Ready()) GTEST_SKIP() << "no PostgreSQL cluster (the board_pg fixture)";
    BoardOptions options = Quiet();
    options.uploadsPerMinute = 1;
    options.uploadBurst = 2;
    options.trustForwardedFor = true;
    options.port = 0;
    struct Server {
        std::unique_ptr<BoardStore> store;
        std::unique_ptr<BoardServer> server;
        std::thread thread;
        std::unique_ptr<httplib::Client> client;
        ~Server() {
            if (!thread.joinable()) return;
            server->Stop();
            thread.join();
        }
    };
    Server servers[2];
    for (Server& s : servers) {
        s.store = OpenBoardStore(database.url);
        s.server = std::make_unique<BoardServer>(*s.store, options);
        const int port = s.server->Bind();
        ASSERT_GT(port, 0);
        s.thread = std::thread([&s] { s.server->Run(); });
        s.client = std::make_unique<httplib::Client>("127.0.0.1", port);
        s.client->set_read_timeout(30);
    }
    const std::string file = Text(FixtureBytes("before-idle-404.rpy"));
    const auto upload = [&](Server& s, const char* from) {
        return s.client
            ->Post("/api/v1/replays?name=shared", {{"X-Forwarded-For", from}}, file, "application/octet-stream")
            ->status;
    };
    EXPECT_EQ(upload(servers[0], "2001:db8:5:6::1"), 201);
    EXPECT_EQ(upload(servers[1], "2001:db8:5:6::2"), 200);
    EXPECT_EQ(upload(servers[0], "2001:db8:5:6:ffff::3"), 429);
    EXPECT_EQ(upload(servers[1], "2001:db8:5:6::1"), 429);
    EXPECT_EQ(upload(servers[1], "2001:db8:5:7::1"), 200);  // another /64
}

// A store that can be told to take no writes, or to fail every call.
class FailingStore : public BoardStore {
public:
    explicit FailingStore(BoardStore& inner) : inner(inner) {}
    AddResult Add(BoardEntry& entry, const std::vector<uint8_t>& file) override {
        Fail();
        return inner.Add(entry, file);
    }
    std::optional<BoardEntry> Find(int64_t id) override {
        Fail();
        return inner.Find(id);
    }
    bool ReplayFile(int64_t id, std::vector<uint8_t>* file) override {
        Fail();
        return inner.ReplayFile(id, file);
    }
    Standing StandingOf(const BoardEntry& entry) override {
        Fail();
        return inner.StandingOf(entry);
    }
    ScorePage List(const ScoreQuery& query) override {
        Fail();
        return inner.List(query);
    }
    bool Remove(int64_t id) override { return inner.Remove(id); }
    void ForEach(const std::function<void(const BoardEntry&, const std::vector<uint8_t>&)>& visit) override {
        inner.ForEach(visit);
    }
    bool Healthy() override { return inner.Healthy(); }
    void Backup(const std::string& path) override { inner.Backup(path); }
    NameClaim ClaimName(const std::string& skeleton, const std::string& keyHash) override {
        return inner.ClaimName(skeleton, keyHash);
    }
    bool ResetName(const std::string& skeleton) override { return inner.ResetName(skeleton); }
    void BanName(const std::string& skeleton) override { inner.BanName(skeleton); }
    bool MoveName(const std::string& from, const std::string& to) override { return inner.MoveName(from, to); }
    void BanAddress(const std::string& block) override { inner.BanAddress(block); }
    bool AddressBanned(const std::string& block) override { return inner.AddressBanned(block); }
    std::vector<std::string> EntryNames() override { return inner.EntryNames(); }
    int64_t RenameEntries(const std::vector<std::string>& names, const std::string& to) override {
        return inner.RenameEntries(names, to);
    }
    int64_t RemoveEntriesNamed(const std::vector<std::string>& names) override {
        return inner.RemoveEntriesNamed(names);
    }
    bool Writable() override { return writable && inner.Writable(); }
    bool TakeUploadToken(const std::string& key, double perSecond, double burst) override {
        return inner.TakeUploadToken(key, perSecond, burst);
    }

    std::atomic<bool> writable{true}, failing{false};

private:
    void Fail() {
        if (failing) throw StoreError("sqlite: disk I/O error");
    }
    BoardStore& inner;
};

int Metric(const std::string& metrics, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(
            metrics, m,
            std::regex("(^|\\n)" + std::regex_replace(name, std::regex(R"([{}"+])"), R"(\$&)") + " (\\d+)")))
        return -1;
    return std::stoi(m[2]);
}

TEST(BoardHttp, ReadinessMetricsAndTheAccessLogTellTheOperator) {
    TestDatabase database{"sqlite"};
    std::unique_ptr<BoardStore> real = OpenBoardStore(database.url);
    FailingStore store(*real);
    BoardOptions options = Unlimited();
    options.port = 0;
    BoardServer server(store, options);
    const int port = server.Bind();
    ASSERT_GT(port, 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::thread serving([&] { server.Run(); });
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30);
    const std::string file = Text(FixtureBytes("before-idle-404.rpy"));
    const auto upload = [&](const std::string& body) {
        return client.Post("/api/v1/replays?name=op", body, "application/octet-stream")->status;
    };

    EXPECT_EQ(client.Get("/readyz")->status, 200);
    store.writable = false;  // a full disk
    EXPECT_EQ(client.Get("/readyz")->status, 503);
    EXPECT_EQ(client.Get("/healthz")->status, 200);  // alive all the same
    store.writable = true;

    EXPECT_EQ(upload(file), 201);
    EXPECT_EQ(upload(file), 200);
    EXPECT_EQ(upload("not a replay"), 422);
    EXPECT_EQ(client.Post("/api/v1/replays?name=op", {{"Content-Encoding", "gzip"}}, file, "application/octet-stream")
                  ->status,
              415);
    const httplib::Result metrics = client.Get("/metrics");
    ASSERT_EQ(metrics->status, 200);
    const std::string& m = metrics->body;
    EXPECT_EQ(Metric(m, "zelm_board_uploads_total{verdict=\"accepted\"}"), 1) << m;
    EXPECT_EQ(Metric(m, "zelm_board_uploads_total{verdict=\"known\"}"), 1);
    EXPECT_EQ(Metric(m, "zelm_board_uploads_total{verdict=\"refused\"}"), 1);
    EXPECT_EQ(Metric(m, "zelm_board_uploads_total{verdict=\"encoded\"}"), 1);
    EXPECT_EQ(Metric(m, "zelm_board_verify_seconds_count"), 3);  // the 415 was never re-played
    EXPECT_GE(Metric(m, "zelm_board_store_seconds_count"), 4);
    EXPECT_EQ(Metric(m, "zelm_board_queue_depth"), 0);
    EXPECT_GE(Metric(m, "zelm_board_open_connections"), 1);

    // A database that fails fails for every request: said once a second, with a count.
    store.failing = true;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(client.Get("/api/v1/scores")->status, 503);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    store.failing = false;
    server.Stop();
    serving.join();
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();

    size_t errorLines = 0;
    for (size_t at = errors.find("disk I/O error"); at != std::string::npos; at = errors.find("disk I/O error", at + 1))
        ++errorLines;
    EXPECT_GE(errorLines, 1u);
    EXPECT_LE(errorLines, 1 + static_cast<size_t>(seconds)) << errors;

    std::istringstream lines(log);
    std::vector<json> entries;
    for (std::string line; std::getline(lines, line);) {
        json entry = json::parse(line, nullptr, false);
        ASSERT_FALSE(entry.is_discarded()) << line;
        entries.push_back(entry);
    }
    ASSERT_EQ(entries.size(), 3u + 4u + 1u + 50u);
    const json& accepted = entries[3];
    for (const char* key : {"time", "address", "method", "path", "status", "bytes", "ms"})
        EXPECT_TRUE(accepted.contains(key)) << key << " in " << accepted.dump();
    EXPECT_EQ(accepted["address"], "127.0.0.1");
    EXPECT_EQ(accepted["method"], "POST");
    EXPECT_EQ(accepted["path"], "/api/v1/replays");
    EXPECT_EQ(accepted["status"], 201);
    EXPECT_EQ(accepted["verdict"], "accepted");
    EXPECT_GT(accepted["bytes"].get<int>(), 0);
    EXPECT_EQ(entries[5]["verdict"], "refused");
    EXPECT_EQ(entries[6]["verdict"], "encoded");
    EXPECT_FALSE(entries[0].contains("verdict"));  // not an upload
}

}  // namespace

#include "board/BoardServer.h"

#include <strings.h>

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "board/BoardHandlers.h"
#include "board/BoardJson.h"
#include "board/BoardStore.h"
#include "board/RateLimiter.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Connections waiting for accept: a burst of players' uploads is queued by
// the kernel rather than dropped.
constexpr int kListenBacklog = 1024;
// A browser's request head is a kilobyte or two.
constexpr size_t kMaxHeadBytes = 16u << 10;
constexpr size_t kMaxHeaderCount = 100;
// Open connections in all, below the descriptors a process may hold.
constexpr int kMaxConnections = 10000;
// Bytes of bodies held at once, counted twice (read, then copied for the
// store): many 4 MiB uploads at once get 503 rather than fill the memory.
constexpr size_t kBodyBudget = 96u << 20;
constexpr auto kHeadTime = std::chrono::seconds(10);     // idle keep-alive included
constexpr auto kRequestTime = std::chrono::seconds(60);  // head and body, from its first byte on
constexpr auto kAnswerTime = std::chrono::seconds(30);
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr size_t kLingerBytes = 16u << 20;

// A body kept as it comes, each piece taken from the server's budget first
// (nothing reserved for what is only announced): a slow body holds no more
// than it has sent.
// NOLINTBEGIN(readability-identifier-naming): the names Beast's Body asks for
struct CountedBody {
    struct value_type {
        std::string text;
        std::function<bool(size_t)> take;  // false: over the budget
    };
    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type& body) : body(body) {}
        void init(const boost::optional<std::uint64_t>&, beast::error_code& ec) { ec = {}; }
        template <class Buffers>
        size_t put(const Buffers& buffers, beast::error_code& ec) {
            const size_t n = beast::buffer_bytes(buffers);
            if (body.take && !body.take(n)) {
                ec = asio::error::no_buffer_space;
                return 0;
            }
            const size_t at = body.text.size();
            body.text.resize(at + n);
            ec = {};
            return asio::buffer_copy(asio::buffer(&body.text[at], n), buffers);
        }
        void finish(beast::error_code& ec) { ec = {}; }

    private:
        value_type& body;
    };
};
// NOLINTEND(readability-identifier-naming)

using Parser = http::request_parser<CountedBody>;

bool SameText(beast::string_view a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

beast::string_view Trimmed(beast::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// What the head alone decides: a refusal before any byte of the body.
std::optional<HttpResponse> CheckHead(const Parser& parser) {
    const auto& head = parser.get();
    size_t count = 0, lengths = 0, codings = 0;
    for (const auto& field : head) {
        ++count;
        if (field.name() == http::field::content_length) ++lengths;
        if (field.name() == http::field::transfer_encoding) {
            ++codings;
            // Only plain "chunked": a list or an unknown coding is read one
            // way here and another by a proxy in front.
            if (!SameText(Trimmed(field.value()), "chunked"))
                return BoardHandlers::Error(400, "only Transfer-Encoding: chunked is taken");
        }
    }
    if (count > kMaxHeaderCount) return BoardHandlers::Error(431, "too many header fields");
    if (lengths > 1) return BoardHandlers::Error(400, "give Content-Length once");
    if (codings > 1 || (codings == 1 && lengths == 1))
        return BoardHandlers::Error(400, "give either Content-Length or Transfer-Encoding: chunked");
    if (codings == 1 && head.version() < 11) return BoardHandlers::Error(400, "chunked needs HTTP/1.1");
    const auto coding = head.find(http::field::content_encoding);
    if (coding != head.end() && !SameText(Trimmed(coding->value()), "identity"))
        return BoardHandlers::Error(415, "send the replay file as it is, without a Content-Encoding");
    return std::nullopt;
}

std::optional<HttpResponse> ReadFailure(beast::error_code ec) {
    if (ec == http::error::header_limit) return BoardHandlers::Error(431, "the request's head is too large");
    if (ec == http::error::body_limit) return BoardHandlers::Error(413, "the file is larger than the board takes");
    if (ec == asio::error::no_buffer_space) {
        HttpResponse busy = BoardHandlers::Error(503, "the board is taking many uploads at once; try again shortly");
        busy.headers.emplace_back("Retry-After", "2");
        return busy;
    }
    if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
        ec == http::error::partial_message)
        return std::nullopt;  // gone or too slow: no one to answer
    return BoardHandlers::Error(400, "bad request");
}

// The head as the handlers see it; false when its target cannot be decoded.
bool ToRequest(const Parser& parser, const std::string& address, HttpRequest* out) {
    const auto& head = parser.get();
    out->method = std::string(head.method_string());
    const beast::string_view target = head.target();
    const size_t mark = target.find('?');
    const std::string path(target.substr(0, mark));
    if (path.empty() || path[0] != '/') return false;
    if (!PercentDecode(path, false, &out->path)) return false;
    if (mark != beast::string_view::npos && !ParseQuery(std::string(target.substr(mark + 1)), &out->params))
        return false;
    out->headers.clear();
    for (const auto& field : head) out->headers.emplace_back(field.name_string(), field.value());
    out->remoteAddress = address;
    return true;
}

http::response<http::string_body> ToWire(HttpResponse& answer, bool head, bool keepAlive) {
    http::response<http::string_body> res;
    res.result(static_cast<unsigned>(answer.status));
    res.keep_alive(keepAlive);
    if (!answer.contentType.empty()) res.set(http::field::content_type, answer.contentType);
    for (const auto& [name, value] : answer.headers) res.insert(name, value);
    const size_t size = answer.body.size();
    if (!head) res.body() = std::move(answer.body);
    res.content_length(size);
    return res;
}

std::string LogLine(const HttpRequest& req, const std::string& client, const HttpResponse& res, size_t bytes,
                    double ms) {
    nlohmann::json line = {
        {"time", UtcTimeText(NowMs())}, {"address", client}, {"method", req.method},          {"path", req.path},
        {"status", res.status},         {"bytes", bytes},    {"ms", std::round(ms * 10) / 10}};
    if (!res.verdict.empty()) line["verdict"] = res.verdict;
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string AnswerRawRequests(BoardHandlers& handlers, const std::string& bytes, size_t maxBody) {
    std::string out;
    asio::const_buffer rest(bytes.data(), bytes.size());
    while (rest.size() > 0) {
        Parser parser;
        parser.header_limit(kMaxHeadBytes);
        parser.body_limit(maxBody);
        parser.eager(true);
        beast::error_code ec;
        bool headChecked = false;
        std::optional<HttpResponse> refusal;
        HttpRequest req;
        while (!ec && !parser.is_done() && rest.size() > 0) {
            const size_t used = parser.put(rest, ec);
            rest += used;
            if (ec == http::error::need_more) {
                ec = {};
                if (used == 0) break;
            }
            if (!ec && parser.is_header_done() && !headChecked) {
                headChecked = true;
                refusal = CheckHead(parser);
                if (!refusal && !ToRequest(parser, "127.0.0.1", &req))
                    refusal = BoardHandlers::Error(400, "bad target");
                if (!refusal) refusal = handlers.Admit(req);
                if (refusal) break;
            }
        }
        if (!refusal && ec) refusal = ReadFailure(ec);
        if (!refusal && !parser.is_done()) break;  // cut short: nothing to answer
        HttpResponse answer;
        if (refusal) {
            answer = std::move(*refusal);
        } else {
            req.body = std::move(parser.get().body().text);
            answer = handlers.Handle(req);
        }
        handlers.Note(req, answer);
        const bool more = !refusal && parser.get().keep_alive();
        auto wire = ToWire(answer, req.method == "HEAD", more);
        std::ostringstream text;
        text << wire;
        out += text.str();
        if (!more) break;
    }
    return out;
}

struct BoardServer::Impl {
    Impl(BoardStore& store, const BoardOptions& options)
        : options(options),
          handlers(store, options),
          pool(static_cast<size_t>(handlers.Workers() + (options.queue > 0 ? options.queue : 4 * handlers.Workers()) +
                                   16)),
          acceptor(io) {}

    struct Session;

    // Open connections per address (an IPv6 /64 as one): a client that opens
    // many is refused beyond the cap. Behind a trusted proxy every connection
    // is the proxy's, so none is counted.
    bool TakeConnection(const std::string& key) {
        std::lock_guard<std::mutex> lock(connectionsMutex);
        if (openConnections >= kMaxConnections) return false;
        if (!options.trustForwardedFor && options.maxConnectionsPerAddress > 0) {
            int& n = perAddress[key];
            if (n >= options.maxConnectionsPerAddress) return false;
            ++n;
        }
        ++openConnections;
        handlers.Stats().openConnections = openConnections;
        return true;
    }
    void DropConnection(const std::string& key) {
        std::lock_guard<std::mutex> lock(connectionsMutex);
        --openConnections;
        handlers.Stats().openConnections = openConnections;
        if (!options.trustForwardedFor && options.maxConnectionsPerAddress > 0) {
            auto it = perAddress.find(key);
            if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
        }
    }
    bool TakeBody(size_t bytes) {
        size_t held = bodyBytes.load();
        do {
            if (held + bytes > kBodyBudget) return false;
        } while (!bodyBytes.compare_exchange_weak(held, held + bytes));
        return true;
    }
    void DropBody(size_t bytes) { bodyBytes -= bytes; }

    void Log(const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    }

    void Accept();

    BoardOptions options;
    BoardHandlers handlers;
    asio::thread_pool pool;  // the handlers: they wait on the store and the re-play
    std::mutex connectionsMutex;
    std::unordered_map<std::string, int> perAddress;
    int openConnections = 0;
    std::atomic<size_t> bodyBytes{0};
    std::mutex logMutex;
    std::atomic<bool> stopped{false};
    // Last: the sessions it still holds at its end use the members above.
    asio::io_context io;
    tcp::acceptor acceptor;
};

struct BoardServer::Impl::Session : std::enable_shared_from_this<Session> {
    Session(Impl& server, tcp::socket socket, std::string address, std::string key)
        : server(server), stream(std::move(socket)), address(std::move(address)), key(std::move(key)) {}
    ~Session() {
        server.DropBody(heldBody);
        server.DropConnection(key);
    }

    void ReadHead() {
        server.DropBody(heldBody);
        heldBody = 0;
        parser.emplace();
        parser->header_limit(kMaxHeadBytes);
        parser->body_limit(server.options.limits.maxBytes);
        stream.expires_after(kHeadTime);
        started = std::chrono::steady_clock::now();
        http::async_read_header(stream, buffer, *parser,
                                [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHead(ec); });
    }

    void OnHead(beast::error_code ec) {
        request = HttpRequest();
        if (ec) return Refuse(ReadFailure(ec));
        if (std::optional<HttpResponse> refusal = CheckHead(*parser)) return Refuse(std::move(refusal));
        if (!ToRequest(*parser, address, &request)) return Refuse(BoardHandlers::Error(400, "bad request target"));
        // Counted twice: read here, then copied for the store.
        parser->get().body().take = [this](size_t n) {
            if (!server.TakeBody(2 * n)) return false;
            heldBody += 2 * n;
            return true;
        };
        // The rate check may ask the database: on the handlers' threads.
        asio::post(server.pool, [self = shared_from_this()] {
            std::optional<HttpResponse> refusal = self->server.handlers.Admit(self->request);
            asio::post(self->stream.get_executor(), [self, refusal = std::move(refusal)]() mutable {
                if (refusal) return self->Refuse(std::move(refusal));
                self->ReadBody();
            });
        });
    }

    void ReadBody() {
        stream.expires_at(started + kRequestTime);
        const auto& head = parser->get();
        const auto expect = head.find(http::field::expect);
        if (expect != head.end() && SameText(expect->value(), "100-continue")) {
            auto proceed = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            return http::async_write(stream, *proceed,
                                     [self = shared_from_this(), proceed](beast::error_code ec, size_t) {
                                         if (ec) return;
                                         self->ReadWholeBody();
                                     });
        }
        ReadWholeBody();
    }

    void ReadWholeBody() {
        http::async_read(stream, buffer, *parser, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->Refuse(ReadFailure(ec));
            self->request.body = std::move(self->parser->get().body().text);
            const bool keepAlive = self->parser->get().keep_alive();
            asio::post(self->server.pool, [self, keepAlive] {
                HttpResponse answer = self->server.handlers.Handle(self->request);
                asio::post(self->stream.get_executor(), [self, keepAlive, answer = std::move(answer)]() mutable {
                    self->Answer(std::move(answer), keepAlive);
                });
            });
        });
    }

    // An answer before the body was read: the connection ends after it.
    void Refuse(std::optional<HttpResponse> refusal) {
        if (!refusal) return;  // nothing to say: the connection just ends
        refusal->headers.emplace_back("X-Content-Type-Options", "nosniff");
        refusal->headers.emplace_back("Cache-Control", "no-store");
        if (request.method.empty() && parser && parser->is_header_done()) ToRequest(*parser, address, &request);
        Answer(std::move(*refusal), false);
    }

    void Answer(HttpResponse answer, bool keepAlive) {
        // The body is done with: its bytes go back to the budget now, not
        // when the connection ends.
        request.body = std::string();
        if (parser) parser->get().body().text = std::string();
        server.DropBody(heldBody);
        heldBody = 0;
        server.handlers.Note(request, answer);
        const bool head = request.method == "HEAD";
        size_t bytes = answer.body.size();
        auto done = [self = shared_from_this(), keepAlive](beast::error_code ec, size_t) {
            if (ec) return;
            if (!keepAlive || self->server.stopped) return self->Linger();
            self->ReadHead();
        };
        stream.expires_after(kAnswerTime);
        if (!answer.file.empty()) {
            http::response<http::file_body> res;
            beast::error_code ec;
            res.body().open(answer.file.c_str(), beast::file_mode::scan, ec);
            if (!ec) {
                res.result(static_cast<unsigned>(answer.status));
                res.keep_alive(keepAlive);
                res.set(http::field::content_type, answer.contentType);
                for (const auto& [name, value] : answer.headers) res.insert(name, value);
                res.prepare_payload();
                bytes = static_cast<size_t>(res.body().size());
                Logged(answer, bytes);
                auto held = std::make_shared<http::response<http::file_body>>(std::move(res));
                if (head) {
                    auto serializer = std::make_shared<http::response_serializer<http::file_body>>(*held);
                    return http::async_write_header(
                        stream, *serializer, [held, serializer, done](beast::error_code e, size_t n) { done(e, n); });
                }
                return http::async_write(stream, *held, [held, done](beast::error_code e, size_t n) { done(e, n); });
            }
            answer = BoardHandlers::Error(404, "not found");
            bytes = answer.body.size();
        }
        Logged(answer, head ? 0 : bytes);
        auto held = std::make_shared<http::response<http::string_body>>(ToWire(answer, head, keepAlive));
        if (head) {
            auto serializer = std::make_shared<http::response_serializer<http::string_body>>(*held);
            return http::async_write_header(stream, *serializer,
                                            [held, serializer, done](beast::error_code e, size_t n) { done(e, n); });
        }
        http::async_write(stream, *held, [held, done](beast::error_code e, size_t n) { done(e, n); });
    }

    // After an answer that ends the connection, what the client still sends
    // is read and dropped for a while: closing at once would reset the
    // connection, and the client could lose the answer (a 413 in the middle
    // of its body). Bounded in time and bytes; nothing is kept.
    void Linger() {
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        if (lingered == 0) stream.expires_after(kLingerTime);
        if (lingered > kLingerBytes) return;
        stream.async_read_some(asio::buffer(drop), [self = shared_from_this()](beast::error_code ec, size_t n) {
            if (ec) return;
            self->lingered += n + 1;
            self->Linger();
        });
    }

    void Logged(const HttpResponse& answer, size_t bytes) {
        if (!server.options.accessLog) return;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        HttpRequest& r = request;
        if (r.method.empty()) r.remoteAddress = address;
        server.Log(LogLine(r, server.handlers.ClientAddress(r), answer, bytes, ms));
    }

    Impl& server;
    beast::tcp_stream stream;
    beast::flat_buffer buffer{kMaxHeadBytes};
    std::optional<Parser> parser;
    HttpRequest request;
    std::string address, key;
    size_t heldBody = 0;
    std::chrono::steady_clock::time_point started;
    size_t lingered = 0;
    std::array<char, 4096> drop;
};

void BoardServer::Impl::Accept() {
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (!ec) {
            beast::error_code e;
            const tcp::endpoint peer = socket.remote_endpoint(e);
            if (!e) {
                std::string address = peer.address().is_v6() && peer.address().to_v6().is_v4_mapped()
                                          ? peer.address().to_v6().to_v4().to_string()
                                          : peer.address().to_string();
                std::string key = RateLimiter::AddressKey(address);
                if (TakeConnection(key)) {
                    std::make_shared<Session>(*this, std::move(socket), std::move(address), std::move(key))->ReadHead();
                } else {
                    socket.close(e);  // over the cap: closed at once, costing nothing
                }
            }
        } else if (ec == asio::error::no_descriptors) {
            // Out of descriptors: wait for connections to end rather than spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Accept();
    });
}

BoardServer::BoardServer(BoardStore& store, const BoardOptions& options)
    : impl(std::make_unique<Impl>(store, options)) {}

BoardServer::~BoardServer() {
    Stop();
    impl->pool.join();
}

int BoardServer::Bind() {
    beast::error_code ec;
    const asio::ip::address host = asio::ip::make_address(impl->options.host, ec);
    tcp::endpoint at;
    if (ec) {
        // A name: its first address.
        tcp::resolver resolver(impl->io);
        auto found = resolver.resolve(impl->options.host, std::to_string(impl->options.port), ec);
        if (ec || found.empty()) return -1;
        at = found.begin()->endpoint();
    } else {
        at = tcp::endpoint(host, static_cast<uint16_t>(impl->options.port));
    }
    tcp::acceptor& acceptor = impl->acceptor;
    acceptor.open(at.protocol(), ec);
    // SO_REUSEADDR alone: a second board on the same port fails to start
    // rather than taking half of the first one's connections.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(at, ec);
    if (!ec) acceptor.listen(kListenBacklog, ec);
    if (ec) {
        acceptor.close(ec);
        return -1;
    }
    return acceptor.local_endpoint().port();
}

bool BoardServer::Run() {
    if (!impl->acceptor.is_open()) return false;
    impl->Accept();
    const int threads = std::max(2, std::min(4, static_cast<int>(std::thread::hardware_concurrency()) / 2));
    std::vector<std::thread> more;
    for (int i = 1; i < threads; ++i) more.emplace_back([this] { impl->io.run(); });
    impl->io.run();
    for (std::thread& t : more) t.join();
    return true;
}

void BoardServer::Stop() {
    impl->stopped = true;
    asio::post(impl->io, [this] {
        beast::error_code ec;
        impl->acceptor.close(ec);
    });
    impl->io.stop();
}

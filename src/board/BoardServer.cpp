#include "board/BoardServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "board/BoardHandlers.h"

namespace {

// Connections waiting for accept. Debian's cpp-httplib is a built library that
// listens with a backlog of 5 whatever we define; a burst of clients beyond
// that has its handshakes dropped and retried a second later, or lost.
constexpr int kListenBacklog = 1024;

HttpRequest FromLibrary(const httplib::Request& req) {
    HttpRequest out;
    out.method = req.method;
    out.path = req.path;
    out.params.assign(req.params.begin(), req.params.end());
    out.headers.assign(req.headers.begin(), req.headers.end());
    out.remoteAddress = req.remote_addr;
    out.body = req.body;
    return out;
}

void ToLibrary(HttpResponse answer, httplib::Response& res) {
    res.status = answer.status;
    for (auto& [name, value] : answer.headers) res.set_header(name.c_str(), value);
    if (!answer.file.empty()) {
        std::ifstream in(answer.file, std::ios::binary);
        answer.body.assign(std::istreambuf_iterator<char>(in), {});
    }
    res.set_content(std::move(answer.body), answer.contentType.c_str());
}

}  // namespace

struct BoardServer::Impl {
    Impl(BoardStore& store, const BoardOptions& options) : options(options), handlers(store, options) {}

    void Route() {
        const int workers = handlers.Workers();
        server.new_task_queue = [n = workers + static_cast<int>(options.queue > 0 ? options.queue : 4 * workers) + 16] {
            return new httplib::ThreadPool(static_cast<size_t>(n));
        };
        // Remember the listening socket to deepen its backlog after the bind.
        // SO_REUSEADDR alone: a second board on the same port fails to start
        // rather than taking half of the first one's connections.
        server.set_socket_options([this](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            listening = sock;
        });
        server.set_payload_max_length(options.limits.maxBytes);
        server.set_keep_alive_max_count(1000);
        server.set_read_timeout(10);
        server.set_write_timeout(10);
        const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            ToLibrary(handlers.Handle(FromLibrary(req)), res);
        };
        server.Get(".*", handle);
        server.Post(".*", handle);
        server.Put(".*", handle);
        server.Delete(".*", handle);
        server.Options(".*", handle);
        server.Patch(".*", handle);
        // Answers the library makes itself (404, 413, ...) say why in JSON too.
        server.set_error_handler(
            httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
                if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
                const char* why = res.status == 404   ? "not found"
                                  : res.status == 413 ? "the file is larger than the board takes"
                                  : res.status == 405 ? "method not allowed"
                                                      : "bad request";
                const int status = res.status;
                ToLibrary(BoardHandlers::Error(status, why), res);
                res.set_header("X-Content-Type-Options", "nosniff");
                res.set_header("Cache-Control", "no-store");
                return httplib::Server::HandlerResponse::Handled;
            }));
    }

    BoardOptions options;
    BoardHandlers handlers;
    httplib::Server server;
    socket_t listening = INVALID_SOCKET;
};

BoardServer::BoardServer(BoardStore& store, const BoardOptions& options)
    : impl(std::make_unique<Impl>(store, options)) {
    impl->Route();
}

BoardServer::~BoardServer() { Stop(); }

int BoardServer::Bind() {
    int port = impl->options.port;
    if (port == 0)
        port = impl->server.bind_to_any_port(impl->options.host);
    else if (!impl->server.bind_to_port(impl->options.host, port))
        port = -1;
    // listen() again on a listening socket only sets its backlog.
    if (port > 0 && ::listen(impl->listening, kListenBacklog) != 0) {
        std::perror("zelm-board: listen");
        return -1;
    }
    return port;
}

bool BoardServer::Run() { return impl->server.listen_after_bind(); }

void BoardServer::Stop() { impl->server.stop(); }

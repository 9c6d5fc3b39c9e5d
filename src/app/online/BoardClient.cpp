#include "app/online/BoardClient.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <charconv>
#include <nlohmann/json.hpp>

namespace {

bool IsLoopback(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

// The whole reason, for the player's terminal: the library's own names are
// one word ("Connection") that reads as a cut-off line.
std::string NoAnswerReason(httplib::Error error, const BoardAddress& board) {
    const std::string where = (board.host.find(':') != std::string::npos ? "[" + board.host + "]" : board.host) + ":" +
                              std::to_string(board.port);
    switch (error) {
        case httplib::Error::Connection:
            return "could not connect to " + where + " (is the board running there?)";
        case httplib::Error::ConnectionTimeout:
            return "the connection to " + where + " timed out";
        case httplib::Error::BindIPAddress:
            return "no local address to connect to " + where + " from";
        case httplib::Error::Read:
            return "the connection to " + where + " broke before the answer came";
        case httplib::Error::Write:
            return "the connection to " + where + " broke while the replay was sent";
        case httplib::Error::ExceedRedirectCount:
            return where + " sent the upload elsewhere too many times";
        case httplib::Error::Canceled:
            return "the upload to " + where + " was cancelled";
        case httplib::Error::SSLConnection:
            return "no secure connection to " + where + " could be set up";
        case httplib::Error::SSLLoadingCerts:
            return "the system's certificates could not be loaded";
        case httplib::Error::SSLServerVerification:
            return "the certificate of " + where + " was not trusted";
        case httplib::Error::Compression:
            return "the answer of " + where + " could not be unpacked";
        default:
            return "the upload to " + where + " failed (" + httplib::to_string(error) + ")";
    }
}

}  // namespace

bool ParseBoardUrl(const std::string& url, BoardAddress* out, std::string* error) {
    BoardAddress a;
    std::string rest;
    if (url.rfind("https://", 0) == 0) {
        a.https = true;
        rest = url.substr(8);
    } else if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else {
        *error = "the board's URL must start with https:// (or http:// on this machine)";
        return false;
    }
    const size_t slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash);
    a.base = slash == std::string::npos ? "" : rest.substr(slash);
    while (!a.base.empty() && a.base.back() == '/') a.base.pop_back();
    a.port = a.https ? 443 : 80;
    if (!hostPort.empty() && hostPort.front() == '[') {
        const size_t close = hostPort.find(']');
        if (close == std::string::npos) {
            *error = "the board's URL has a broken [address]";
            return false;
        }
        a.host = hostPort.substr(1, close - 1);
        hostPort = hostPort.substr(close + 1);
        if (!hostPort.empty() && hostPort.front() != ':') {
            *error = "the board's URL has a broken port";
            return false;
        }
        hostPort = hostPort.empty() ? "" : hostPort.substr(1);
    } else {
        const size_t colon = hostPort.rfind(':');
        a.host = hostPort.substr(0, colon);
        hostPort = colon == std::string::npos ? "" : hostPort.substr(colon + 1);
    }
    if (!hostPort.empty()) {
        int port = 0;
        auto [at, ec] = std::from_chars(hostPort.data(), hostPort.data() + hostPort.size(), port);
        if (ec != std::errc() || at != hostPort.data() + hostPort.size() || port < 1 || port > 65535) {
            *error = "the board's URL has a broken port";
            return false;
        }
        a.port = port;
    }
    if (a.host.empty() || a.host.find_first_of("@?# ") != std::string::npos ||
        a.base.find_first_of("?# ") != std::string::npos) {
        *error = "the board's URL has no usable host";
        return false;
    }
    if (!a.https && !IsLoopback(a.host)) {
        *error = "plain http:// is for a board on this machine only; use https://";
        return false;
    }
    *out = a;
    return true;
}

UploadOutcome UploadReplay(const BoardAddress& board, const std::vector<uint8_t>& file, const std::string& name) {
    UploadOutcome outcome;
    std::unique_ptr<httplib::Client> client;
    if (board.https) {
        client = std::make_unique<httplib::Client>(
            "https://" + (board.host.find(':') != std::string::npos ? "[" + board.host + "]" : board.host) + ":" +
            std::to_string(board.port));
        client->enable_server_certificate_verification(true);  // the system's CAs, and the host name
    } else {
        client = std::make_unique<httplib::Client>(board.host, board.port);
    }
    client->set_connection_timeout(5);
    client->set_read_timeout(30);
    client->set_write_timeout(30);
    client->set_follow_location(false);
    const std::string path = board.base + "/api/v1/replays?name=" + httplib::detail::encode_query_param(name);
    const httplib::Result res =
        client->Post(path.c_str(), std::string(file.begin(), file.end()), "application/octet-stream");
    if (!res) {
        outcome.error = "no answer: " + NoAnswerReason(res.error(), board);
        if (board.https && client->get_openssl_verify_result() != 0 &&
            res.error() != httplib::Error::SSLServerVerification)
            outcome.error += " (the board's certificate was not trusted)";
        return outcome;
    }
    outcome.status = res->status;
    const nlohmann::json body = nlohmann::json::parse(res->body, nullptr, false);
    if (res->status == 200 || res->status == 201) {
        if (!body.is_object() || !body.contains("rank")) {
            outcome.error = "the board's answer could not be read";
            return outcome;
        }
        outcome.kind = UploadOutcome::Ranked;
        outcome.id = body.value("id", int64_t{0});
        outcome.rank = body.value("rank", int64_t{0});
        outcome.total = body.value("total", int64_t{0});
        if (body.contains("daily") && body["daily"].is_string()) outcome.daily = body["daily"];
        return outcome;
    }
    outcome.error = body.is_object() && body.contains("error") && body["error"].is_string()
                        ? body["error"].get<std::string>()
                        : "HTTP " + std::to_string(res->status);
    if (res->status == 400 || res->status == 413 || res->status == 422) outcome.kind = UploadOutcome::Refused;
    return outcome;
}

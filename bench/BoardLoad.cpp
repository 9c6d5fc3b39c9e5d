// The score board under load, on loopback only, bounded in count and time:
// a zelm-board server in this process (SQLite in a temporary folder, or the
// PostgreSQL database named by --postgres URL), 32 clients uploading
// verified 10-minute bot replays.
//
//   BoardLoad [--postgres URL] [--games N] [--seconds S] [--fuzz N]
//
// 1. throughput: 32 clients upload as fast as they are answered for S
//    seconds (10); uploads per second and latency p50/p95/p99.
// 2. an offered 100 uploads per second for S seconds, open loop (latency
//    counted from the moment each upload was due).
// 3. fuzz: N (10,000) altered replays, none of which may become a new entry
//    (refused, or 200 when the alteration left the game itself as it was),
//    then the server must still answer and take a whole replay.
// The first N games of phases 1 and 2 are new entries; repeats of a game are
// re-played in full and answered 200 from the store. "failed" counts uploads
// that got no answer at all (each named on standard error with the transport
// error); a healthy board has none. Each phase ends with the machine's load
// average, as the machine may be shared.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/BotReplays.h"
#include "board/BoardServer.h"
#include "board/BoardStore.h"
#include "core/ReplayFormat.h"
#include "support/ReplayBytes.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClients = 32;

struct Stats {
    std::mutex mutex;
    std::vector<double> ms;
    int ok = 0, refused = 0, busy = 0, failed = 0;
    void Add(double latency, int status) {
        std::lock_guard<std::mutex> lock(mutex);
        ms.push_back(latency);
        if (status == 200 || status == 201)
            ++ok;
        else if (status == 503 || status == 429)
            ++busy;
        else if (status >= 400)
            ++refused;
        else
            ++failed;
    }
    void Print(const char* what, double seconds) {
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(q * ms.size()))]; };
        double load[1] = {0};
        getloadavg(load, 1);
        std::printf(
            "%-34s %6d accepted %5d refused %4d busy %4d failed in %5.1f s: %7.1f accepted/s  "
            "p50 %6.1f ms  p95 %6.1f ms  p99 %6.1f ms  (load average %.2f)\n",
            what, ok, refused, busy, failed, seconds, ok / seconds, at(0.5), at(0.95), at(0.99), load[0]);
    }
};

std::vector<uint8_t> Unpacked(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> plain;
    std::string reason;
    UnpackReplay(file, &plain, &reason);
    return plain;
}

// One altered replay that no honest board may take.
std::vector<uint8_t> Spoilt(const std::vector<uint8_t>& file, const std::vector<uint8_t>& plain, std::mt19937& rng) {
    std::vector<uint8_t> out;
    switch (rng() % 5) {
        case 0:  // a byte of the compressed stream, past its 10-byte header (the CRC catches it)
            out = file;
            out[10 + rng() % (out.size() - 10)] ^= static_cast<uint8_t>(1 + rng() % 255);
            return out;
        case 1:  // cut short anywhere
            return std::vector<uint8_t>(file.begin(), file.begin() + rng() % file.size());
        case 2: {  // a claimed result, checksum made good
            out = plain;
            StoreInt32(out.data() + kHeaderScore + 4 * (rng() % 3),
                       static_cast<int32_t>(rng() % 100000 + 1) + LoadInt32(out.data() + kHeaderScore));
            StoreInt32(out.data() + kHeaderChecksum, ReplayHeaderChecksum(out.data()));
            return Gzip(out);
        }
        case 3:  // a header byte, checksum left
            out = plain;
            out[rng() % kReplayHeaderSize] ^= static_cast<uint8_t>(1 + rng() % 255);
            if (ReplayHeaderChecksum(out.data()) == LoadInt32(out.data() + kHeaderChecksum)) out[kHeaderScore] ^= 1;
            return Gzip(out);
        default:  // records after the game over
            out = plain;
            out.insert(out.end(), plain.end() - kFrameRecordSize * (1 + rng() % 50), plain.end());
            return Gzip(out);
    }
}

int Post(httplib::Client& client, const std::vector<uint8_t>& body, const std::string& name) {
    const httplib::Result res = client.Post(("/api/v1/replays?name=" + name).c_str(),
                                            std::string(body.begin(), body.end()), "application/octet-stream");
    if (!res) std::fprintf(stderr, "BoardLoad: an upload got no answer: %s\n", httplib::to_string(res.error()).c_str());
    return res ? res->status : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string postgres;
    int games = 128, fuzz = 10000;
    double seconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--postgres"))
            postgres = argv[i + 1];
        else if (!std::strcmp(argv[i], "--games"))
            games = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::clamp(std::atof(argv[i + 1]), 1.0, 120.0);
        else if (!std::strcmp(argv[i], "--fuzz"))
            fuzz = std::clamp(std::atoi(argv[i + 1]), 0, 100000);
    }

    const auto recordStart = Clock::now();
    std::vector<BotReplay> replays = RecordBotReplays(games, 101, 1, "greedy", 700);
    long long frames = 0;
    for (const BotReplay& r : replays) frames += r.game.frames;
    std::printf("%zu bot games recorded in %.1f s, %.1f minutes of play each on average\n", replays.size(),
                std::chrono::duration<double>(Clock::now() - recordStart).count(),
                frames / 40.0 / 60.0 / std::max<size_t>(1, replays.size()));
    if (replays.empty()) return 1;

    const fs::path folder = fs::temp_directory_path() / ("zelm-board-load-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string url = postgres.empty() ? "sqlite:" + (folder / "board.db").string() : postgres;
    {
        std::unique_ptr<BoardStore> store = OpenBoardStore(url, 8);
        BoardOptions options;
        options.host = "127.0.0.1";
        options.port = 0;
        options.uploadsPerMinute = 0;
        options.queue = 64;
        BoardServer server(*store, options);
        const int port = server.Bind();
        std::thread serving([&] { server.Run(); });
        std::printf("board on 127.0.0.1:%d, %s, %u cores (a shared machine: figures vary run to run)\n", port,
                    postgres.empty() ? "SQLite" : "PostgreSQL", std::thread::hardware_concurrency());

        // 1. Closed loop: each client sends its next upload when the last is answered.
        {
            Stats stats;
            std::atomic<size_t> next{0};
            const auto end = Clock::now() + std::chrono::duration<double>(seconds);
            const auto start = Clock::now();
            std::vector<std::thread> clients;
            for (int c = 0; c < kClients; ++c)
                clients.emplace_back([&] {
                    httplib::Client client("127.0.0.1", port);
                    client.set_read_timeout(60);
                    while (Clock::now() < end) {
                        const BotReplay& r = replays[next++ % replays.size()];
                        const auto t0 = Clock::now();
                        const int status = Post(client, r.bytes, "load");
                        stats.Add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), status);
                    }
                });
            for (std::thread& t : clients) t.join();
            stats.Print("32 clients, as fast as answered:",
                        std::chrono::duration<double>(Clock::now() - start).count());
        }
        // 2. Open loop at an offered 100 uploads per second.
        {
            Stats stats;
            const int total = static_cast<int>(seconds * 100);
            std::atomic<int> next{0};
            const auto start = Clock::now();
            std::vector<std::thread> clients;
            for (int c = 0; c < kClients; ++c)
                clients.emplace_back([&] {
                    httplib::Client client("127.0.0.1", port);
                    client.set_read_timeout(60);
                    for (int i; (i = next++) < total;) {
                        const auto due = start + std::chrono::microseconds(i * 10000);
                        std::this_thread::sleep_until(due);
                        const int status = Post(client, replays[i % replays.size()].bytes, "paced");
                        stats.Add(std::chrono::duration<double, std::milli>(Clock::now() - due).count(), status);
                    }
                });
            for (std::thread& t : clients) t.join();
            stats.Print("offered 100 uploads/s:", std::chrono::duration<double>(Clock::now() - start).count());
        }
        // 3. Fuzz: every altered replay refused, and the server still answers.
        if (fuzz > 0) {
            const std::vector<uint8_t> base = replays.front().bytes;
            const std::vector<uint8_t> plain = Unpacked(base);
            std::atomic<int> next{0}, accepted{0}, sameGame{0}, refused{0}, other{0};
            const auto start = Clock::now();
            const auto deadline = start + std::chrono::seconds(300);
            std::vector<std::thread> clients;
            for (int c = 0; c < kClients; ++c)
                clients.emplace_back([&, c] {
                    std::mt19937 rng(static_cast<unsigned>(c) * 7919u + 1u);
                    httplib::Client client("127.0.0.1", port);
                    client.set_read_timeout(60);
                    while (next++ < fuzz && Clock::now() < deadline) {
                        const std::vector<uint8_t> spoilt = Spoilt(base, plain, rng);
                        const int status = Post(client, spoilt, "fuzz");
                        // 200: verified, and the same game as an entry already there (a flip
                        // in the deflate stream's unused bits changes the file, not the game).
                        if (status == 200) {
                            ++sameGame;
                        } else if (status == 201) {
                            // Kept for a look: an honest board takes none of these.
                            const fs::path kept = fs::temp_directory_path() /
                                                  ("zelm-board-fuzz-accepted-" + std::to_string(accepted++) + ".rpy");
                            std::FILE* f = std::fopen(kept.c_str(), "wb");
                            if (f) std::fwrite(spoilt.data(), 1, spoilt.size(), f), std::fclose(f);
                            std::printf("fuzz: an altered replay was accepted; kept as %s\n", kept.c_str());
                        } else if (status == 422 || status == 413 || status == 400)
                            ++refused;
                        else
                            ++other, std::printf("fuzz: answer %d\n", status);
                    }
                });
            for (std::thread& t : clients) t.join();
            httplib::Client client("127.0.0.1", port);
            const httplib::Result health = client.Get("/healthz");
            const int good = Post(client, base, "after");
            std::printf(
                "fuzz: %d altered replays in %.1f s: %d refused, %d accepted as new entries, %d the same "
                "game as before (200), %d without an answer; then /healthz %d and a whole replay %d\n",
                refused + accepted + sameGame + other, std::chrono::duration<double>(Clock::now() - start).count(),
                refused.load(), accepted.load(), sameGame.load(), other.load(), health ? health->status : 0, good);
        }
        server.Stop();
        serving.join();
    }
    fs::remove_all(folder);
    return 0;
}

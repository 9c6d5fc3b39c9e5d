// A board server in the test's own process on a free loopback port, over a
// fresh SQLite file, and the replays the tests send it.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "StoreUrls.h"
#include "board/BoardServer.h"
#include "board/BoardStore.h"
#include "core/ReplayFormat.h"
#include "support/ReplayBytes.h"

inline std::vector<uint8_t> FixtureBytes(const std::string& file) {
    std::ifstream in(ZELM_SOURCE_DIR "/tests/fixtures/replays/" + file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The replay unpacked: header, then records.
inline std::vector<uint8_t> Unpacked(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> plain;
    std::string reason;
    EXPECT_EQ(UnpackReplay(file, &plain, &reason), ReplayFault::None) << reason;
    return plain;
}

inline void FixChecksum(std::vector<uint8_t>& unpacked) {
    StoreInt32(unpacked.data() + kHeaderChecksum, ReplayHeaderChecksum(unpacked.data()));
}

// The tests send many uploads from one address: no rate limit unless asked.
// A fresh store of the parameter's kind ("sqlite" or "postgresql") for each test.
class StoreTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_TRUE(database.Ready()) << "no PostgreSQL cluster: run through ctest (fixture board_pg)";
        store = OpenBoardStore(database.url, 4);
    }
    TestDatabase database{GetParam()};
    std::unique_ptr<BoardStore> store;
};

inline BoardOptions Unlimited() {
    BoardOptions options;
    options.uploadsPerMinute = 0;
    return options;
}

class TestBoard {
public:
    explicit TestBoard(BoardOptions options = Unlimited()) {
        options.host = "127.0.0.1";
        options.port = 0;
        store = OpenBoardStore(database.url);
        server = std::make_unique<BoardServer>(*store, options);
        port = server->Bind();
        EXPECT_GT(port, 0);
        thread = std::thread([this] { server->Run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_read_timeout(30);
    }
    ~TestBoard() {
        server->Stop();
        thread.join();
    }

    httplib::Result Upload(const std::vector<uint8_t>& body, const std::string& name) {
        return client->Post(("/api/v1/replays?name=" + httplib::detail::encode_query_param(name)).c_str(),
                            std::string(body.begin(), body.end()), "application/octet-stream");
    }

    TestDatabase database{"sqlite"};
    std::unique_ptr<BoardStore> store;
    std::unique_ptr<BoardServer> server;
    int port = 0;
    std::thread thread;
    std::unique_ptr<httplib::Client> client;
};

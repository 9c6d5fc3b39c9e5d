// The databases the board's tests run on: a fresh SQLite file in a temporary
// folder, and a fresh database in the throw-away PostgreSQL cluster that the
// CTest fixture starts (tests/board/pg_cluster.sh; its URL in the file named
// by ZELM_TEST_POSTGRES_URL_FILE).
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pqxx/pqxx>
#include <string>

// One fresh database for one test, dropped when it goes.
class TestDatabase {
public:
    explicit TestDatabase(const std::string& kind) {
        static std::atomic<int> counter{0};
        const std::string unique = std::to_string(getpid()) + "_" + std::to_string(counter++);
        if (kind == "sqlite") {
            folder = std::filesystem::temp_directory_path() / ("zelm-board-test-" + unique);
            std::filesystem::create_directories(folder);
            url = "sqlite:" + (folder / "board.db").string();
            return;
        }
        const char* file = std::getenv("ZELM_TEST_POSTGRES_URL_FILE");
        std::ifstream in(file ? file : "");
        std::getline(in, admin);
        if (admin.empty()) return;  // Ready() says so
        name = "board_test_" + unique;
        pqxx::connection c(admin);
        pqxx::nontransaction(c).exec("CREATE DATABASE " + c.quote_name(name));
        url = admin.substr(0, admin.rfind('/') + 1) + name;
    }
    ~TestDatabase() {
        if (!folder.empty()) std::filesystem::remove_all(folder);
        if (name.empty()) return;
        try {
            pqxx::connection c(admin);
            pqxx::nontransaction(c).exec("DROP DATABASE IF EXISTS " + c.quote_name(name) + " WITH (FORCE)");
        } catch (const std::exception&) {
        }
    }
    bool Ready() const { return !url.empty(); }

    std::string url;

private:
    std::string admin;
    std::string name;
    std::filesystem::path folder;
};

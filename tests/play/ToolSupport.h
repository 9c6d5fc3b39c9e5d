// Running zelm-replay from a test and reading its JSON lines.
#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

inline const std::string kTool = ZELM_REPLAY_TOOL;

// Runs a command, returns its exit status and its standard output.
inline int RunCommand(const std::string& command, std::string* out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    out->clear();
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, n);
    int status = pclose(pipe);
#ifdef _WIN32
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The whole number under "key" in a one-line JSON object; -2 when absent.
inline int JsonNumber(const std::string& text, const char* key) {
    size_t at = text.find(std::string("\"") + key + "\":");
    return at == std::string::npos ? -2 : std::atoi(text.c_str() + at + std::strlen(key) + 3);
}

// The one replay a folder holds: its path, "" for none, "more than one" for more.
inline std::string OnlyReplayIn(const std::filesystem::path& folder) {
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".rpy") found = found.empty() ? entry.path().string() : "more than one";
    return found;
}

/*
 * Reduces an address in text to the block it is banned by: parsing it and printing it again gives
 * one spelling for each block, and an empty string marks text that gives no block.
 */
#include "board/AddressBlock.h"

#include <arpa/inet.h>

#include <cstring>

std::string AddressBlock(const std::string& address) {
    std::string text = address;
    const size_t slash = text.find('/');
    if (slash != std::string::npos) {
        if (text.substr(slash) != "/64") return "";
        text.erase(slash);
    }
    char out[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    if (slash == std::string::npos && inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : "";
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return "";
    if (IN6_IS_ADDR_V4MAPPED(&v6) && slash == std::string::npos) {
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : "";
    }
    // Bytes 8 to 15 are the lower 64 bits; once cleared, a network's hosts share one text.
    std::memset(v6.s6_addr + 8, 0, 8);
    if (!inet_ntop(AF_INET6, &v6, out, sizeof out)) return "";
    return std::string(out) + "/64";
}

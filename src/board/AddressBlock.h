// The block an address is banned by: an IPv4 address alone, an IPv6
// address by its /64 (one subscriber's network, which hands out the rest).
#pragma once

#include <string>

// "192.0.2.7" -> "192.0.2.7"; "2001:db8:1:2::99", "2001:db8:1:2::/64" ->
// "2001:db8:1:2::/64"; an IPv4-mapped IPv6 address counts as its IPv4
// address. "" when the text is neither (or a prefix other than /64).
std::string AddressBlock(const std::string& address);

#pragma once

#include <cstddef>
#include <string>

// Whether a host setting may go into a request's Host header and to name resolution: a
// name, an IPv4 address or an IPv6 address, as a user types them without brackets.
//
//     VlcHost::isValid("vlc.local")              // true: letters, digits, "-" and "_" in
//                                                // dot-separated labels, a final dot allowed
//     VlcHost::isValid("192.168.1.20")           // true
//     VlcHost::isValid("fe80::1%eth0")           // true: a zone id of letters, digits, "._-"
//     VlcHost::isValid("::1%0\r\nX-Injected: 1") // false, as is any control byte, blank,
//                                                // bracket, colon in a name or empty text
//
// A name is at most 253 bytes, each label 1 to 63; an IPv4 address is written in a name's
// bytes, and whether it is one is for name resolution to say.
class VlcHost
{
public:
	static bool isValid(const std::string& inHost);

	// The longest zone id taken (an interface's name or number).
	static constexpr std::size_t kMaxZoneLength = 64;
};

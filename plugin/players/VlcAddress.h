#pragma once

#include <string>

// The host and port of VLC's web interface, read from the settings as a user may
// type them: a host given as a URL or as "host:port" yields its host name, and its
// port in place of the port setting.
//
//     readVlcAddress("http://192.168.1.20:8080/", "")  gives {"192.168.1.20", "8080"}
//     readVlcAddress("vlc.local/", "9090")             gives {"vlc.local", "9090"}
//     readVlcAddress("[::1]:8081", "8080")             gives {"::1", "8081"}
//     readVlcAddress("fe80::1", "8080")                gives {"fe80::1", "8080"}
//
// A plain host name or address passes unchanged, as does the port setting when the
// host names no port.
struct VlcAddress
{
	std::string host;
	std::string port;
};

VlcAddress readVlcAddress(const std::string& inHost, const std::string& inPort);

// Whether inHost (as readVlcAddress gives it) names this computer: a loopback address
// (127.0.0.0/8, ::1), "localhost", or this machine's own host name (also with ".local"), in any
// case and with or without a final dot. The application reports VLC starting and ending on this
// computer only, so it is news for the players at such an address alone.
bool isThisComputer(const std::string& inHost);
// The same against the given own name, for tests.
bool isThisComputer(const std::string& inHost, const std::string& inOwnName);

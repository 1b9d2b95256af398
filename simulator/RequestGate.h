#pragma once

#include <cstddef>
#include <string>

#include "EventLog.h"
#include "WebServer.h"

// Which requests the simulator takes: only those addressed to itself by its own name (a site
// that a DNS rebinding points at 127.0.0.1 still names itself in Host), and WebSocket
// connections only from its own pages: the deck page from its origin, plugins and property
// inspectors on "/" from its origin or from no page at all (a program sends no Origin).
// A run of refusals is logged once: its first refusal, and the count of the rest at the next
// request that is taken.
//
//   RequestGate gate(log);
//   if (!gate.allowRequest(request, port))
//       return forbidden(request);
//   ... gate.allowUpgrade(request, port) for an upgrade ...
class RequestGate
{
public:
	explicit RequestGate(EventLog& log) : mLog(log) {}

	bool allowRequest(const HttpRequest& request, unsigned short port);
	bool allowUpgrade(const HttpRequest& request, unsigned short port);

private:
	// Refuses (false) a request for another host.
	bool hostIsOwn(const HttpRequest& request, unsigned short port);
	bool refuse(const std::string& what, const std::string& value);
	bool allow();

	EventLog& mLog;
	bool mInRun = false;
	std::size_t mUnlogged = 0;
};

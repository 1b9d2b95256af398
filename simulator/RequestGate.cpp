#include "RequestGate.h"

namespace http = boost::beast::http;

namespace
{
bool isOwnName(const std::string& name, const std::string& prefix, unsigned short port)
{
	const std::string portText = std::to_string(port);
	return name == prefix + "127.0.0.1:" + portText || name == prefix + "localhost:" + portText;
}
}

bool RequestGate::allowRequest(const HttpRequest& request, unsigned short port)
{
	return hostIsOwn(request, port) && allow();
}

bool RequestGate::hostIsOwn(const HttpRequest& request, unsigned short port)
{
	const std::string host(request[http::field::host]);
	return isOwnName(host, "", port) || refuse("a request for the host", "\"" + host + "\"");
}

bool RequestGate::allowUpgrade(const HttpRequest& request, unsigned short port)
{
	if (!hostIsOwn(request, port))
		return false;
	const bool deckPage = request.target() == "/deck-page";
	if (!deckPage && request.target() != "/")
		return refuse("a WebSocket connection to the path", "\"" + std::string(request.target()) + "\"");
	const auto origin = request.find(http::field::origin);
	// Plugins connect without an Origin; a browser always sends one.
	if (origin == request.end() ? deckPage : !isOwnName(std::string(origin->value()), "http://", port))
	{
		const std::string from = origin == request.end() ? "none" : "\"" + std::string(origin->value()) + "\"";
		return refuse(deckPage ? "a deck page connection from the origin" : "a WebSocket connection from the origin", from);
	}
	return allow();
}

bool RequestGate::refuse(const std::string& what, const std::string& value)
{
	if (mInRun)
	{
		++mUnlogged;
		return false;
	}
	mInRun = true;
	mLog.add("error", "refused " + what + " (the refusals that follow until a request is taken are counted, not logged): ",
	         value);
	return false;
}

bool RequestGate::allow()
{
	if (mUnlogged > 0)
		mLog.add("error", "refused " + std::to_string(mUnlogged) + " more requests or connections from other sites");
	mInRun = false;
	mUnlogged = 0;
	return true;
}

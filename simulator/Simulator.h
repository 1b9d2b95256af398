#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/asio.hpp>
#include <nlohmann/json.hpp>

#include "DeckModel.h"
#include "EventLog.h"
#include "InspectorLink.h"
#include "PageHub.h"
#include "Peers.h"
#include "PluginLink.h"
#include "RequestGate.h"
#include "WebServer.h"

struct SimulatorOptions
{
	std::string pluginFolder;
	std::string pluginExecutable;  // empty: the manifest's "CodePath" inside the plugin folder
	std::string webFolder;         // the deck page's own files
	unsigned short port = 0;       // 0: a free port
	std::string language = "en";
	std::string platform = "mac";
	std::string applicationVersion = "6.6.1.20596";
	std::string device = "standard";  // a name that findDeviceModel knows
	// The dial actions to put on the dials first, in order (the last part of the identifier,
	// "delaydial"); the other dials get the rest in the manifest's order.
	std::vector<std::string> dials;
	std::string settingsFile;  // empty: the global settings live in memory only
	nlohmann::json presetSettings = nlohmann::json::object();  // merged into the global settings at start
	bool echoLog = true;       // copy the log panel to standard output
};

// A Stream Deck application of our own: it starts the plugin, plays the application's
// side of the plugin protocol and of the property inspector's, and shows a virtual deck
// on a page served from 127.0.0.1. This class serves the files and routes connections;
// the events of each peer are handled through its table (Peers.h).
class Simulator
{
public:
	Simulator(boost::asio::io_context& io, SimulatorOptions options);

	bool start(std::string& error);
	std::string pageUrl() const;
	// Ends the plugin as the application does (by closing its connection), then stops.
	void shutdown();

private:
	HttpResponse serve(const HttpRequest& request);
	bool allowUpgrade(const HttpRequest& request);
	void connected(const HttpRequest& request, const std::shared_ptr<WebSocketConnection>& connection);
	void peerRegistration(const std::shared_ptr<WebSocketConnection>& connection, const std::string& text, bool isText);
	void greetPlugin();
	void pluginFrame(const std::string& text, bool isText);
	void inspectorFrame(const std::string& text, bool isText);
	void pageMessage(const std::string& text);
	void stopped();

	boost::asio::io_context& mIo;
	SimulatorOptions mOptions;
	EventLog mLog;
	DeckModel mModel;
	PluginLink mPlugin;
	InspectorLink mInspector;
	PageHub mPages;
	Peers mPeers;
	RequestGate mGate;
	std::unique_ptr<WebServer> mServer;
};

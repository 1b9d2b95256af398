#pragma once

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/asio.hpp>
#include <nlohmann/json.hpp>

#include "Deck.h"
#include "GlobalSettingsStore.h"
#include "Manifest.h"
#include "PluginProcess.h"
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
	int columns = 5;
	int rows = 3;
	std::string settingsFile;  // empty: the global settings live in memory only
	nlohmann::json presetSettings = nlohmann::json::object();  // merged into the global settings at start
	bool echoLog = true;       // copy the log panel to standard output
};

// A Stream Deck application of our own: it starts the plugin, plays the application's
// side of the plugin protocol and of the property inspector's, and shows a virtual deck
// on a page served from 127.0.0.1.
class Simulator
{
public:
	Simulator(boost::asio::io_context& io, SimulatorOptions options);

	bool start(std::string& error);
	std::string pageUrl() const;
	// Ends the plugin as the application does (by closing its connection), then stops.
	void shutdown();

private:
	struct Inspector
	{
		int key = -1;
		std::string uuid;
		std::shared_ptr<WebSocketConnection> connection;
	};

	// Log panel.
	void log(const std::string& level, const std::string& text);
	// The plugin process.
	void launchPlugin();
	void stopPlugin();
	void pluginExited(int exitStatus, const std::string& how);
	std::string applicationInfo() const;
	// Connections.
	HttpResponse serve(const HttpRequest& request);
	bool allowUpgrade(const HttpRequest& request);
	void connected(const HttpRequest& request, const std::shared_ptr<WebSocketConnection>& connection);
	void peerRegistration(const std::shared_ptr<WebSocketConnection>& connection, const std::string& text, bool isText);
	void pluginRegistered(const std::shared_ptr<WebSocketConnection>& connection);
	void pluginFrame(const std::string& text, bool isText);
	void inspectorFrame(const std::string& text, bool isText);
	void pageFrame(const std::shared_ptr<WebSocketConnection>& connection, const std::string& text);
	void sendToPlugin(const nlohmann::json& message);
	void sendToInspector(const nlohmann::json& message);
	// What the plugin and the inspector ask for.
	void applyPluginCommand(const nlohmann::json& frame, const std::string& event);
	void applyInspectorCommand(const nlohmann::json& frame, const std::string& event);
	bool storeGlobalSettings(const nlohmann::json& settings);
	nlohmann::json globalSettingsEvent() const;
	// The deck.
	void placeDefaultKeys();
	void assignKey(int index, const std::string& action);
	void keyDown(int index);
	void keyUp(int index);
	void openInspector(int index);
	void closeInspector();
	const ManifestAction* actionOf(const DeckKey& key) const;
	nlohmann::json snapshot() const;
	void broadcast(const nlohmann::json& message);
	void broadcastDeck();

	boost::asio::io_context& mIo;
	SimulatorOptions mOptions;
	Manifest mManifest;
	Deck mDeck;
	GlobalSettingsStore mSettings;
	std::set<std::string> mSecrets;
	std::unique_ptr<WebServer> mServer;
	PluginProcess mProcess;
	boost::asio::steady_timer mRegistrationTimer;
	boost::asio::steady_timer mCloseTimer;
	std::string mPluginUUID;
	std::shared_ptr<WebSocketConnection> mPlugin;
	std::string mPluginStatus = "not started";
	bool mRestartPending = false;
	bool mShuttingDown = false;
	Inspector mInspector;
	std::vector<std::shared_ptr<WebSocketConnection>> mPages;
	std::deque<nlohmann::json> mLog;
	std::set<int> mPressed;
};

#include "Simulator.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "FrameCheck.h"
#include "RandomId.h"
#include "StaticFiles.h"

namespace http = boost::beast::http;
using nlohmann::json;

namespace
{
const char kRegisterPlugin[] = "registerPlugin";
const char kRegisterInspector[] = "registerPropertyInspector";
const std::size_t kLogLength = 500;
const std::size_t kShownFrameLength = 300;
const auto kRegistrationWait = std::chrono::seconds(10);
const auto kCloseGrace = std::chrono::seconds(2);

std::string dumpForPeer(const json& value)
{
	return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string shortened(const std::string& text)
{
	return text.size() <= kShownFrameLength ? text : text.substr(0, kShownFrameLength) + "…";
}

HttpResponse textResponse(const HttpRequest& request, http::status status, const std::string& text)
{
	HttpResponse response(status, request.version());
	response.set(http::field::content_type, "text/plain; charset=utf-8");
	response.body() = text;
	return response;
}

bool readFile(const std::string& path, std::string& content)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return false;
	std::ostringstream buffer;
	buffer << file.rdbuf();
	content = buffer.str();
	return true;
}

int intMember(const json& object, const char* name, int fallback)
{
	const auto it = object.find(name);
	return it != object.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

std::string textMember(const json& object, const char* name)
{
	const auto it = object.find(name);
	return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const json& payloadOf(const json& frame)
{
	static const json empty = json::object();
	const auto it = frame.find("payload");
	return it != frame.end() && it->is_object() ? *it : empty;
}
}

Simulator::Simulator(boost::asio::io_context& io, SimulatorOptions options)
	: mIo(io),
	  mOptions(std::move(options)),
	  mDeck(randomId(), mOptions.columns, mOptions.rows),
	  mSettings(mOptions.settingsFile),
	  mProcess(io),
	  mRegistrationTimer(io),
	  mCloseTimer(io)
{
}

bool Simulator::start(std::string& error)
{
	if (!Manifest::load(mOptions.pluginFolder, mManifest, error))
		return false;
	if (mOptions.pluginExecutable.empty())
	{
		const std::string codePath = mManifest.codePathFor(mOptions.platform);
		if (codePath.empty())
		{
			error = "the manifest has no \"CodePath\"";
			return false;
		}
		mOptions.pluginExecutable = mOptions.pluginFolder + "/" + codePath;
	}
	std::string settingsError;
	if (!mSettings.load(settingsError))
		log("error", settingsError);
	json settings = mSettings.settings();
	for (const auto& [name, value] : mOptions.presetSettings.items())
		settings[name] = value;
	if (!storeGlobalSettings(settings))
		return false;

	mServer = std::make_unique<WebServer>(mIo, mOptions.port);
	mServer->onRequest = [this](const HttpRequest& request) { return serve(request); };
	mServer->allowUpgrade = [this](const HttpRequest& request) { return allowUpgrade(request); };
	mServer->onWebSocket = [this](const HttpRequest& request, const std::shared_ptr<WebSocketConnection>& connection) {
		connected(request, connection);
	};
	placeDefaultKeys();
	if (!mSettings.filePath().empty())
		log("info", "global settings are kept in " + mSettings.filePath());
	launchPlugin();
	return true;
}

std::string Simulator::pageUrl() const
{
	return "http://127.0.0.1:" + std::to_string(mServer ? mServer->port() : 0) + "/";
}

// ---- log panel

void Simulator::log(const std::string& level, const std::string& text)
{
	const std::string shown = redactSecrets(text, {mSecrets.begin(), mSecrets.end()});
	json entry = {{"type", "log"}, {"level", level}, {"text", shown}};
	if (mOptions.echoLog)
		std::cout << "[" << level << "] " << shown << std::endl;
	mLog.push_back(entry);
	if (mLog.size() > kLogLength)
		mLog.pop_front();
	broadcast(entry);
}

// ---- the plugin process

std::string Simulator::applicationInfo() const
{
	const json info = {
		{"application", {
			{"font", ".AppleSystemUIFont"},
			{"language", mOptions.language},
			{"platform", mOptions.platform},
			{"platformVersion", "14.5.0"},
			{"version", mOptions.applicationVersion},
		}},
		{"plugin", {{"uuid", mManifest.uuid}, {"version", mManifest.version}}},
		{"devicePixelRatio", 2},
		{"colors", {
			{"buttonPressedBackgroundColor", "#303030FF"},
			{"buttonPressedBorderColor", "#646464FF"},
			{"buttonPressedTextColor", "#969696FF"},
			{"disabledColor", "#007AFF59"},
			{"highlightColor", "#007AFFFF"},
			{"mouseDownColor", "#2EA8FFFF"},
		}},
		{"devices", json::array({mDeck.deviceInfo()})},
	};
	return dumpForPeer(info);
}

void Simulator::launchPlugin()
{
	mRestartPending = false;
	mPluginUUID = randomId();
	mPluginStatus = "starting";
	mProcess.onOutput = [this](const std::string& line, bool fromError) {
		log("error", std::string("the plugin wrote to ") + (fromError ? "standard error" : "standard output") +
		                 " (a plugin writes only to the application's log): " + shortened(line));
	};
	mProcess.onExit = [this](int exitStatus, const std::string& how) { pluginExited(exitStatus, how); };
	const std::vector<std::string> arguments = {
		"-port", std::to_string(mServer->port()),
		"-pluginUUID", mPluginUUID,
		"-registerEvent", kRegisterPlugin,
		"-info", applicationInfo(),
	};
	std::string error;
	if (!mProcess.start(mOptions.pluginExecutable, mOptions.pluginFolder, arguments, error))
	{
		log("error", error);
		if (!mProcess.running())
		{
			mPluginStatus = "failed to start";
			broadcastDeck();
		}
		return;
	}
	log("info", "started the plugin (process " + std::to_string(mProcess.pid()) + ")");
	mRegistrationTimer.expires_after(kRegistrationWait);
	mRegistrationTimer.async_wait([this](const boost::system::error_code& ec) {
		if (!ec && !mPlugin && mProcess.running())
			log("error", "the plugin has not registered within 10 seconds of its start");
	});
	broadcastDeck();
}

void Simulator::stopPlugin()
{
	if (!mProcess.running())
		return;
	// The application ends a plugin by closing its connection; a plugin that does not
	// go then is asked with SIGTERM, and killed when that is not enough either.
	if (mPlugin)
		mPlugin->close();
	else
		mProcess.terminate(kCloseGrace);
	mCloseTimer.expires_after(kCloseGrace);
	mCloseTimer.async_wait([this](const boost::system::error_code& ec) {
		if (!ec && mProcess.running())
		{
			log("error", "the plugin did not end when its connection closed; sending SIGTERM");
			mProcess.terminate(kCloseGrace);
		}
	});
}

void Simulator::pluginExited(int exitStatus, const std::string& how)
{
	mRegistrationTimer.cancel();
	mCloseTimer.cancel();
	if (mPlugin)
	{
		auto plugin = std::move(mPlugin);
		plugin->close();
	}
	mPressed.clear();
	for (int i = 0; i < mDeck.size(); ++i)
		Deck::forgetLooks(*mDeck.key(i));
	mPluginStatus = "exited with " + how;
	log(exitStatus == 0 || mShuttingDown ? "info" : "error", "the plugin " + mPluginStatus);
	if (mShuttingDown)
	{
		mServer->stop();
		const auto pages = mPages;  // a close can remove its page from the list
		for (const auto& page : pages)
			page->close();
		if (mInspector.connection)
			mInspector.connection->close();
		mIo.stop();
		return;
	}
	if (mRestartPending)
		launchPlugin();
	else
		broadcastDeck();
}

void Simulator::shutdown()
{
	mShuttingDown = true;
	if (!mProcess.running())
	{
		if (mServer)
			mServer->stop();
		mIo.stop();
		return;
	}
	log("info", "stopping the plugin");
	stopPlugin();
}

// ---- connections

HttpResponse Simulator::serve(const HttpRequest& request)
{
	if (request.method() != http::verb::get && request.method() != http::verb::head)
		return textResponse(request, http::status::method_not_allowed, "only GET and HEAD are served\n");
	std::string target(request.target());
	target = target.substr(0, target.find_first_of("?#"));
	std::string file;
	if (target == "/")
		file = findFileInFolder(mOptions.webFolder, "index.html");
	else if (target.rfind("/deck/", 0) == 0)
		file = findFileInFolder(mOptions.webFolder, target.substr(6));
	else if (target.rfind("/plugin/", 0) == 0)
		file = findFileInFolder(mOptions.pluginFolder, target.substr(8));
	std::string content;
	if (file.empty() || !readFile(file, content))
		return textResponse(request, http::status::not_found, "not found\n");
	HttpResponse response(http::status::ok, request.version());
	response.set(http::field::content_type, mediaTypeFor(file));
	response.set(http::field::cache_control, "no-store");
	response.set("X-Content-Type-Options", "nosniff");
	if (request.method() == http::verb::get)
		response.body() = std::move(content);
	else
		response.content_length(content.size());
	return response;
}

bool Simulator::allowUpgrade(const HttpRequest& request)
{
	if (request.target() != "/deck-page")
		return request.target() == "/";  // plugins and property inspectors, checked at registration
	// Only the deck page itself may drive the deck: other sites that the browser shows
	// could otherwise reach this port too.
	const std::string origin(request[http::field::origin]);
	const std::string port = std::to_string(mServer->port());
	if (origin == "http://127.0.0.1:" + port || origin == "http://localhost:" + port)
		return true;
	log("error", "refused a deck page connection from origin \"" + origin + "\"");
	return false;
}

void Simulator::connected(const HttpRequest& request, const std::shared_ptr<WebSocketConnection>& connection)
{
	std::weak_ptr<WebSocketConnection> weak = connection;
	if (request.target() == "/deck-page")
	{
		mPages.push_back(connection);
		connection->onFrame = [this, weak](const std::string& text, bool) {
			if (auto page = weak.lock())
				pageFrame(page, text);
		};
		connection->onClosed = [this, weak]() {
			auto page = weak.lock();
			mPages.erase(std::remove(mPages.begin(), mPages.end(), page), mPages.end());
		};
		connection->send(dumpForPeer(snapshot()));
		for (const json& entry : mLog)
			connection->send(dumpForPeer(entry));
		return;
	}
	// Plugins and property inspectors name themselves in their first frame.
	connection->onFrame = [this, weak](const std::string& text, bool isText) {
		if (auto peer = weak.lock())
			peerRegistration(peer, text, isText);
	};
}

void Simulator::peerRegistration(const std::shared_ptr<WebSocketConnection>& connection, const std::string& text, bool isText)
{
	const CheckedFrame checked = checkRegistrationFrame(isText ? text : std::string());
	const std::string uuid = textMember(checked.frame, "uuid");
	if (checked.ok() && checked.event == kRegisterPlugin && uuid == mPluginUUID && !mPlugin && mProcess.running())
		return pluginRegistered(connection);
	if (checked.ok() && checked.event == kRegisterInspector && !mInspector.uuid.empty() && uuid == mInspector.uuid)
	{
		// A page that connects again replaces its earlier connection.
		if (mInspector.connection)
			mInspector.connection->close();
		mInspector.connection = connection;
		std::weak_ptr<WebSocketConnection> weak = connection;
		connection->onFrame = [this, weak](const std::string& frame, bool frameIsText) {
			if (mInspector.connection && mInspector.connection == weak.lock())
				inspectorFrame(frame, frameIsText);
		};
		connection->onClosed = [this, weak]() {
			if (mInspector.connection == weak.lock())
				mInspector.connection.reset();
		};
		if (const DeckKey* key = mDeck.key(mInspector.key); key && key->hasAction())
		{
			log("info", "the property inspector of key " + std::to_string(mInspector.key + 1) + " registered");
			sendToPlugin({{"event", "propertyInspectorDidAppear"}, {"action", key->action},
			              {"context", key->context}, {"device", mDeck.deviceId()}});
		}
		return;
	}
	std::string reason = !isText ? "a binary frame" : !checked.ok() ? checked.problem : "";
	if (reason.empty())
	{
		if (checked.event == kRegisterPlugin && uuid == mPluginUUID)
			reason = "a second registration of the plugin";
		else if (checked.event == kRegisterPlugin || checked.event == kRegisterInspector)
			reason = checked.event + " with a UUID that this application did not hand out";
		else
			reason = "\"" + checked.event + "\" before any registration";
	}
	log("error", "refused a connection whose first frame is " + reason + ": " + shortened(text));
	connection->close();
}

void Simulator::pluginRegistered(const std::shared_ptr<WebSocketConnection>& connection)
{
	mRegistrationTimer.cancel();
	mPlugin = connection;
	mPluginStatus = "running";
	std::weak_ptr<WebSocketConnection> weak = connection;
	connection->onFrame = [this, weak](const std::string& text, bool isText) {
		if (mPlugin && mPlugin == weak.lock())
			pluginFrame(text, isText);
	};
	connection->onClosed = [this, weak]() {
		if (mPlugin && mPlugin == weak.lock())
		{
			mPlugin.reset();
			if (!mShuttingDown && !mRestartPending)
				log("error", "the plugin closed its connection");
		}
	};
	log("info", "the plugin registered");
	sendToPlugin({{"event", "deviceDidConnect"}, {"device", mDeck.deviceId()},
	              {"deviceInfo", {{"name", "Stream Deck"}, {"size", {{"columns", mDeck.columns()}, {"rows", mDeck.rows()}}}, {"type", 0}}}});
	for (int i = 0; i < mDeck.size(); ++i)
		if (mDeck.key(i)->hasAction())
			sendToPlugin(mDeck.keyEvent("willAppear", *mDeck.key(i)));
	if (const DeckKey* key = mDeck.key(mInspector.key); key && mInspector.connection)
		sendToPlugin({{"event", "propertyInspectorDidAppear"}, {"action", key->action},
		              {"context", key->context}, {"device", mDeck.deviceId()}});
	broadcastDeck();
}

void Simulator::pluginFrame(const std::string& text, bool isText)
{
	if (!isText)
	{
		log("error", "the plugin sent a binary frame; the application takes text frames only");
		return;
	}
	PluginFrameRules rules;
	rules.pluginUUID = mPluginUUID;
	rules.deviceId = mDeck.deviceId();
	rules.keyStateCount = [this](const std::string& context) {
		const DeckKey* key = mDeck.key(mDeck.indexOf(context));
		const ManifestAction* action = key ? actionOf(*key) : nullptr;
		return action ? action->stateCount() : 0;
	};
	const CheckedFrame checked = checkPluginFrame(text, rules);
	if (!checked.ok())
	{
		log("error", "the application would reject this frame from the plugin (" + checked.problem + "): " + shortened(text));
		return;
	}
	applyPluginCommand(checked.frame, checked.event);
}

void Simulator::inspectorFrame(const std::string& text, bool isText)
{
	const CheckedFrame checked = checkInspectorFrame(isText ? text : std::string(), mInspector.uuid);
	if (!isText || !checked.ok())
	{
		log("error", "the application would reject this frame from the property inspector (" +
		                 (isText ? checked.problem : std::string("a binary frame")) + "): " + shortened(text));
		return;
	}
	applyInspectorCommand(checked.frame, checked.event);
}

void Simulator::sendToPlugin(const json& message)
{
	if (mPlugin)
		mPlugin->send(dumpForPeer(message));
}

void Simulator::sendToInspector(const json& message)
{
	if (mInspector.connection)
		mInspector.connection->send(dumpForPeer(message));
}

// ---- what the peers ask for

void Simulator::applyPluginCommand(const json& frame, const std::string& event)
{
	const json& payload = payloadOf(frame);
	const std::string context = textMember(frame, "context");
	const int index = mDeck.indexOf(context);
	DeckKey* key = mDeck.key(index);
	const ManifestAction* action = key ? actionOf(*key) : nullptr;
	const int state = intMember(payload, "state", -1);

	if (event == "logMessage")
		log("plugin", textMember(payload, "message"));
	else if (event == "setTitle" && key && action)
		Deck::setTitle(*key, *action, textMember(payload, "title"), state);
	else if (event == "setImage" && key && action)
		Deck::setImage(*key, *action, textMember(payload, "image"), state);
	else if (event == "setState" && key && action)
		Deck::setState(*key, *action, state);
	else if ((event == "showAlert" || event == "showOk") && key)
		broadcast({{"type", "flash"}, {"key", index}, {"kind", event == "showOk" ? "ok" : "alert"}});
	else if (event == "setSettings" && key)
	{
		key->settings = payload;
		if (mInspector.key == index)
			sendToInspector(mDeck.keyEvent("didReceiveSettings", *key));
	}
	else if (event == "getSettings" && key)
		sendToPlugin(mDeck.keyEvent("didReceiveSettings", *key));
	else if (event == "sendToPropertyInspector")
	{
		// Plugins send these to every key; only an open inspector of that key receives one.
		if (mInspector.key == index && mInspector.connection)
		{
			json forwarded = {{"event", "sendToPropertyInspector"}, {"context", context}, {"payload", frame["payload"]}};
			forwarded["action"] = frame.contains("action") ? frame["action"] : json(key->action);
			sendToInspector(forwarded);
		}
	}
	else if (event == "getGlobalSettings")
		sendToPlugin(globalSettingsEvent());
	else if (event == "setGlobalSettings")
	{
		if (storeGlobalSettings(payload))
			sendToInspector(globalSettingsEvent());
	}
	else if (event == "switchToProfile")
		log("info", "the plugin asked to switch to profile \"" + textMember(payload, "profile") + "\"");
	else if (event == "openUrl")
		log("info", "the plugin asked to open " + textMember(payload, "url"));
	if (event == "setTitle" || event == "setImage" || event == "setState")
		broadcastDeck();
}

void Simulator::applyInspectorCommand(const json& frame, const std::string& event)
{
	DeckKey* key = mDeck.key(mInspector.key);
	if (!key)
		return;
	const json& payload = payloadOf(frame);
	if (event == "setGlobalSettings")
	{
		// The application hands what the inspector stored to the plugin.
		if (storeGlobalSettings(payload))
		{
			log("info", "the property inspector changed the global settings");
			sendToPlugin(globalSettingsEvent());
		}
	}
	else if (event == "getGlobalSettings")
		sendToInspector(globalSettingsEvent());
	else if (event == "setSettings")
	{
		key->settings = payload;
		sendToPlugin(mDeck.keyEvent("didReceiveSettings", *key));
	}
	else if (event == "getSettings")
		sendToInspector(mDeck.keyEvent("didReceiveSettings", *key));
	else if (event == "sendToPlugin")
		sendToPlugin({{"event", "sendToPlugin"}, {"action", key->action}, {"context", key->context},
		              {"payload", frame["payload"]}});
	else if (event == "logMessage")
		log("inspector", textMember(payload, "message"));
	else if (event == "openUrl")
		log("info", "the property inspector asked to open " + textMember(payload, "url"));
}

bool Simulator::storeGlobalSettings(const json& settings)
{
	std::string error;
	const bool stored = mSettings.replace(settings, error);
	// Secrets stay masked for the rest of the run, also after they have been replaced.
	for (const std::string& secret : mSettings.secrets())
		mSecrets.insert(secret);
	if (!error.empty())
		log("error", error);
	if (stored)
		broadcastDeck();
	return stored || mSettings.settings() == settings;
}

json Simulator::globalSettingsEvent() const
{
	return {{"event", "didReceiveGlobalSettings"}, {"payload", {{"settings", mSettings.settings()}}}};
}

// ---- the deck

const ManifestAction* Simulator::actionOf(const DeckKey& key) const
{
	return mManifest.find(key.action);
}

void Simulator::placeDefaultKeys()
{
	for (std::size_t i = 0; i < mManifest.actions.size() && static_cast<int>(i) < mDeck.size(); ++i)
		mDeck.place(static_cast<int>(i), mManifest.actions[i], randomId());
}

void Simulator::assignKey(int index, const std::string& actionId)
{
	DeckKey* key = mDeck.key(index);
	const ManifestAction* action = actionId.empty() ? nullptr : mManifest.find(actionId);
	if (!key || (!actionId.empty() && !action))
		return;
	// A selected key stays selected; its inspector is opened anew for what it now holds.
	const bool selected = mInspector.key == index;
	if (selected)
		closeInspector();
	if (key->hasAction())
	{
		sendToPlugin(mDeck.keyEvent("willDisappear", *key));
		mPressed.erase(index);
		mDeck.clear(index);
	}
	if (action)
	{
		mDeck.place(index, *action, randomId());
		sendToPlugin(mDeck.keyEvent("willAppear", *mDeck.key(index)));
	}
	if (selected)
	{
		mInspector.key = index;
		mInspector.uuid = randomId();
	}
	broadcastDeck();
}

void Simulator::keyDown(int index)
{
	DeckKey* key = mDeck.key(index);
	if (!key || !key->hasAction() || mPressed.count(index))
		return;
	mPressed.insert(index);
	sendToPlugin(mDeck.keyEvent("keyDown", *key));
}

void Simulator::keyUp(int index)
{
	DeckKey* key = mDeck.key(index);
	if (!key || !mPressed.erase(index))
		return;
	sendToPlugin(mDeck.keyEvent("keyUp", *key));
	if (const ManifestAction* action = actionOf(*key))
		Deck::toggleAfterRelease(*key, *action);
	broadcastDeck();
}

void Simulator::openInspector(int index)
{
	const DeckKey* key = mDeck.key(index);
	if (mInspector.key == index && key)
		return;
	closeInspector();
	if (key)
	{
		mInspector.key = index;
		mInspector.uuid = randomId();
	}
	broadcastDeck();
}

void Simulator::closeInspector()
{
	const DeckKey* key = mDeck.key(mInspector.key);
	if (key && mInspector.connection)
		sendToPlugin({{"event", "propertyInspectorDidDisappear"}, {"action", key->action},
		              {"context", key->context}, {"device", mDeck.deviceId()}});
	if (mInspector.connection)
		mInspector.connection->close();
	mInspector = Inspector();
}

void Simulator::pageFrame(const std::shared_ptr<WebSocketConnection>&, const std::string& text)
{
	const json message = json::parse(text, nullptr, false);
	if (!message.is_object())
		return;
	const std::string type = textMember(message, "type");
	const int index = intMember(message, "key", -1);
	if (type == "keyDown")
		keyDown(index);
	else if (type == "keyUp")
		keyUp(index);
	else if (type == "select")
		openInspector(index);
	else if (type == "assign")
		assignKey(index, textMember(message, "action"));
	else if (type == "restart" && !mShuttingDown)
	{
		if (mProcess.running())
		{
			mRestartPending = true;
			log("info", "restarting the plugin");
			stopPlugin();
		}
		else
			launchPlugin();
	}
}

json Simulator::snapshot() const
{
	json keys = json::array();
	for (int i = 0; i < mDeck.size(); ++i)
	{
		const DeckKey& key = *mDeck.key(i);
		json entry = {{"index", i}, {"column", key.column}, {"row", key.row}, {"action", key.action}};
		if (const ManifestAction* action = actionOf(key))
		{
			const int state = std::min(key.state, action->stateCount() - 1);
			const std::string& image = state < static_cast<int>(key.images.size()) ? key.images[state] : std::string();
			const std::string& title = state < static_cast<int>(key.titles.size()) ? key.titles[state] : std::string();
			entry["name"] = action->name;
			entry["tooltip"] = action->tooltip;
			entry["state"] = key.state;
			entry["states"] = action->stateCount();
			entry["image"] = !image.empty() ? image : "/plugin/" + action->stateImages[state];
			entry["title"] = !title.empty() ? title : action->stateTitles[state];
			entry["titleAlignment"] = action->titleAlignments[state];
			entry["showTitle"] = static_cast<bool>(action->showTitles[state]);
		}
		keys.push_back(entry);
	}
	json actions = json::array();
	for (const ManifestAction& action : mManifest.actions)
		actions.push_back({{"uuid", action.uuid}, {"name", action.name}});
	json inspector = nullptr;
	if (const DeckKey* key = mDeck.key(mInspector.key))
	{
		const ManifestAction* action = actionOf(*key);
		inspector = {
			{"key", mInspector.key},
			{"url", action && !action->propertyInspectorPath.empty() ? "/plugin/" + action->propertyInspectorPath : ""},
			{"port", mServer ? mServer->port() : 0},
			{"uuid", mInspector.uuid},
			{"registerEvent", kRegisterInspector},
			{"info", applicationInfo()},
			{"actionInfo", dumpForPeer(mDeck.actionInfo(*key))},
		};
	}
	return {
		{"type", "deck"},
		{"columns", mDeck.columns()},
		{"rows", mDeck.rows()},
		{"plugin", {{"status", mPluginStatus}, {"running", mProcess.running()}, {"registered", mPlugin != nullptr}}},
		{"keys", keys},
		{"actions", actions},
		{"inspector", inspector},
		{"settings", mSettings.masked()},
		{"settingsFile", mSettings.filePath()},
	};
}

void Simulator::broadcast(const json& message)
{
	const std::string text = dumpForPeer(message);
	for (auto& page : mPages)
		page->send(text);
}

void Simulator::broadcastDeck()
{
	if (!mPages.empty())
		broadcast(snapshot());
}

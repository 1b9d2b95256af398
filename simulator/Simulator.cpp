#include "Simulator.h"

#include <fstream>
#include <sstream>

#include "FrameCheck.h"
#include "JsonFields.h"
#include "RandomId.h"
#include "StaticFiles.h"

namespace http = boost::beast::http;
using nlohmann::json;

namespace
{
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

ApplicationFacts applicationFacts(const SimulatorOptions& options)
{
	return {options.language, options.platform, options.applicationVersion};
}

const DeviceModel& deviceModel(const SimulatorOptions& options)
{
	const DeviceModel* model = findDeviceModel(options.device);
	return model ? *model : *findDeviceModel("standard");
}
}

Simulator::Simulator(boost::asio::io_context& io, SimulatorOptions options)
	: mIo(io),
	  mOptions(std::move(options)),
	  mLog(mOptions.echoLog),
	  mModel(applicationFacts(mOptions), Deck(randomId(), deviceModel(mOptions)), mOptions.settingsFile),
	  mPlugin(io, mModel, mLog),
	  mInspector(mModel),
	  mPages(mModel, mLog),
	  mPeers{mModel, mLog, mPlugin, mInspector, mPages},
	  mGate(mLog)
{
	mModel.onChanged = [this]() { mPages.deckChanged(); };
	mLog.onEntry = [this](const json& entry) { mPages.logged(entry); };
	mPages.onMessage = [this](const std::string& text) { pageMessage(text); };
	mPlugin.onFrame = [this](const std::string& text, bool isText) { pluginFrame(text, isText); };
	mPlugin.onRegistered = [this]() { greetPlugin(); };
	mPlugin.onGone = [this]() { stopped(); };
	mInspector.onFrame = [this](const std::string& text, bool isText) { inspectorFrame(text, isText); };
}

bool Simulator::start(std::string& error)
{
	if (!Manifest::load(mOptions.pluginFolder, mModel.manifest, error))
		return false;
	if (mOptions.pluginExecutable.empty())
	{
		const std::string codePath = mModel.manifest.codePathFor(mOptions.platform);
		if (codePath.empty())
		{
			error = "the manifest has no \"CodePath\"";
			return false;
		}
		mOptions.pluginExecutable = mOptions.pluginFolder + "/" + codePath;
	}
	std::string settingsError;
	if (!mModel.settings.load(settingsError))
		mLog.add("error", settingsError);
	json settings = mModel.settings.settings();
	for (const auto& [name, value] : mOptions.presetSettings.items())
		settings[name] = value;
	if (!storeGlobalSettings(mPeers, settings))
		return false;

	mServer = std::make_unique<WebServer>(mIo, mOptions.port);
	mModel.port = mServer->port();
	mServer->onRequest = [this](const HttpRequest& request) { return serve(request); };
	mServer->allowUpgrade = [this](const HttpRequest& request) { return allowUpgrade(request); };
	mServer->onWebSocket = [this](const HttpRequest& request, const std::shared_ptr<WebSocketConnection>& connection) {
		connected(request, connection);
	};
	mModel.deck.placeActions(mModel.manifest.actions, randomId, mOptions.dials);
	if (!mModel.settings.filePath().empty())
		mLog.add("info", "global settings are kept in " + mModel.settings.filePath());
	mPlugin.start(mOptions.pluginExecutable, mOptions.pluginFolder);
	return true;
}

std::string Simulator::pageUrl() const
{
	return "http://127.0.0.1:" + std::to_string(mModel.port) + "/";
}

void Simulator::shutdown()
{
	mPlugin.shutdown();
}

void Simulator::stopped()
{
	if (mServer)
		mServer->stop();
	mPages.closeAll();
	mInspector.select(-1);
	mIo.stop();
}

// ---- files and connections

HttpResponse Simulator::serve(const HttpRequest& request)
{
	if (!mGate.allowRequest(request, mModel.port))
		return textResponse(request, http::status::forbidden, "forbidden\n");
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
	// Only the simulator's own pages may drive the deck or speak for a plugin: other sites
	// that the browser shows could otherwise reach this port too.
	return mGate.allowUpgrade(request, mModel.port);
}

void Simulator::connected(const HttpRequest& request, const std::shared_ptr<WebSocketConnection>& connection)
{
	if (request.target() == "/deck-page")
		return mPages.add(connection);
	// Plugins and property inspectors name themselves in their first frame.
	std::weak_ptr<WebSocketConnection> weak = connection;
	connection->onFrame = [this, weak](const std::string& text, bool isText) {
		if (auto peer = weak.lock())
			peerRegistration(peer, text, isText);
	};
}

void Simulator::peerRegistration(const std::shared_ptr<WebSocketConnection>& connection, const std::string& text, bool isText)
{
	const CheckedFrame checked = checkRegistrationFrame(isText ? text : std::string());
	const std::string uuid = jsonText(checked.frame, "uuid");
	if (checked.ok() && checked.event == kRegisterPluginEvent && mPlugin.expects(uuid))
		return mPlugin.registered(connection);
	if (checked.ok() && checked.event == kRegisterInspectorEvent && mInspector.expects(uuid))
	{
		mInspector.registered(connection);
		if (const DeckKey* key = mModel.deck.key(mModel.inspector.key); key && key->hasAction())
			mLog.add("info", "the property inspector of " + (key->controller == kEncoder
				? "dial " + std::to_string(key->column + 1) : "key " + std::to_string(mModel.inspector.key + 1)) + " registered");
		tellPluginAboutInspector(mPeers, "propertyInspectorDidAppear");
		return;
	}
	std::string reason = !isText ? "a binary frame" : !checked.ok() ? checked.problem : "";
	if (reason.empty())
	{
		if (checked.event == kRegisterPluginEvent && uuid == mPlugin.uuid())
			reason = "a second registration of the plugin";
		else if (checked.event == kRegisterPluginEvent || checked.event == kRegisterInspectorEvent)
			reason = checked.event + " with a UUID that this application did not hand out";
		else
			reason = "\"" + checked.event + "\" before any registration";
	}
	mLog.add("error", "refused a connection whose first frame is " + reason + ": ", text);
	connection->close();
}

// What the application tells a plugin that has just registered.
void Simulator::greetPlugin()
{
	const Deck& deck = mModel.deck;
	mPlugin.send(deck.deviceDidConnect());
	for (int i = 0; i < deck.size(); ++i)
		if (deck.key(i)->hasAction())
			mPlugin.send(deck.keyEvent("willAppear", *deck.key(i)));
	if (mInspector.connected())
		tellPluginAboutInspector(mPeers, "propertyInspectorDidAppear");
}

// ---- the peers' events

void Simulator::pluginFrame(const std::string& text, bool isText)
{
	if (!isText)
		return mLog.add("error", "the plugin sent a binary frame; the application takes text frames only");
	const CheckedFrame checked = checkFrame(pluginEvents(), text, scopeOf(mPeers));
	if (!checked.ok())
		return mLog.add("error", "the application would reject this frame from the plugin (" + checked.problem +
		                             "): ", text);
	checked.row->apply(mPeers, checked);
}

void Simulator::inspectorFrame(const std::string& text, bool isText)
{
	const CheckedFrame checked = checkFrame(inspectorEvents(), isText ? text : std::string(), scopeOf(mPeers));
	if (!isText || !checked.ok())
		return mLog.add("error", "the application would reject this frame from the property inspector (" +
		                             (isText ? checked.problem : std::string("a binary frame")) + "): ", text);
	if (mModel.deck.key(mModel.inspector.key))
		checked.row->apply(mPeers, checked);
}

void Simulator::pageMessage(const std::string& text)
{
	const CheckedFrame checked = checkFrame(pageEvents(), text, scopeOf(mPeers), "type");
	if (checked.ok())
		checked.row->apply(mPeers, checked);
	// The page is ours: a message it should not send is dropped without a word.
}

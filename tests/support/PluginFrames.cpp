#include "PluginFrames.h"

using nlohmann::json;

namespace PluginFrames
{
std::string registration(const std::string& registerEvent, const std::string& pluginUUID)
{
	return json{{"event", registerEvent}, {"uuid", pluginUUID}}.dump();
}

std::string logLine(const std::string& message)
{
	return json{{"event", "logMessage"}, {"payload", {{"message", message}}}}.dump();
}

std::string stateMessage(const std::string& context, const std::string& text)
{
	return json{{"action", kStateEvent}, {"context", context}, {"event", "sendToPropertyInspector"},
	            {"payload", {{"event", kStateEvent}, {"state", text}}}}
	    .dump();
}

std::string setState(const std::string& context, int state)
{
	return json{{"context", context}, {"event", "setState"}, {"payload", {{"state", state}}}}.dump();
}

std::string showAlert(const std::string& context)
{
	return json{{"context", context}, {"event", "showAlert"}}.dump();
}

std::string setTitle(const std::string& context, const std::string& title)
{
	return json{{"context", context}, {"event", "setTitle"}, {"payload", {{"target", 0}, {"title", title}}}}
	    .dump();
}

std::string setImage(const std::string& context, const std::string& image)
{
	return json{{"context", context}, {"event", "setImage"}, {"payload", {{"image", image}, {"target", 0}}}}.dump();
}

std::string diagnosisMessage(const std::string& context, const std::string& diagnosis, const std::string& host,
                             const std::string& port, const std::string& version)
{
	const char* const event = "com.brisko.vlc.rpc.diagnosis";
	json payload = {{"case", diagnosis}, {"event", event}, {"host", host}, {"port", port}};
	if (!version.empty())
		payload["version"] = version;
	return json{{"action", event}, {"context", context}, {"event", "sendToPropertyInspector"}, {"payload", payload}}
	    .dump();
}

bool isDiagnosisMessage(const std::string& frame)
{
	return frame.find(R"("action":"com.brisko.vlc.rpc.diagnosis")") != std::string::npos;
}

std::string setSettings(const std::string& context, const json& settings)
{
	return json{{"context", context}, {"event", "setSettings"}, {"payload", settings}}.dump();
}

std::string getGlobalSettings(const std::string& pluginUUID, const std::string& device)
{
	return json{{"context", pluginUUID}, {"device", device}, {"event", "getGlobalSettings"}}.dump();
}

std::string setFeedback(const std::string& context, const json& items)
{
	return json{{"context", context}, {"event", "setFeedback"}, {"payload", items}}.dump();
}

std::string setFeedbackLayout(const std::string& context, const std::string& layout)
{
	return json{{"context", context}, {"event", "setFeedbackLayout"}, {"payload", {{"layout", layout}}}}.dump();
}

json dialPayload(const json& extra, const json& settings)
{
	json payload = {{"controller", "Encoder"},
	                {"coordinates", {{"column", 0}, {"row", 0}}},
	                {"settings", settings.is_null() ? json::object() : settings}};
	if (extra.is_object())
		payload.update(extra);
	return payload;
}

std::string keyEvent(const std::string& event, const std::string& action, const std::string& context,
                     const std::string& device, const json& payload)
{
	return json{{"action", action}, {"context", context}, {"device", device}, {"event", event},
	            {"payload", payload}}
	    .dump();
}

std::string globalSettings(const std::string& host, const std::string& port, const std::string& password)
{
	return json{{"event", "didReceiveGlobalSettings"},
	            {"payload", {{"settings", {{"vlcHost", host}, {"vlcPort", port}, {"vlcPassword", password}}}}}}
	    .dump();
}

std::string deviceDidConnect(const std::string& device)
{
	return json{{"device", device}, {"deviceInfo", json::object()}, {"event", "deviceDidConnect"}}.dump();
}

std::string loggedText(const std::string& frame)
{
	const json message = json::parse(frame, nullptr, false);
	if (!message.is_object() || message.value("event", "") != "logMessage")
		return {};
	const json payload = message.value("payload", json::object());
	return payload.is_object() ? payload.value("message", "") : std::string();
}
}

#include "DeckScript.h"

#include "PluginFrames.h"

using nlohmann::json;

DeckScript::DeckScript(StreamDeckHost& host, std::string device) : mHost(host), mDevice(std::move(device)) {}

void DeckScript::appear(const std::string& action, const std::string& context)
{
	appear(action, context, mDevice);
}

void DeckScript::appear(const std::string& action, const std::string& context, const std::string& device)
{
	mHost.sendText(PluginFrames::keyEvent("willAppear", action, context, device));
}

void DeckScript::disappear(const std::string& action, const std::string& context)
{
	mHost.sendText(PluginFrames::keyEvent("willDisappear", action, context, mDevice));
}

void DeckScript::press(const std::string& action, const std::string& context, const json& payload)
{
	mHost.sendText(PluginFrames::keyEvent("keyDown", action, context, mDevice, payload));
}

void DeckScript::sendSettings(const std::string& vlcHost, const std::string& vlcPort, const std::string& password)
{
	mHost.sendText(PluginFrames::globalSettings(vlcHost, vlcPort, password));
}

void DeckScript::sendSettingsPayload(const json& payload)
{
	mHost.sendText(json{{"event", "didReceiveGlobalSettings"}, {"payload", payload}}.dump());
}

std::size_t DeckScript::mark() const
{
	return mHost.frames().size();
}

std::string DeckScript::sendBarrier()
{
	const std::string device = "sync-" + std::to_string(++mBarriers);
	mHost.sendText(PluginFrames::deviceDidConnect(device));
	return PluginFrames::logLine("device did connect: " + device);
}

bool DeckScript::settle(std::chrono::milliseconds timeout)
{
	const std::size_t from = mark();
	return waitFor(sendBarrier(), from, timeout).has_value();
}

std::vector<std::string> DeckScript::framesSince(std::size_t from, std::chrono::milliseconds timeout)
{
	const std::string barrier = sendBarrier();
	const bool handled = waitFor(barrier, from, timeout).has_value();

	std::vector<std::string> result;
	const std::vector<std::string> frames = mHost.frames();
	for (std::size_t i = from; i < frames.size() && frames[i] != barrier; ++i)
		result.push_back(frames[i]);
	if (!handled)
		result.push_back("(the plugin did not answer " + barrier + " in time)");
	return result;
}

std::optional<std::string> DeckScript::waitFor(const std::string& frame, std::size_t from,
                                               std::chrono::milliseconds timeout)
{
	return waitFor([&](const std::string& arrived) { return arrived == frame; }, from, timeout);
}

std::optional<std::string> DeckScript::waitFor(const StreamDeckHost::Predicate& predicate, std::size_t from,
                                               std::chrono::milliseconds timeout)
{
	return mHost.waitForFrame(predicate, from, timeout);
}

#include "DeckScript.h"

#include <algorithm>
#include <utility>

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

void DeckScript::openInspector(const std::string& action, const std::string& context)
{
	mHost.sendText(json{{"event", "propertyInspectorDidAppear"}, {"action", action}, {"context", context},
	                    {"device", mDevice}}
	                   .dump());
}

void DeckScript::closeInspector(const std::string& action, const std::string& context)
{
	mHost.sendText(json{{"event", "propertyInspectorDidDisappear"}, {"action", action}, {"context", context},
	                    {"device", mDevice}}
	                   .dump());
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

void DeckScript::followRequests(std::function<void()> waitForRequests)
{
	mWaitForRequests = std::move(waitForRequests);
}

std::vector<std::string> DeckScript::passBarriers(std::size_t from, std::chrono::milliseconds timeout)
{
	std::vector<std::string> barriers{sendBarrier()};
	if (!waitFor(barriers.back(), from, timeout))
		return {};
	if (!mWaitForRequests)
		return barriers;
	mWaitForRequests();
	barriers.insert(barriers.begin(), sendBarrier());
	if (!waitFor(barriers.front(), from, timeout))
		return {};
	return barriers;
}

bool DeckScript::settle(std::chrono::milliseconds timeout)
{
	return !passBarriers(mark(), timeout).empty();
}

void DeckScript::leaveOut(StreamDeckHost::Predicate predicate)
{
	mLeftOut = std::move(predicate);
}

std::vector<std::string> DeckScript::framesSince(std::size_t from, std::chrono::milliseconds timeout)
{
	const std::vector<std::string> barriers = passBarriers(from, timeout);
	const auto isBarrier = [&](const std::string& frame) {
		return std::find(barriers.begin(), barriers.end(), frame) != barriers.end();
	};

	std::vector<std::string> result;
	const std::vector<std::string> frames = mHost.frames();
	for (std::size_t i = from; i < frames.size() && (barriers.empty() || frames[i] != barriers.front()); ++i)
		if (!isBarrier(frames[i]) && !(mLeftOut && mLeftOut(frames[i])))
			result.push_back(frames[i]);
	if (barriers.empty())
		result.push_back("(the plugin did not answer a barrier in time)");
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

#include "InProcessPlugin.h"

#include "PluginFrames.h"
#include "ShortWaits.h"
#include "TestPaths.h"

namespace
{
std::string requestTarget(const std::string& inRequest)
{
	// "GET <target> HTTP/1.1\r\n..."
	const std::size_t begin = inRequest.find(' ') + 1;
	return inRequest.substr(begin, inRequest.find(' ', begin) - begin);
}
}

InProcessPlugin::InProcessPlugin(std::optional<int> inPollInterval, int inProbeInterval)
    : offline(OfflineImages::load(TestPaths::pluginFolder())),
      plugin(std::make_unique<VlcStreamDeckPlugin>(inPollInterval, inProbeInterval, offline,
                                                   &std::chrono::steady_clock::now, ShortWaits::instant())),
      connected(plugin.get(), kPluginUUID), deck(connected.host)
{
	deck.followRequests([this]() { plugin->waitForVlcRequests(); });
	deck.leaveOut(PluginFrames::isDiagnosisMessage);
}

InProcessPlugin::~InProcessPlugin()
{
	connected.disconnect();
	// A request that VLC holds ends at once, so the plugin need not wait out the client's
	// time limit for it.
	vlc.setMode(FakeVlcServer::Mode::CloseAtOnce);
	vlc.hangUp();
	// The plugin's timer thread may still send through the connection manager.
	plugin.reset();
}

void InProcessPlugin::connectVlc()
{
	deck.sendSettings("127.0.0.1", vlc.portText(), kPassword);
}

std::vector<std::string> InProcessPlugin::vlcTargetsSince(std::size_t inMark) const
{
	std::vector<std::string> targets;
	const std::vector<std::string> requests = vlc.requests();
	for (std::size_t i = inMark; i < requests.size(); ++i)
		targets.push_back(requestTarget(requests[i]));
	return targets;
}

std::vector<std::string> InProcessPlugin::tick()
{
	const std::size_t before = deck.mark();
	plugin->UpdateTimer();
	return deck.framesSince(before);
}

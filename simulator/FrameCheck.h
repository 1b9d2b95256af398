#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

// A text frame from a peer, parsed and checked against what the Stream Deck application
// accepts. A frame with a problem is one the application would reject or ignore.
struct CheckedFrame
{
	nlohmann::json frame;
	std::string event;
	std::string problem;  // empty when the frame is acceptable

	bool ok() const { return problem.empty(); }
};

// What the check needs to know of the running deck.
struct PluginFrameRules
{
	std::string pluginUUID;
	std::string deviceId;
	// The number of states of the action on the key with this context, or 0 when no
	// visible key has that context.
	std::function<int(const std::string& context)> keyStateCount;
};

// A frame the plugin sends once it has registered.
CheckedFrame checkPluginFrame(const std::string& text, const PluginFrameRules& rules);

// A frame a registered property inspector sends; its context is its own UUID.
CheckedFrame checkInspectorFrame(const std::string& text, const std::string& inspectorUUID);

// The first frame on a new connection: a registration with "event" and "uuid".
CheckedFrame checkRegistrationFrame(const std::string& text);

#pragma once

// A peer's events as one table: each row names where the frame's "context" must point,
// what the rest of the frame must hold, and what the application then does. A new event
// is a new row:
//   const EventTable& events() {
//       static const EventTable table = {
//           {"setTitle", {ContextKind::Key, looksRule("title"), applySetTitle}},
//       };
//       return table;
//   }
//   const CheckedFrame checked = checkFrame(events(), text, scope);
//   if (checked.ok()) checked.row->apply(peers, checked);

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

struct Peers;
struct EventRow;

// A text frame from a peer, parsed and checked against what the Stream Deck application
// accepts. A frame with a problem is one the application would reject or ignore.
struct CheckedFrame
{
	nlohmann::json frame;
	std::string event;
	std::string problem;            // empty when the frame is acceptable
	const EventRow* row = nullptr;  // the event's row, once the name is known

	bool ok() const { return problem.empty(); }
	// The "payload" when it is an object, else an empty object.
	const nlohmann::json& payload() const;
};

// What the check needs to know of the running deck.
struct FrameScope
{
	std::string pluginUUID;
	std::string inspectorUUID;
	std::string deviceId;
	// The number of states of the action on the key with this context, or 0 when no
	// visible key has that context.
	std::function<int(const std::string& context)> keyStateCount;
	// The touch strip layout of the dial with this context, or empty text when no visible
	// dial has that context.
	std::function<std::string(const std::string& context)> dialLayout;
};

// Where a frame's "context" must point.
// Where a frame's "context" must point; a Key is a key or a dial.
enum class ContextKind { None, Key, Dial, Plugin, Inspector };

// Checks a frame whose context is right; "stateCount" is that of the key the context
// names (0 for other contexts). Returns the problem, or empty text.
using FrameRule = std::function<std::string(const nlohmann::json& frame, const FrameScope& scope, int stateCount)>;
// Does what the event asks for.
using EventHandler = void (*)(Peers& peers, const CheckedFrame& checked);

struct EventRow
{
	ContextKind context;
	FrameRule rule;
	EventHandler apply;
};

using EventTable = std::map<std::string, EventRow>;

// Rules for the rows.
std::string needsNothing(const nlohmann::json& frame, const FrameScope& scope, int stateCount);
std::string needsPayload(const nlohmann::json& frame, const FrameScope& scope, int stateCount);
std::string needsObject(const nlohmann::json& frame, const FrameScope& scope, int stateCount);
std::string needsState(const nlohmann::json& frame, const FrameScope& scope, int stateCount);
std::string needsDevice(const nlohmann::json& frame, const FrameScope& scope, int stateCount);
std::string needsKeyIndex(const nlohmann::json& frame, const FrameScope& scope, int stateCount);
// setFeedback: items of the dial's layout with values of their types.
std::string needsFeedback(const nlohmann::json& frame, const FrameScope& scope, int stateCount);
// setFeedbackLayout: a built-in layout or a layout file.
std::string needsFeedbackLayout(const nlohmann::json& frame, const FrameScope& scope, int stateCount);
// A payload with this text member.
FrameRule needsText(const char* name);
// setTitle and setImage: an optional text, an optional target 0 to 2, an optional state.
FrameRule looksRule(const char* textName);

// Parses the text as one JSON object, finds the event that its member "nameMember" names
// in the table, and checks the frame against the event's row.
CheckedFrame checkFrame(const EventTable& table, const std::string& text, const FrameScope& scope,
                        const char* nameMember = "event");

// The first frame on a new connection: a registration with "event" and "uuid".
CheckedFrame checkRegistrationFrame(const std::string& text);

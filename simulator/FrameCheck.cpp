#include "FrameCheck.h"

#include "JsonFields.h"
#include "StripLayouts.h"

using nlohmann::json;

namespace
{
// Parses the text as one JSON object with a text member of this name; fills the problem
// otherwise.
bool parseEnvelope(const std::string& text, const char* nameMember, CheckedFrame& checked)
{
	checked.frame = json::parse(text, nullptr, false);
	if (checked.frame.is_discarded())
	{
		checked.frame = nullptr;
		checked.problem = "malformed JSON";
		return false;
	}
	if (!checked.frame.is_object())
	{
		checked.problem = "the frame is not a JSON object";
		return false;
	}
	const json* name = jsonMember(checked.frame, nameMember);
	if (!name || !name->is_string())
	{
		checked.problem = std::string("the frame has no \"") + nameMember + "\" text";
		return false;
	}
	checked.event = name->get<std::string>();
	return true;
}

const json* payloadOf(const json& frame)
{
	return jsonMember(frame, "payload");
}

bool isObject(const json* value)
{
	return value && value->is_object();
}

std::string optionalState(const json& payload, int stateCount)
{
	const json* state = jsonMember(payload, "state");
	if (!state)
		return "";
	if (!state->is_number_integer())
		return "\"state\" must be an integer";
	const long long value = state->get<long long>();
	if (value < 0 || value >= stateCount)
		return "\"state\" " + std::to_string(value) + " is not a state of this action";
	return "";
}

// Checks the context; for a key, also finds its state count.
std::string checkContext(ContextKind kind, const std::string& context, const FrameScope& scope, int& stateCount)
{
	switch (kind)
	{
	case ContextKind::Key:
		stateCount = scope.keyStateCount ? scope.keyStateCount(context) : 0;
		return stateCount > 0 ? std::string() : "\"context\" names no visible key";
	case ContextKind::Dial:
		stateCount = scope.keyStateCount ? scope.keyStateCount(context) : 0;
		return scope.dialLayout && !scope.dialLayout(context).empty() ? std::string() : "\"context\" names no dial";
	case ContextKind::Plugin:
		return context == scope.pluginUUID ? std::string() : "\"context\" must be the plugin UUID";
	case ContextKind::Inspector:
		return context == scope.inspectorUUID ? std::string() : "\"context\" must be the property inspector's UUID";
	case ContextKind::None:
		break;
	}
	return std::string();
}
}

const json& CheckedFrame::payload() const
{
	return jsonObject(frame, "payload");
}

std::string needsNothing(const json&, const FrameScope&, int)
{
	return "";
}

std::string needsPayload(const json& frame, const FrameScope&, int)
{
	return payloadOf(frame) ? "" : "the frame has no \"payload\"";
}

std::string needsObject(const json& frame, const FrameScope&, int)
{
	return isObject(payloadOf(frame)) ? "" : "\"payload\" must be an object";
}

std::string needsState(const json& frame, const FrameScope&, int stateCount)
{
	const json* payload = payloadOf(frame);
	if (!isObject(payload))
		return "\"payload\" must be an object";
	if (!jsonMember(*payload, "state"))
		return "\"payload\" needs \"state\"";
	return optionalState(*payload, stateCount);
}

std::string needsDevice(const json& frame, const FrameScope& scope, int)
{
	return jsonText(frame, "device") == scope.deviceId ? "" : "\"device\" names no connected device";
}

std::string needsKeyIndex(const json& frame, const FrameScope&, int)
{
	const json* key = jsonMember(frame, "key");
	return key && key->is_number_integer() ? "" : "\"key\" must be a key's index";
}

std::string needsFeedback(const json& frame, const FrameScope& scope, int)
{
	const std::string layout = scope.dialLayout ? scope.dialLayout(jsonText(frame, "context")) : std::string();
	const json* payload = payloadOf(frame);
	return checkFeedback(payload ? *payload : json(), findStripLayout(layout));
}

std::string needsFeedbackLayout(const json& frame, const FrameScope&, int)
{
	const json* payload = payloadOf(frame);
	return checkFeedbackLayout(payload ? *payload : json());
}

FrameRule needsText(const char* name)
{
	return [name](const json& frame, const FrameScope&, int) -> std::string {
		const json* payload = payloadOf(frame);
		if (!isObject(payload))
			return "\"payload\" must be an object";
		const json* value = jsonMember(*payload, name);
		if (!value || !value->is_string())
			return std::string("\"payload\" needs the text \"") + name + "\"";
		return "";
	};
}

FrameRule looksRule(const char* textName)
{
	return [textName](const json& frame, const FrameScope&, int stateCount) -> std::string {
		const json* payload = payloadOf(frame);
		if (!isObject(payload))
			return "\"payload\" must be an object";
		const json* text = jsonMember(*payload, textName);
		if (text && !text->is_string() && !text->is_null())
			return std::string("\"") + textName + "\" must be text";
		const json* target = jsonMember(*payload, "target");
		if (target && (!target->is_number_integer() || target->get<long long>() < 0 || target->get<long long>() > 2))
			return "\"target\" must be 0, 1 or 2";
		return optionalState(*payload, stateCount);
	};
}

CheckedFrame checkFrame(const EventTable& table, const std::string& text, const FrameScope& scope, const char* nameMember)
{
	CheckedFrame checked;
	if (!parseEnvelope(text, nameMember, checked))
		return checked;
	const auto row = table.find(checked.event);
	if (row == table.end())
	{
		checked.problem = "unknown event \"" + checked.event + "\"";
		return checked;
	}
	checked.row = &row->second;
	int stateCount = 0;
	checked.problem = checkContext(row->second.context, jsonText(checked.frame, "context"), scope, stateCount);
	if (checked.problem.empty())
		checked.problem = row->second.rule(checked.frame, scope, stateCount);
	if (!checked.problem.empty())
		checked.problem = checked.event + ": " + checked.problem;
	return checked;
}

CheckedFrame checkRegistrationFrame(const std::string& text)
{
	CheckedFrame checked;
	if (!parseEnvelope(text, "event", checked))
		return checked;
	const json* uuid = jsonMember(checked.frame, "uuid");
	if (!uuid || !uuid->is_string())
		checked.problem = checked.event + ": the registration has no \"uuid\" text";
	return checked;
}

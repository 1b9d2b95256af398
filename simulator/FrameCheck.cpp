#include "FrameCheck.h"

#include <map>

using nlohmann::json;

namespace
{
// Parses the text as one JSON object with a string "event"; fills the problem otherwise.
bool parseEnvelope(const std::string& text, CheckedFrame& checked)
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
	const auto event = checked.frame.find("event");
	if (event == checked.frame.end() || !event->is_string())
	{
		checked.problem = "the frame has no \"event\" text";
		return false;
	}
	checked.event = event->get<std::string>();
	return true;
}

const json* member(const json& object, const char* name)
{
	const auto it = object.find(name);
	return it == object.end() ? nullptr : &*it;
}

std::string memberText(const json& object, const char* name)
{
	const json* value = member(object, name);
	return value && value->is_string() ? value->get<std::string>() : std::string();
}

// Where a frame's "context" must point.
enum class ContextKind { None, Key, Plugin, Inspector };

// Checks the payload; returns the problem or empty text.
using PayloadRule = std::function<std::string(const json* payload, int stateCount)>;

std::string needsObject(const json* payload, int)
{
	return payload && payload->is_object() ? "" : "\"payload\" must be an object";
}

std::string needsAnything(const json* payload, int)
{
	return payload ? "" : "the frame has no \"payload\"";
}

std::string needsNothing(const json*, int)
{
	return "";
}

PayloadRule needsText(const char* name)
{
	return [name](const json* payload, int) -> std::string {
		if (!payload || !payload->is_object())
			return "\"payload\" must be an object";
		const json* value = member(*payload, name);
		if (!value || !value->is_string())
			return std::string("\"payload\" needs the text \"") + name + "\"";
		return "";
	};
}

std::string optionalState(const json& payload, int stateCount)
{
	const json* state = member(payload, "state");
	if (!state)
		return "";
	if (!state->is_number_integer())
		return "\"state\" must be an integer";
	const long long value = state->get<long long>();
	if (value < 0 || value >= stateCount)
		return "\"state\" " + std::to_string(value) + " is not a state of this action";
	return "";
}

// setTitle and setImage: an optional text, an optional target 0 to 2, an optional state.
PayloadRule looksRule(const char* textName)
{
	return [textName](const json* payload, int stateCount) -> std::string {
		if (!payload || !payload->is_object())
			return "\"payload\" must be an object";
		const json* text = member(*payload, textName);
		if (text && !text->is_string() && !text->is_null())
			return std::string("\"") + textName + "\" must be text";
		const json* target = member(*payload, "target");
		if (target && (!target->is_number_integer() || target->get<long long>() < 0 || target->get<long long>() > 2))
			return "\"target\" must be 0, 1 or 2";
		return optionalState(*payload, stateCount);
	};
}

std::string stateRule(const json* payload, int stateCount)
{
	if (!payload || !payload->is_object())
		return "\"payload\" must be an object";
	if (!member(*payload, "state"))
		return "\"payload\" needs \"state\"";
	return optionalState(*payload, stateCount);
}

struct Rule
{
	ContextKind context;
	PayloadRule payload;
};

const std::map<std::string, Rule>& pluginRules()
{
	static const std::map<std::string, Rule> rules = {
		{"setTitle", {ContextKind::Key, looksRule("title")}},
		{"setImage", {ContextKind::Key, looksRule("image")}},
		{"showAlert", {ContextKind::Key, needsNothing}},
		{"showOk", {ContextKind::Key, needsNothing}},
		{"setState", {ContextKind::Key, stateRule}},
		{"setSettings", {ContextKind::Key, needsObject}},
		{"getSettings", {ContextKind::Key, needsNothing}},
		{"sendToPropertyInspector", {ContextKind::Key, needsAnything}},
		{"setGlobalSettings", {ContextKind::Plugin, needsObject}},
		{"getGlobalSettings", {ContextKind::Plugin, needsNothing}},
		{"switchToProfile", {ContextKind::Plugin, needsNothing}},
		{"logMessage", {ContextKind::None, needsText("message")}},
		{"openUrl", {ContextKind::None, needsText("url")}},
	};
	return rules;
}

const std::map<std::string, Rule>& inspectorRules()
{
	static const std::map<std::string, Rule> rules = {
		{"setSettings", {ContextKind::Inspector, needsObject}},
		{"getSettings", {ContextKind::Inspector, needsNothing}},
		{"setGlobalSettings", {ContextKind::Inspector, needsObject}},
		{"getGlobalSettings", {ContextKind::Inspector, needsNothing}},
		{"sendToPlugin", {ContextKind::Inspector, needsAnything}},
		{"logMessage", {ContextKind::None, needsText("message")}},
		{"openUrl", {ContextKind::None, needsText("url")}},
	};
	return rules;
}

// Looks the event up and checks context and payload; "states" is the key's state count.
void applyRules(const std::map<std::string, Rule>& rules, CheckedFrame& checked,
                const std::function<std::string(ContextKind, const std::string&, int&)>& checkContext)
{
	const auto rule = rules.find(checked.event);
	if (rule == rules.end())
	{
		checked.problem = "unknown event \"" + checked.event + "\"";
		return;
	}
	int stateCount = 0;
	checked.problem = checkContext(rule->second.context, memberText(checked.frame, "context"), stateCount);
	if (checked.problem.empty())
		checked.problem = rule->second.payload(member(checked.frame, "payload"), stateCount);
	if (!checked.problem.empty())
		checked.problem = checked.event + ": " + checked.problem;
}
}

CheckedFrame checkPluginFrame(const std::string& text, const PluginFrameRules& rules)
{
	CheckedFrame checked;
	if (!parseEnvelope(text, checked))
		return checked;
	applyRules(pluginRules(), checked, [&](ContextKind kind, const std::string& context, int& stateCount) {
		switch (kind)
		{
		case ContextKind::Key:
			stateCount = rules.keyStateCount ? rules.keyStateCount(context) : 0;
			return stateCount > 0 ? std::string() : "\"context\" names no visible key";
		case ContextKind::Plugin:
			return context == rules.pluginUUID ? std::string() : "\"context\" must be the plugin UUID";
		default:
			return std::string();
		}
	});
	if (checked.ok() && checked.event == "switchToProfile" && memberText(checked.frame, "device") != rules.deviceId)
		checked.problem = "switchToProfile: \"device\" names no connected device";
	return checked;
}

CheckedFrame checkInspectorFrame(const std::string& text, const std::string& inspectorUUID)
{
	CheckedFrame checked;
	if (!parseEnvelope(text, checked))
		return checked;
	applyRules(inspectorRules(), checked, [&](ContextKind kind, const std::string& context, int&) {
		if (kind == ContextKind::Inspector && context != inspectorUUID)
			return std::string("\"context\" must be the property inspector's UUID");
		return std::string();
	});
	return checked;
}

CheckedFrame checkRegistrationFrame(const std::string& text)
{
	CheckedFrame checked;
	if (!parseEnvelope(text, checked))
		return checked;
	const json* uuid = member(checked.frame, "uuid");
	if (!uuid || !uuid->is_string())
		checked.problem = checked.event + ": the registration has no \"uuid\" text";
	return checked;
}

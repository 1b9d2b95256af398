#include "host/EPLJSONParser.h"

using nlohmann::json;

namespace
{
// Runs the library's strict parser with a callback that refuses any array or object
// opened at kMaxDepth enclosing levels. The refused part is skipped, not built, and the
// whole document is then dropped.
template <class Input>
bool parseLimited(Input&& inInput, json& outDocument)
{
	bool tooDeep = false;
	const json::parser_callback_t limitDepth = [&tooDeep](int inDepth, json::parse_event_t inEvent, json&) {
		const bool opens = inEvent == json::parse_event_t::object_start || inEvent == json::parse_event_t::array_start;
		if (opens && inDepth >= EPLJSONParser::kMaxDepth)
			tooDeep = true;
		return !tooDeep;
	};
	json document = json::parse(std::forward<Input>(inInput), limitDepth, false);
	if (tooDeep || document.is_discarded())
	{
		outDocument = nullptr;
		return false;
	}
	outDocument = std::move(document);
	return true;
}
}

bool EPLJSONParser::Parse(const std::string& inText, json& outDocument)
{
	return parseLimited(inText, outDocument);
}

bool EPLJSONParser::Parse(std::istream& inStream, json& outDocument)
{
	return parseLimited(inStream, outDocument);
}

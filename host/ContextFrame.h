#pragma once

#include <string>

#include <nlohmann/json.hpp>

// One command to many keys, serialised once: the text of the message with a "context" member,
// written exactly as nlohmann::json::dump() writes it (compact, members in name order, the
// library's escapes, raw UTF-8), where only the context is written anew for each key.
//
//     const ContextFrame frame({{"event", "setState"}, {"payload", {{"state", 1}}}});
//     frame.For("key-1");   // {"context":"key-1","event":"setState","payload":{"state":1}}
//
// Text that is not UTF-8 raises nlohmann::json::type_error, as dump() does: in the message
// from the constructor, in a context from For().
class ContextFrame
{
public:
	// inMessage is an object; a "context" member of its own is left out.
	explicit ContextFrame(const nlohmann::json& inMessage);

	std::string For(const std::string& inContext) const;

	// Appends inText as dump() writes a string, quotes included.
	static void AppendString(const std::string& inText, std::string& outText);

private:
	std::string mBefore;  // up to the context's value
	std::string mAfter;   // after it
};

#pragma once

#include <istream>
#include <string>

#include <nlohmann/json.hpp>

// Strict parsing of every JSON text that reaches the plugin: the frames of the Stream Deck
// application, the application information, the strings file and VLC's answers. One value,
// no comments, nothing after it (a NUL byte included); and no arrays or objects nested
// deeper than kMaxDepth.
//
//   nlohmann::json envelope;
//   if (!EPLJSONParser::Parse(frame, envelope))
//       return;  // malformed or too deep: dropped
//
// The library parses iteratively, but copying, comparing or serialising a document
// recurses once per level, so a document of a few hundred thousand levels would overflow the stack in the
// first copy. The documents this plugin reads are at most five levels deep (a status
// document's information › category › meta › value; an event's payload › settings ›
// value); 64 leaves ample room for settings that a property inspector nests, while a
// copy of 64 levels needs a few kilobytes of stack even under AddressSanitizer.
class EPLJSONParser
{
public:
	static constexpr int kMaxDepth = 64;

	// True with the document in outDocument; false, with outDocument null, for a text
	// that is not one JSON value or that nests deeper than kMaxDepth.
	static bool Parse(const std::string& inText, nlohmann::json& outDocument);
	static bool Parse(std::istream& inStream, nlohmann::json& outDocument);
};

#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Reads the members of a VLC status document that VlcStatus reads, and only those, straight
// from the text, without building the whole document (a status names every stream, codec
// and statistic, and is mostly what a poll would otherwise spend its parsing on). The text is
// judged as strictly as EPLJSONParser::Parse judges it: one JSON value, nothing after it, no
// array or object deeper than EPLJSONParser::kMaxDepth.
//
//     nlohmann::json fields;
//     if (!VlcStatusReader::Read(body, fields))
//         ... not JSON, or nested too deep ...
//     const VlcStatus status(fields);   // the same as VlcStatus(the whole document)
//
// The fields form a document of the same shape: the top-level members that VlcStatus reads,
// and information › category › meta with the meta members it reads, and each stream's
// category ("Stream N") with its type, language, description and codec, and the equalizer
// with its preamp, bands and presets. A member of another
// type is kept as its type (an array or object as an empty one; the chapters' and titles' lists
// as a null for each entry, for their count), and a member named twice
// keeps its last value, as the whole document would.
class VlcStatusReader
{
public:
	// True with the fields in outFields; false, with outFields null, for a text that
	// EPLJSONParser::Parse refuses.
	static bool Read(const std::string& inText, nlohmann::json& outFields);
	// The same fields from a whole document (null for one that is no object): what a press's
	// answer, which comes as the whole document, is read through, so that a press and a poll
	// read the one list of members.
	static nlohmann::json Select(const nlohmann::json& inDocument);
};

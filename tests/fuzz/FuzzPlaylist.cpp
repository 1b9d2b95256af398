// VLC's playlist documents: read straight from the text, they must be taken and refused as
// the strict parse takes and refuses the text, and give the items that a walk of the whole
// document finds (the leaves under the root's first child, in order), bounded as the reader
// bounds them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/EPLJSONParser.h"
#include "player/VlcPlaylist.h"

namespace
{
// The leaves of a node of the whole document, in order; each read as a one-item playlist
// would read it, so that the reader's rules for each member are its own.
void leavesOf(const nlohmann::json& inNode, std::vector<nlohmann::json>& ioLeaves)
{
	if (!inNode.is_object())
		return;
	const auto children = inNode.find("children");
	if (children != inNode.end() && children->is_array())
		for (const nlohmann::json& child : *children)
			leavesOf(child, ioLeaves);
	const auto type = inNode.find("type");
	if (type != inNode.end() && *type == "leaf" && ioLeaves.size() < VlcPlaylist::kMaxItems)
		ioLeaves.push_back(inNode);
}

std::vector<nlohmann::json> itemsOf(const nlohmann::json& inDocument)
{
	std::vector<nlohmann::json> leaves;
	if (!inDocument.is_object())
		return leaves;
	const auto children = inDocument.find("children");
	if (children != inDocument.end() && children->is_array() && !children->empty())
		leavesOf(children->front(), leaves);
	return leaves;
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
	const std::string text(reinterpret_cast<const char*>(inData), inSize);
	nlohmann::json document;
	VlcPlaylist playlist;
	const bool parsed = EPLJSONParser::Parse(text, document);
	if (VlcPlaylist::read(text, playlist) != parsed)
		__builtin_trap();
	if (!parsed)
		return 0;
	const std::vector<nlohmann::json> leaves = itemsOf(document);
	if (leaves.size() != playlist.size())
		__builtin_trap();
	for (std::size_t index = 0; index < leaves.size(); ++index)
	{
		// The leaf alone, as the only item of a playlist: the reader reads it the same there.
		// A leaf's own children (a hostile document's) are items of their own, read above.
		VlcPlaylist alone;
		nlohmann::json leaf = leaves[index];
		leaf.erase("children");
		const nlohmann::json single = {{"children", {{{"children", {leaf}}}}}};
		if (!VlcPlaylist::read(single.dump(), alone) || alone.size() != 1 || alone.items()[0] != playlist.items()[index])
			__builtin_trap();
	}
	return 0;
}

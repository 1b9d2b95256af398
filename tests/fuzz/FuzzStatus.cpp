// VLC answer bodies: the strict parse, then the status record read from the document,
// twice over the same record as the plugin keeps its last status.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/EPLJSONParser.h"
#include "player/VlcStatus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
	nlohmann::json document;
	if (!EPLJSONParser::Parse(std::string(reinterpret_cast<const char*>(inData), inSize), document))
		return 0;
	VlcStatus status(document);
	status.readJsonPayload(document);
	// A character takes at most four bytes.
	if (status.songTitle().size() > 4 * VlcStatus::kMaxSongTitleCharacters ||
	    status.displayTitle().size() > 4 * VlcStatus::kMaxSongTitleCharacters)
		__builtin_trap();
	return 0;
}

// VLC answer bodies: the strict parse, then the status record read from the document,
// twice over the same record as the plugin keeps its last status; and the status fields read
// straight from the text, which must be taken and refused as the strict parse takes and
// refuses the text, and give the members of the whole document that the status reads, of
// the same types and values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "StatusFields.h"
#include "common/EPLJSONParser.h"
#include "player/VlcStatus.h"
#include "player/VlcStatusReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
	const std::string text(reinterpret_cast<const char*>(inData), inSize);
	nlohmann::json document;
	nlohmann::json fields;
	const bool parsed = EPLJSONParser::Parse(text, document);
	if (VlcStatusReader::Read(text, fields) != parsed)
		__builtin_trap();
	if (!parsed)
		return 0;
	if (!StatusFields::identical(fields, StatusFields::of(document)))
		__builtin_trap();
	VlcStatus status(document);
	if (VlcStatus(fields) != status)
		__builtin_trap();
	status.readJsonPayload(document);
	// A character takes at most four bytes.
	if (status.songTitle().size() > 4 * VlcStatus::kMaxSongTitleCharacters ||
	    status.displayTitle().size() > 4 * VlcStatus::kMaxSongTitleCharacters)
		__builtin_trap();
	return 0;
}

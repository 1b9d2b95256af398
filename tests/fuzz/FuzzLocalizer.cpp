// Strings files: the "Localization" table read from the file's text, and lookups in it of
// a fixed key and of every key the table has.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "common/EPLJSONUtils.h"
#include "host/ESDLocalizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
	std::istringstream file(std::string(reinterpret_cast<const char*>(inData), inSize));
	const nlohmann::json table = ESDLocalizer::ReadLocalization(file);
	if (!table.is_null() && !table.is_object())
		__builtin_trap();
	EPLJSONUtils::GetStringByName(table, "Play", "Play");
	if (table.is_object())
	{
		for (const auto& entry : table.items())
			EPLJSONUtils::GetStringByName(table, entry.key(), entry.key());
	}
	return 0;
}

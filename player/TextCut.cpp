#include "player/TextCut.h"

std::string TextCut::firstCharacters(const std::string& inText, std::size_t inMaxCharacters)
{
	// Cut before the lead byte of the first character beyond the limit.
	std::size_t characters = 0;
	for (std::size_t index = 0; index < inText.size(); ++index)
	{
		const bool continuation = (static_cast<unsigned char>(inText[index]) & 0xC0) == 0x80;
		if (!continuation && characters++ == inMaxCharacters)
			return inText.substr(0, index);
	}
	return inText;
}

/*
 * Turns a status into a place among chapters or a disc's titles, words that place for display, and
 * builds the command that plays another. Places count from 0, and label alone adds one for the
 * reader. Nothing is kept between calls.
 */
#include "plugin/controls/Chapters.h"

#include "host/ESDLocalizer.h"
#include "player/VlcConnectionManager.h"

namespace
{
std::string replaced(std::string ioText, const std::string& inMark, const std::string& inValue)
{
	const std::size_t at = ioText.find(inMark);
	if (at != std::string::npos)
		ioText.replace(at, inMark.size(), inValue);
	return ioText;
}
}

Chapters::Place Chapters::of(const VlcStatus& inStatus, bool inTitles)
{
	const int count = inTitles ? inStatus.titleCount() : inStatus.chapterCount();
	// A lone title leaves nothing to move through and counts as none, while a lone chapter still
	// gives {0, 1}.
	if (count == 0 || (inTitles && count < 2))
		return {};
	const int current = inTitles ? inStatus.title() : inStatus.chapter();
	// Held to the last place: a reported 12 of 12 gives 11, so the label reads 12 / 12 and not 13
	// / 12.
	return {current < count ? current : count - 1, count};
}

std::string Chapters::label(bool inTitles, int inCurrent, int inCount)
{
	// English where the language file lacks it.
	const std::string key = inTitles ? "chapter.titlePlace" : "chapter.place";
	std::string pattern = ESDLocalizer::GetLocalizedString(key);
	if (pattern == key)
		pattern = inTitles ? "Title {n} / {count}" : "Chapter {n} / {count}";
	return replaced(replaced(pattern, "{n}", std::to_string(inCurrent + 1)), "{count}", std::to_string(inCount));
}

std::string Chapters::kind(bool inTitles)
{
	return ESDLocalizer::GetLocalizedString(inTitles ? "chapterDial.titles" : "chapterDial.chapters");
}

Chapters::Request Chapters::request(bool inTitles, int inNumber)
{
	// The number is captured by value, so the request can run after this call has returned.
	if (inTitles)
		return [inNumber](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendTitle(inNumber, result); };
	return [inNumber](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendChapter(inNumber, result); };
}

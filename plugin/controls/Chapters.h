#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "player/VlcStatus.h"

class VlcConnectionManager;

// The chapters of the item that plays, or the titles of a disc, which the chapter keys and
// the chapter dial move through alike: where VLC stands among them, what names a place, and
// the request that plays one. A disc's titles count only where VLC reports more than one.
//
//     const Chapters::Place place = Chapters::of(status, false);  // {2, 12}: the third of twelve
//     title = Chapters::label(false, place.current, place.count);   // "Chapter 3 / 12"
//     request = Chapters::request(false, 3);                        // chapter&val=3
class Chapters
{
public:
	using Request = std::function<bool(const VlcConnectionManager&, nlohmann::json&)>;

	struct Place
	{
		int current = 0;  // from 0
		int count = 0;    // 0: none to move through
	};
	static Place of(const VlcStatus& inStatus, bool inTitles);
	// "Chapter 3 / 12" or "Title 2 / 4", in the application's language (inCurrent from 0).
	static std::string label(bool inTitles, int inCurrent, int inCount);
	// What the strip of the dial is titled: "Chapters" or "Titles".
	static std::string kind(bool inTitles);
	static Request request(bool inTitles, int inNumber);
};

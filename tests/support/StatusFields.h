#pragma once

#include <cstring>
#include <iterator>

#include <nlohmann/json.hpp>

#include "player/VlcStatusReader.h"

// What VlcStatusReader::Read must give for a text, worked out from the whole document that
// the strict parse gives (by the other walk of the same list, VlcStatusReader::Select); and an equality that also tells the number types apart (the
// library's == takes 1, 1u and 1.0 for one value, and 0.0 for -0.0). Header-only, for the
// fuzz targets as well.
//
//     nlohmann::json document, fields;
//     if (EPLJSONParser::Parse(text, document) && VlcStatusReader::Read(text, fields))
//         assert(StatusFields::identical(fields, StatusFields::of(document)));
namespace StatusFields
{
// The kept members of the document: null for a document that is no object. The list of members
// is the reader's own, kept once: VlcStatusReader::Select walks the whole document by it.
inline nlohmann::json of(const nlohmann::json& inDocument)
{
	return VlcStatusReader::Select(inDocument);
}

// The same values of the same types, doubles bit for bit.
inline bool identical(const nlohmann::json& inLeft, const nlohmann::json& inRight)
{
	if (inLeft.type() != inRight.type() || inLeft.size() != inRight.size())
		return false;
	if (inLeft.is_object())
	{
		for (auto member = inLeft.begin(); member != inLeft.end(); ++member)
		{
			const auto other = inRight.find(member.key());
			if (other == inRight.end() || !identical(*member, *other))
				return false;
		}
		return true;
	}
	if (inLeft.is_number_float())
	{
		const double left = inLeft.get<double>();
		const double right = inRight.get<double>();
		return std::memcmp(&left, &right, sizeof left) == 0;
	}
	return inLeft == inRight;
}
}

#pragma once

#include <cstring>
#include <iterator>

#include <nlohmann/json.hpp>

// What VlcStatusReader::Read must give for a text, worked out from the whole document that
// the strict parse gives; and an equality that also tells the number types apart (the
// library's == takes 1, 1u and 1.0 for one value, and 0.0 for -0.0). Header-only, for the
// fuzz targets as well.
//
//     nlohmann::json document, fields;
//     if (EPLJSONParser::Parse(text, document) && VlcStatusReader::Read(text, fields))
//         assert(StatusFields::identical(fields, StatusFields::of(document)));
namespace StatusFields
{
namespace detail
{
struct Kept
{
	const char* name;
	const Kept* below;  // the members kept of an object there; null for a leaf
	std::size_t belowCount;
	bool prefix = false;  // every member whose name begins with name ("Stream " for "Stream 2")
};

const Kept kMeta[] = {{"artist", nullptr, 0}, {"album", nullptr, 0},     {"artwork_url", nullptr, 0},
                      {"title", nullptr, 0},  {"now_playing", nullptr, 0}, {"filename", nullptr, 0}};
const Kept kStream[] = {{"Type", nullptr, 0}, {"Language", nullptr, 0}, {"Description", nullptr, 0},
                        {"Codec", nullptr, 0}};
const Kept kCategory[] = {{"meta", kMeta, std::size(kMeta)}, {"Stream ", kStream, std::size(kStream), true}};
const Kept kInformation[] = {{"category", kCategory, std::size(kCategory)}};
const Kept kBands[] = {{"band id=", nullptr, 0, true}};
const Kept kPresets[] = {{"preset id=", nullptr, 0, true}};
const Kept kEqualizer[] = {{"preamp", nullptr, 0},
                           {"bands", kBands, std::size(kBands)},
                           {"presets", kPresets, std::size(kPresets)}};
const Kept kTop[] = {{"state", nullptr, 0},      {"volume", nullptr, 0},
                     {"time", nullptr, 0},       {"length", nullptr, 0},
                     {"position", nullptr, 0},   {"rate", nullptr, 0},
                     {"random", nullptr, 0},     {"loop", nullptr, 0},
                     {"repeat", nullptr, 0},     {"fullscreen", nullptr, 0},
                     {"currentplid", nullptr, 0}, {"information", kInformation, std::size(kInformation)},
                     {"equalizer", kEqualizer, std::size(kEqualizer)}};

inline nlohmann::json keep(const nlohmann::json& inValue, const Kept* inBelow, std::size_t inCount)
{
	if (inValue.is_array())
		return nlohmann::json::array();
	if (!inValue.is_object())
		return inValue;
	nlohmann::json object = nlohmann::json::object();
	for (std::size_t index = 0; index < inCount; ++index)
	{
		const Kept& kept = inBelow[index];
		if (kept.prefix)
		{
			for (const auto& member : inValue.items())
				if (member.key().rfind(kept.name, 0) == 0)
					object[member.key()] = keep(member.value(), kept.below, kept.belowCount);
			continue;
		}
		const auto member = inValue.find(inBelow[index].name);
		if (member != inValue.end())
			object[inBelow[index].name] = keep(*member, inBelow[index].below, inBelow[index].belowCount);
	}
	return object;
}
}

// The kept members of the document: null for a document that is no object.
inline nlohmann::json of(const nlohmann::json& inDocument)
{
	if (!inDocument.is_object())
		return nullptr;
	return detail::keep(inDocument, detail::kTop, std::size(detail::kTop));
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

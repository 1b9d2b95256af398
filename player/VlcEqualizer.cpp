#include "player/VlcEqualizer.h"

#include <cmath>
#include <iterator>

#include "player/DecimalText.h"
#include "player/TextCut.h"

namespace
{
// VLC 3's presets, by id: the name VLC gives and the ten bands' gains in dB as VLC 3.0 reports
// them once the preset is set (it writes a negative gain's fraction oddly: "-7.18" for -7.2).
struct Preset
{
	const char* name;
	double bands[10];
};

const Preset kPresets[VlcEqualizer::kPresetCount] = {
	{"Flat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"Classical", {0, 0, 0, 0, 0, 0, -7.18, -7.18, -7.18, -9.18}},
	{"Club", {0, 0, 8, 5.6, 5.6, 5.6, 3.2, 0, 0, 0}},
	{"Dance", {9.6, 7.2, 2.4, 0, 0, -5.18, -7.18, -7.18, 0, 0}},
	{"Full bass", {-8, 9.6, 9.6, 5.6, 1.6, -4, -8, -10.18, -11.18, -11.18}},
	{"Full bass and treble", {7.2, 5.6, 0, -7.18, -4.18, 1.6, 8, 11.2, 12, 12}},
	{"Full treble", {-9.18, -9.18, -9.18, -4, 2.4, 11.2, 16, 16, 16, 16.8}},
	{"Headphones", {4.8, 11.2, 5.6, -3.18, -2.18, 1.6, 4.8, 9.6, 12.8, 14.4}},
	{"Large Hall", {10.4, 10.4, 5.6, 5.6, 0, -4.18, -4.18, -4.18, 0, 0}},
	{"Live", {-4.18, 0, 4, 5.6, 5.6, 5.6, 4, 2.4, 2.4, 2.4}},
	{"Party", {7.2, 7.2, 0, 0, 0, 0, 0, 0, 7.2, 7.2}},
	{"Pop", {-1.18, 4.8, 7.2, 8, 5.6, 0, -2.18, -2.18, -1.18, -1.18}},
	{"Reggae", {0, 0, 0, -5.18, 0, 6.4, 6.4, 0, 0, 0}},
	{"Rock", {8, 4.8, -5.18, -8, -3.18, 4, 8.8, 11.2, 11.2, 11.2}},
	{"Ska", {-2.18, -4.18, -4, 0, 4, 5.6, 8.8, 9.6, 11.2, 9.6}},
	{"Soft", {4.8, 1.6, 0, -2.18, 0, 4, 8, 9.6, 11.2, 12}},
	{"Soft rock", {4, 4, 2.4, 0, -4, -5.18, -3.18, 0, 2.4, 8.8}},
	{"Techno", {8, 5.6, 0, -5.18, -4.18, 0, 8, 9.6, 9.6, 8.8}},
};

// A band counts as a preset's within this many dB: another VLC's text may round otherwise,
// and no two presets are this close on every band.
const double kMatchTolerance = 0.5;

// The id in a member's name: the digits between `id="` and the closing quote ("band id=\"3\"").
int idOf(const std::string& inName)
{
	const std::size_t open = inName.find("id=\"");
	if (open == std::string::npos)
		return -1;
	const std::size_t from = open + 4;
	const std::size_t close = inName.find('"', from);
	if (close == std::string::npos || close == from || close + 1 != inName.size())
		return -1;
	const int id = DecimalText::wholeNumber(inName.substr(from, close - from));
	return id < VlcEqualizer::kMaxIds ? id : -1;
}

template <typename Value, typename Read>
std::vector<Value> byId(const nlohmann::json& inMembers, Read inRead)
{
	std::vector<Value> values;
	if (!inMembers.is_object())
		return values;
	for (const auto& [name, member] : inMembers.items())
	{
		const int id = idOf(name);
		if (id < 0)
			continue;
		if (values.size() <= static_cast<std::size_t>(id))
			values.resize(static_cast<std::size_t>(id) + 1);
		values[static_cast<std::size_t>(id)] = inRead(member);
	}
	return values;
}

double gainOf(const nlohmann::json& inValue)
{
	const double gain = inValue.is_number() ? inValue.get<double>() : 0;
	return std::isfinite(gain) ? gain : 0;
}
}

VlcEqualizer VlcEqualizer::fromStatus(const nlohmann::json& inEqualizer)
{
	VlcEqualizer equalizer;
	if (!inEqualizer.is_object())
		return equalizer;
	equalizer.mOn = true;
	const auto preamp = inEqualizer.find("preamp");
	if (preamp != inEqualizer.end())
		equalizer.mPreamp = gainOf(*preamp);
	const auto bands = inEqualizer.find("bands");
	if (bands != inEqualizer.end())
		equalizer.mBands = byId<double>(*bands, &gainOf);
	const auto presets = inEqualizer.find("presets");
	if (presets != inEqualizer.end())
		equalizer.mPresets = byId<std::string>(*presets, [](const nlohmann::json& inName) {
			return inName.is_string() ? TextCut::firstCharacters(inName.get<std::string>(), 64) : std::string();
		});
	return equalizer;
}

int VlcEqualizer::presetSet() const
{
	if (!mOn || mBands.size() != std::size(kPresets[0].bands))
		return -1;
	for (int id = 0; id < kPresetCount; ++id)
	{
		bool same = true;
		for (std::size_t band = 0; band < mBands.size() && same; ++band)
			same = std::fabs(mBands[band] - kPresets[id].bands[band]) < kMatchTolerance;
		if (same)
			return id;
	}
	return -1;
}

std::string VlcEqualizer::presetName(int inId)
{
	return isPreset(inId) ? kPresets[inId].name : std::string();
}

bool VlcEqualizer::operator==(const VlcEqualizer& inOther) const
{
	return mOn == inOther.mOn && mPreamp == inOther.mPreamp && mBands == inOther.mBands &&
	       mPresets == inOther.mPresets;
}

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// VLC's audio equalizer as a VLC 3 status reports it, and VLC 3's own presets. The status's
// "equalizer" is an empty array while the equalizer is off; on, it holds the preamp in dB, the
// ten bands' gains and the presets' names, each under a name that carries its id:
//
//     "equalizer": {"preamp": 12, "bands": {"band id=\"0\"": 0, ...},
//                   "presets": {"preset id=\"13\"": "Rock", ...}}
//
// VLC does not say which preset is set: presetSet() finds the preset whose bands VLC reports.
//
//     const VlcEqualizer& eq = status.equalizer();
//     if (eq.on() && eq.presetSet() == 13) ...             // Rock
//     VlcEqualizer::presetName(13);                          // "Rock", as VLC names it
class VlcEqualizer
{
public:
	// VLC 3 has 18 presets (ids 0 to 17) and 10 bands; ids beyond these bounds are not kept.
	static constexpr int kPresetCount = 18;
	static constexpr int kMaxIds = 64;
	// The preamp's range, in dB, as VLC's "preamp" command takes it.
	static constexpr double kMinPreamp = -20;
	static constexpr double kMaxPreamp = 20;

	VlcEqualizer() = default;
	// From the status's "equalizer" member; anything but an object is an equalizer that is off.
	static VlcEqualizer fromStatus(const nlohmann::json& inEqualizer);

	bool on() const { return mOn; }
	double preamp() const { return mPreamp; }
	// By id; an id that the status leaves out counts as 0 dB (bands) or empty text (names).
	const std::vector<double>& bands() const { return mBands; }
	const std::vector<std::string>& presets() const { return mPresets; }

	// The id of VLC's preset whose gains the bands are (within a rounding of VLC's text), or -1:
	// off, or bands that no preset has (set by hand).
	int presetSet() const;

	// VLC 3's name of a preset ("Flat", "Rock"); empty text for an id it does not have.
	static std::string presetName(int inId);
	// Whether VLC 3 has a preset of this id.
	static bool isPreset(int inId) { return inId >= 0 && inId < kPresetCount; }

	bool operator==(const VlcEqualizer& inOther) const;
	bool operator!=(const VlcEqualizer& inOther) const { return !(*this == inOther); }

private:
	bool mOn = false;
	double mPreamp = 0;
	std::vector<double> mBands;
	std::vector<std::string> mPresets;
};

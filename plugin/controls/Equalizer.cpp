/*
 * Builds the equalizer's requests as closures that hold their values, so they can run later and
 * leave VLC's last answer in the caller's JSON, and makes the texts the controls show. Setting a
 * preset is a sequence that checks each answer before going on; the other requests are a single
 * command. Texts come from the localizer, with a fallback when it hands the key back.
 */
#include "plugin/controls/Equalizer.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "host/ESDLocalizer.h"
#include "player/DecimalText.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcStatus.h"

Equalizer::Request Equalizer::turn(bool inOn)
{
	return [inOn](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendEqualizer(inOn, result); };
}

Equalizer::Request Equalizer::setPreset(int inPresetId, bool inWasOn)
{
	return [inPresetId, inWasOn](const VlcConnectionManager& vlc, nlohmann::json& result) {
		if (!inWasOn && !vlc.sendEqualizer(true, result))
			return false;
		if (!vlc.sendPreset(inPresetId, result))
			return false;
		// Reads result by reference, so each call judges the newest answer.
		const auto shown = [&result, inPresetId]() { return VlcStatus(result).equalizer().presetSet() == inPresetId; };
		if (shown())
			return true;
		if (!vlc.sendEqualizer(false, result) || !vlc.sendEqualizer(true, result) || !vlc.sendPreset(inPresetId, result))
			return false;
		// The equalizer is made anew once VLC's audio passes through it, which may come after the
		// preset: until the status shows it, the preset is set again now and then.
		for (int look = 0; look < kPresetLooks && !shown(); ++look)
		{
			// This blocks the thread that runs the request, for up to 10 pauses of 100 ms, about a
			// second besides the requests.
			std::this_thread::sleep_for(kPresetLookPause);
			if (!vlc.getStatus(result) || (!shown() && !vlc.sendPreset(inPresetId, result)))
				return false;
		}
		// Also reached when the looks run out, since every command sent was accepted.
		return true;
	};
}

Equalizer::Request Equalizer::preamp(double inDecibels)
{
	return [inDecibels](const VlcConnectionManager& vlc, nlohmann::json& result) {
		return vlc.sendPreamp(inDecibels, result);
	};
}

double Equalizer::preampAfter(double inFrom, int inTicks)
{
	// A NaN would pass through the clamp unchanged, so anything not finite counts as 0 dB.
	const double from = std::isfinite(inFrom) ? inFrom : 0.0;
	// Rounding comes first, so turns land on whole dB: from 3.5, one tick gives 4 + 1 = 5.
	return std::clamp(std::round(from) + inTicks, VlcEqualizer::kMinPreamp, VlcEqualizer::kMaxPreamp);
}

std::string Equalizer::presetLabel(int inPresetId)
{
	const std::string key = "equalizer.preset." + std::to_string(inPresetId);
	const std::string text = ESDLocalizer::GetLocalizedString(key);
	return text != key ? text : VlcEqualizer::presetName(inPresetId);
}

std::string Equalizer::decibels(double inValue)
{
	const std::string number = DecimalText::format(inValue, 1);
	// The test of the text keeps a small positive value that is written as "0" from showing as "+0
	// dB".
	return (inValue > 0 && number != "0" ? "+" : "") + number + " dB";
}

namespace
{
std::string localized(const std::string& inKey, const char* inEnglish)
{
	const std::string text = ESDLocalizer::GetLocalizedString(inKey);
	return text != inKey ? text : inEnglish;
}
}

std::string Equalizer::name()
{
	return localized("Equalizer", "Equalizer");
}

std::string Equalizer::preampText()
{
	return localized("equalizer.preamp", "Preamp");
}

std::string Equalizer::offText()
{
	return localized("equalizer.off", "Off");
}

std::string Equalizer::customText()
{
	return localized("equalizer.custom", "Custom");
}

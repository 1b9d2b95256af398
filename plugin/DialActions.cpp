#include "plugin/DialActions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/ESDLocalizer.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcStatus.h"
#include "plugin/ControlSettings.h"
#include "plugin/Controls.h"
#include "plugin/MuteState.h"
#include "plugin/TimeText.h"

using nlohmann::json;

namespace
{
// The seek strip's text sizes, in pixels: the value's place is 108 pixels wide, room for
// "9:59 / 9:59" at the larger size but not for "59:59 / 59:59".
const std::size_t kShortTimeText = 11;
const int kTimeFontSize = 16;
const int kLongTimeFontSize = 11;
}

DialActions::Request DialActions::volumeTurn(int inAmount, const PlayerView& inView)
{
	const int volume = inView.read([](const PlayerView::State& inState) { return inState.status.volume(); });
	const DialActions::VolumeChange change = DialActions::volumeChange(inAmount, volume);
	return [change](const VlcConnectionManager& vlc, json& response) {
		if (change.absolute)
			return vlc.sendVolume(change.value, response);
		// The step counts from the volume VLC last reported; one that changed elsewhere since
		// may carry VLC past its top, and is brought back to it.
		return vlc.sendVolumeStep(change.value, response) &&
		       (VlcStatus(response).volume() <= DialActions::kMaxVolume ||
		        vlc.sendVolume(DialActions::kMaxVolume, response));
	};
}

DialActions::Request DialActions::seekTurn(int inAmount, const PlayerView& inView)
{
	const PlayerView::TimePoint now = inView.now();
	const double time = inView.read([now](const PlayerView::State& inState) { return inState.clock.timeAt(now); });
	const DialActions::Change change = DialActions::seekChange(inAmount, time);
	return [change](const VlcConnectionManager& vlc, json& response) {
		return change.absolute ? vlc.sendSeekTo(change.value, response) : vlc.sendSeek(change.value, response);
	};
}

// Through the view's mute memory, which the mute keys share.
DialActions::Ask DialActions::mute(PlayerView& ioView)
{
	const std::optional<int> volume = ioView.toggleMute();
	// Without a volume to remember, an unmute would go to full volume: it asks first.
	if (!volume)
		return {"mute", &VlcConnectionManager::getStatus};
	return {"mute", [volume = *volume](const VlcConnectionManager& vlc, json& response) {
		        return vlc.sendVolume(volume, response);
	        }};
}

// VLC's pause command toggles: it pauses a playing VLC and resumes a paused one.
DialActions::Ask DialActions::playPause(PlayerView&)
{
	return {"play/pause", &VlcConnectionManager::sendPause};
}

json DialActions::volumeStripOf(const PlayerView::State& inState, PlayerView::TimePoint)
{
	return DialActions::volumeStrip(inState.status.volume());
}

json DialActions::seekStripOf(const PlayerView::State& inState, PlayerView::TimePoint inNow)
{
	return DialActions::seekStrip(inState.clock.timeAt(inNow), inState.clock.length());
}

const DialActions::Row* DialActions::row(const std::string& inAction)
{
	const Control* control = Controls::find(inAction);
	return control != nullptr && control->dial ? &control->turns : nullptr;
}

int DialActions::stepSetting(const json& inSettings, const char* inName, int inDefault, int inMax)
{
	return ControlSettings::wholeNumber(inSettings, inName, inDefault, inMax);
}

DialActions::VolumeChange DialActions::volumeChange(int inPercent, int inLastVolume)
{
	const long long step = std::llround(static_cast<double>(inPercent) * MuteState::kFullVolume / 100);
	const long long target = static_cast<long long>(inLastVolume) + step;
	if (target > kMaxVolume)
		return {true, kMaxVolume};
	if (target < 0)
		return {true, 0};
	return {false, static_cast<int>(step)};
}

DialActions::Change DialActions::seekChange(int inSeconds, double inTime)
{
	if (std::isfinite(inTime) && inTime + inSeconds < 0)
		return {true, 0};
	return {false, inSeconds};
}

json DialActions::volumeStrip(int inVlcVolume)
{
	const int volume = inVlcVolume < 0 ? 0 : inVlcVolume;
	const int filled = static_cast<int>(std::lround(100.0 * std::min(volume, kMaxVolume) / kMaxVolume));
	return {{"title", ESDLocalizer::GetLocalizedString("Volume")},
	        {"value", std::to_string(MuteState::percent(volume)) + " %"},
	        {"indicator", {{"value", filled}}}};
}

json DialActions::seekStrip(double inTime, double inLength)
{
	// The bar follows the whole seconds the text shows, so that both move together.
	int filled = 0;
	if (inLength > 0 && std::isfinite(inTime) && inTime > 0)
		filled = static_cast<int>(std::floor(100.0 * std::min(std::floor(inTime), inLength) / inLength));
	// "m:ss / m:ss" fits the value's place at a smaller size than the layout's own; times
	// of an hour or more need smaller digits still.
	const std::string text = TimeText::format(inTime) + " / " + TimeText::forMode(TimeMode::Total, inTime, inLength);
	const int fontSize = text.size() <= kShortTimeText ? kTimeFontSize : kLongTimeFontSize;
	return {{"title", ESDLocalizer::GetLocalizedString("Position")},
	        {"value", {{"value", text}, {"font", {{"size", fontSize}}}}},
	        {"indicator", {{"value", filled}}}};
}

json DialActions::offlineVolumeStrip()
{
	return {{"title", ESDLocalizer::GetLocalizedString("Volume")}, {"value", ""}, {"indicator", {{"value", 0}}}};
}

json DialActions::offlineSeekStrip()
{
	return {{"title", ESDLocalizer::GetLocalizedString("Position")},
	        {"value", {{"value", ""}, {"font", {{"size", kTimeFontSize}}}}},
	        {"indicator", {{"value", 0}}}};
}

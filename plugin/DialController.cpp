#include "plugin/DialController.h"

#include <algorithm>
#include <utility>

#include "host/EPLJSONUtils.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcStatus.h"
#include "plugin/DialActions.h"
#include "plugin/DialTicks.h"

using nlohmann::json;

namespace
{
// The label of a dial's turn request, followed by the dial's context.
const std::string kDialTurnLabel = "dial turn on ";

// A turn's worth beyond which nothing changes any more: far past both ends of VLC's
// volume scale and of any item's length.
const long long kLargestDialTurn = 1 << 24;
}

DialController::DialController(Hooks inHooks, std::shared_ptr<PlayerView> inView,
                               std::shared_ptr<DeckOutput> inDeck)
    : mHooks(std::move(inHooks)), mView(std::move(inView)), mDeck(std::move(inDeck))
{
}

bool DialController::isDial(const std::string& inAction)
{
	return inAction == kVolumeDial || inAction == kSeekDial;
}

// ---------------------------------------------------------------------------------------
// Events, on the event loop.

bool DialController::appear(const std::string& inAction, const std::string& inContext)
{
	if (!isDial(inAction))
		return false;
	std::lock_guard<std::mutex> lock(mMutex);
	Dial& dial = mDials[inContext];
	dial.seek = inAction == kSeekDial;
	// The host shows the manifest's layout and items anew: the strip is to be sent again.
	mDeck->forget(inContext);
	mDeck->show(KeyCommand{KeyCommand::Kind::FeedbackLayout, inContext, DialActions::kStripLayout, 0, nullptr, nullptr});
	if (mOffline || mView->read([](const PlayerView::State& inState) { return inState.known; }))
		showStrip(inContext, dial, mView->now());
	return true;
}

bool DialController::disappear(const std::string& inContext)
{
	{
		std::lock_guard<std::mutex> lock(mTicksMutex);
		mTicks.erase(inContext);
	}
	std::lock_guard<std::mutex> lock(mMutex);
	return mDials.erase(inContext) != 0;
}

void DialController::rotate(const std::string& inAction, const std::string& inContext, const json& inPayload)
{
	if (!isDial(inAction))
		return;
	const bool seek = inAction == kSeekDial;
	// What one tick is worth: the one setting that the dial's row reads.
	const ControlSetting& step = Controls::find(inAction)->settings.front();
	json settings;
	EPLJSONUtils::GetObjectByName(inPayload, "settings", settings);
	// Each turn counts with the step its own event carries, summed in the dial's units.
	const long long amount = static_cast<long long>(EPLJSONUtils::GetIntByName(inPayload, "ticks", 0)) *
	                         DialActions::stepSetting(settings, step.name, step.fallback, step.maximum);
	if (amount == 0)
		return;
	{
		// The turns of a dial that is not followed are not summed: nothing would forget them.
		std::lock_guard<std::mutex> lock(mMutex);
		if (mDials.count(inContext) == 0)
			return;
	}

	std::shared_ptr<DialTicks> ticks;
	{
		std::lock_guard<std::mutex> lock(mTicksMutex);
		std::shared_ptr<DialTicks>& entry = mTicks[inContext];
		if (!entry)
			entry = std::make_shared<DialTicks>();
		ticks = entry;
	}
	if (ticks->add(static_cast<int>(std::clamp(amount, -kLargestDialTurn, kLargestDialTurn))))
		postTurn(seek, inContext, ticks);
}

void DialController::press(const std::string& inAction, const std::string& inContext)
{
	if (inAction == kVolumeDial)
		mHooks.post("dial press " + inAction + " on " + inContext, [this]() { toggleMute(); });
	else if (inAction == kSeekDial)
		mHooks.post("dial press " + inAction + " on " + inContext, [this]() {
			// VLC's pause command toggles: it pauses a playing VLC and resumes a paused one.
			mHooks.request("play/pause", &VlcConnectionManager::sendPause);
		});
}

void DialController::tap(const std::string& inAction, const std::string& inContext)
{
	if (inAction == kVolumeDial)
		mHooks.post("strip tap " + inAction + " on " + inContext, [this]() { toggleMute(); });
}

bool DialController::forgetDropped(const std::string& inLabel)
{
	if (inLabel.compare(0, kDialTurnLabel.size(), kDialTurnLabel) != 0)
		return false;
	std::lock_guard<std::mutex> lock(mTicksMutex);
	const auto found = mTicks.find(inLabel.substr(kDialTurnLabel.size()));
	if (found != mTicks.end())
		found->second->reset();
	return true;
}

// ---------------------------------------------------------------------------------------
// Requests, on the request worker.

void DialController::postTurn(bool inSeek, const std::string& inContext, const std::shared_ptr<DialTicks>& inTicks)
{
	const bool posted = mHooks.post(kDialTurnLabel + inContext, [this, inSeek, inContext, inTicks]() {
		sendTurn(inSeek, inTicks->take());
		if (inTicks->finish())
			postTurn(inSeek, inContext, inTicks);
	});
	// Refused: the drop report has named it already, or the worker has stopped. Either
	// way the turns are gone and the next turn starts a request of its own.
	if (!posted)
		inTicks->reset();
}

void DialController::sendTurn(bool inSeek, int inAmount)
{
	if (inAmount == 0)
		return;
	if (inSeek)
	{
		const Clock::time_point now = mView->now();
		const double time = mView->read([now](const PlayerView::State& inState) { return inState.clock.timeAt(now); });
		const DialActions::Change change = DialActions::seekChange(inAmount, time);
		mHooks.request("seek dial", [change](const VlcConnectionManager& vlc, json& response) {
			return change.absolute ? vlc.sendSeekTo(change.value, response) : vlc.sendSeek(change.value, response);
		});
		return;
	}
	const int volume = mView->read([](const PlayerView::State& inState) { return inState.status.volume(); });
	const DialActions::VolumeChange change = DialActions::volumeChange(inAmount, volume);
	mHooks.request("volume dial", [change](const VlcConnectionManager& vlc, json& response) {
		if (change.absolute)
			return vlc.sendVolume(change.value, response);
		// The step counts from the volume VLC last reported; one that changed elsewhere since
		// may carry VLC past its top, and is brought back to it.
		return vlc.sendVolumeStep(change.value, response) &&
		       (VlcStatus(response).volume() <= DialActions::kMaxVolume ||
		        vlc.sendVolume(DialActions::kMaxVolume, response));
	});
}

void DialController::toggleMute()
{
	const std::optional<int> volume = mView->toggleMute();
	// Without a volume to remember, an unmute would go to full volume: it asks first.
	if (!volume)
	{
		mHooks.request("mute", &VlcConnectionManager::getStatus);
		return;
	}
	mHooks.request("mute", [volume = *volume](const VlcConnectionManager& vlc, json& response) {
		return vlc.sendVolume(volume, response);
	});
}

// ---------------------------------------------------------------------------------------
// The strips.

void DialController::showStatus(Clock::time_point inNow)
{
	showTime(inNow);
}

void DialController::showTime(Clock::time_point inNow)
{
	std::lock_guard<std::mutex> lock(mMutex);
	showStrips(inNow);
}

bool DialController::hasDials() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return !mDials.empty();
}

void DialController::showOffline(bool inOffline)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mOffline = inOffline;
	showStrips(mView->now());
}

void DialController::showStrips(Clock::time_point inNow)
{
	if (!mOffline && !mView->read([](const PlayerView::State& inState) { return inState.known; }))
		return;
	for (const auto& [context, dial] : mDials)
		showStrip(context, dial, inNow);
}

void DialController::showStrip(const std::string& inContext, const Dial& inDial, Clock::time_point inNow)
{
	json strip;
	if (mOffline)
		strip = inDial.seek ? DialActions::offlineSeekStrip() : DialActions::offlineVolumeStrip();
	else
		strip = mView->read([&](const PlayerView::State& inState) {
			return inDial.seek ? DialActions::seekStrip(inState.clock.timeAt(inNow), inState.clock.length())
			                   : DialActions::volumeStrip(inState.status.volume());
		});
	// The whole strip: a newer feedback may take the place of this one before it is sent.
	mDeck->show(KeyCommand{KeyCommand::Kind::Feedback, inContext, "", 0, std::move(strip), nullptr});
}

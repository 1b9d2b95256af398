#include "plugin/deck/DialController.h"

#include <algorithm>
#include <utility>

#include "common/EPLJSONUtils.h"
#include "plugin/controls/ControlSettings.h"
#include "plugin/controls/DialTicks.h"

using nlohmann::json;

namespace
{
// The label of a dial's turn request, followed by the dial's context.
const std::string kDialTurnLabel = "dial turn on ";

// A turn's worth beyond which nothing changes any more: far past both ends of VLC's
// volume scale and of any item's length.
const long long kLargestDialTurn = 1 << 24;

// The turns of a dial while it is pressed add up under its context with this after it.
const std::string kPressedTicks = " while pressed";

std::string ticksOf(const std::string& inContext, bool inPressed)
{
	return inPressed ? inContext + kPressedTicks : inContext;
}
}

DialController::DialController(Hooks inHooks, std::shared_ptr<PlayerView> inView,
                               std::shared_ptr<DeckOutput> inDeck)
    : mHooks(std::move(inHooks)), mView(std::move(inView)), mDeck(std::move(inDeck))
{
}

bool DialController::isDial(const std::string& inAction)
{
	return dialOf(inAction) != nullptr;
}

const Control* DialController::dialOf(const std::string& inAction)
{
	const Control* control = Controls::find(inAction);
	return control != nullptr && control->dial ? control : nullptr;
}

// ---------------------------------------------------------------------------------------
// Events, on the event loop.

bool DialController::appear(const std::string& inAction, const std::string& inContext, const json& inSettings)
{
	const Control* dial = dialOf(inAction);
	if (dial == nullptr)
		return false;
	std::lock_guard<std::mutex> lock(mMutex);
	const Shown& shown = mDials[inContext] = Shown{dial, DialSettings::read(inSettings)};
	// The host shows the manifest's layout and items anew: the strip is to be sent again.
	mDeck->forget(inContext);
	mDeck->show(KeyCommand{KeyCommand::Kind::FeedbackLayout, inContext, DialActions::kStripLayout, 0, nullptr, nullptr});
	if (mOffline || mView->read([](const PlayerView::State& inState) { return inState.known; }))
		showStrip(inContext, shown, mView->now());
	return true;
}

void DialController::changeSettings(const std::string& inContext, const json& inSettings)
{
	std::lock_guard<std::mutex> lock(mMutex);
	const auto found = mDials.find(inContext);
	if (found == mDials.end())
		return;
	found->second.settings = DialSettings::read(inSettings);
	if (mOffline || mView->read([](const PlayerView::State& inState) { return inState.known; }))
		showStrip(inContext, found->second, mView->now());
}

DialSettings DialController::settingsOf(const std::string& inContext) const
{
	std::lock_guard<std::mutex> lock(mMutex);
	const auto found = mDials.find(inContext);
	return found != mDials.end() ? found->second.settings : DialSettings();
}

bool DialController::disappear(const std::string& inContext)
{
	{
		std::lock_guard<std::mutex> lock(mTicksMutex);
		mTicks.erase(inContext);
		mTicks.erase(ticksOf(inContext, true));
	}
	std::lock_guard<std::mutex> lock(mMutex);
	return mDials.erase(inContext) != 0;
}

void DialController::rotate(const std::string& inAction, const std::string& inContext, const json& inPayload)
{
	const Control* dial = dialOf(inAction);
	if (dial == nullptr)
		return;
	// What one tick is worth: the whole-number setting that the dial's row reads, else one.
	const auto step = std::find_if(dial->settings.begin(), dial->settings.end(), [](const ControlSetting& inSetting) {
		return inSetting.kind == SettingKind::WholeNumber;
	});
	json settings;
	EPLJSONUtils::GetObjectByName(inPayload, "settings", settings);
	// Each turn counts with the step its own event carries, summed in the dial's units.
	const long long amount = static_cast<long long>(EPLJSONUtils::GetIntByName(inPayload, "ticks", 0)) *
	                         (step != dial->settings.end() ? ControlSettings::wholeNumber(settings, *step) : 1);
	if (amount == 0)
		return;
	{
		// The turns of a dial that is not followed are not summed: nothing would forget them.
		std::lock_guard<std::mutex> lock(mMutex);
		if (mDials.count(inContext) == 0)
			return;
	}

	const nlohmann::json& pressedMember = EPLJSONUtils::GetMemberByName(inPayload, "pressed");
	const bool pressed = dial->turns.pressedTurn != nullptr && pressedMember.is_boolean() && pressedMember.get<bool>();
	std::shared_ptr<DialTicks> ticks;
	{
		std::lock_guard<std::mutex> lock(mTicksMutex);
		std::shared_ptr<DialTicks>& entry = mTicks[ticksOf(inContext, pressed)];
		if (!entry)
			entry = std::make_shared<DialTicks>();
		ticks = entry;
	}
	if (ticks->add(static_cast<int>(std::clamp(amount, -kLargestDialTurn, kLargestDialTurn))))
		postTurn(*dial, inContext, pressed, ticks);
}

void DialController::press(const std::string& inAction, const std::string& inContext)
{
	const Control* dial = dialOf(inAction);
	if (dial != nullptr)
		postAsk("dial press ", dial->turns.press, inAction, inContext);
}

void DialController::tap(const std::string& inAction, const std::string& inContext)
{
	const Control* dial = dialOf(inAction);
	if (dial != nullptr)
		postAsk("strip tap ", dial->turns.touch, inAction, inContext);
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
// Requests, on the player's queue.

void DialController::postAsk(const char* inWhat, Ask inAsk, const std::string& inAction, const std::string& inContext)
{
	if (inAsk == nullptr)
		return;  // the row's press or touch sends nothing
	mHooks.post(inWhat + inAction + " on " + inContext, [this, inAsk, settings = settingsOf(inContext)]() {
		const DialActions::Ask ask = inAsk(*mView, settings);
		mHooks.request(ask.label, ask.request);
	});
}

void DialController::postRequest(const std::string& inWhat, const char* inLabel, VlcRequest inRequest)
{
	mHooks.post(inWhat, [this, inLabel, request = std::move(inRequest)]() { mHooks.request(inLabel, request); });
}

void DialController::postTurn(const Control& inDial, const std::string& inContext, bool inPressed,
                              const std::shared_ptr<DialTicks>& inTicks)
{
	const bool posted =
	    mHooks.post(kDialTurnLabel + ticksOf(inContext, inPressed), [this, dial = &inDial, inContext, inPressed, inTicks]() {
		    sendTurn(*dial, inContext, inPressed, inTicks->take());
		    if (inTicks->finish())
			    postTurn(*dial, inContext, inPressed, inTicks);
	    });
	// Refused: the drop report has named it already, or the worker has stopped. Either
	// way the turns are gone and the next turn starts a request of its own.
	if (!posted)
		inTicks->reset();
}

void DialController::sendTurn(const Control& inDial, const std::string& inContext, bool inPressed, int inAmount)
{
	if (inAmount == 0)
		return;
	const auto turn = inPressed ? inDial.turns.pressedTurn : inDial.turns.turn;
	const VlcRequest request = turn(inAmount, *mView, settingsOf(inContext));
	// A turn that asks nothing of VLC has moved what the strip shows.
	if (!request)
		return showTime(mView->now());
	mHooks.request(inDial.label, request);
}

// ---------------------------------------------------------------------------------------
// The strips.

void DialController::showStatus(Clock::time_point inNow)
{
	showTime(inNow);
}

void DialController::showTime(Clock::time_point inNow)
{
	// What the resting dials send, posted once the dials' lock is left.
	std::vector<std::pair<std::string, const Control*>> due;
	std::vector<VlcRequest> requests;
	{
		std::lock_guard<std::mutex> lock(mMutex);
		for (const auto& [context, dial] : mDials)
		{
			if (dial.control->turns.rest == nullptr)
				continue;
			VlcRequest request = dial.control->turns.rest(*mView, dial.settings, inNow);
			if (!request)
				continue;
			due.emplace_back(context, dial.control);
			requests.push_back(std::move(request));
		}
		showStrips(inNow);
	}
	for (std::size_t i = 0; i < due.size(); ++i)
		postRequest("dial rest " + std::string(due[i].second->action) + " on " + due[i].first, due[i].second->label,
		            std::move(requests[i]));
}

bool DialController::showsPlaylist() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return std::any_of(mDials.begin(), mDials.end(),
	                   [](const auto& inEntry) { return inEntry.second.control->turns.playlist; });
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

void DialController::showStrip(const std::string& inContext, const Shown& inDial, Clock::time_point inNow)
{
	const Row& row = inDial.control->turns;
	json strip = mOffline ? row.offlineStrip(inDial.settings) : mView->read([&](const PlayerView::State& inState) {
		return row.strip(inState, inDial.settings, inNow);
	});
	// The whole strip: a newer feedback may take the place of this one before it is sent.
	mDeck->show(KeyCommand{KeyCommand::Kind::Feedback, inContext, "", 0, std::move(strip), nullptr});
}

#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin/controls/Controls.h"
#include "plugin/deck/DeckOutput.h"
#include "plugin/controls/DialActions.h"
#include "plugin/controls/DialSettings.h"
#include "plugin/controls/PlayerView.h"

class DialTicks;
class VlcConnectionManager;

// The dials of a Stream Deck + (and of the hosts that carry dials), each one of DialActions'
// rows: the volume, seek, playlist and track dials. It keeps what each visible dial reads of its
// settings (DialSettings), sums their turns, hands what their rows send to VLC to the request
// worker, asks their rows every second what a pause of turning sends, and keeps their touch
// strips up to date with what the rows show; the plugin object hands it the events and every
// status, and lends it its player's queue and its way of answering a request.
//
//     DialController dials({
//         [&](const std::string& label, std::function<void()> job) { return worker.post(label, job); },
//         [&](const std::string& label, const DialController::VlcRequest& r) { sendKeyRequest(label, r); },
//         }, view, deck);
//     dials.appear(action, context, settings);  // willAppear: true for a dial
//     dials.changeSettings(context, settings);  // didReceiveSettings
//     dials.rotate(action, context, payload);   // dialRotate
//     dials.showStatus(now);                    // after the view was fed a status
//     dials.showTime(now);                      // every second: the seek strips count on, a
//                                               // track dial that rests chooses its track
//
// Turns are summed while a request for the same dial waits or runs, and go to VLC as one
// request after it. Nothing depends on a dial being held while it turns: OpenDeck always
// reports such turns as not pressed.
class DialController
{
public:
	using VlcRequest = DialActions::Request;
	using Clock = std::chrono::steady_clock;

	struct Hooks
	{
		// Hands a job to the player's queue; false when it was not queued.
		std::function<bool(const std::string& inLabel, std::function<void()> inJob)> post;
		// On the player's queue: asks VLC and answers as a key press does (the status it
		// brings comes back through showStatus).
		std::function<void(const std::string& inLabel, const VlcRequest& inRequest)> request;
	};

	static constexpr const char* kVolumeDial = ControlIds::kVolumeDial;
	static constexpr const char* kSeekDial = ControlIds::kSeekDial;
	// The strips show inView, which the plugin feeds, through inDeck; a mute goes through the
	// view's mute memory, which the mute keys share.
	DialController(Hooks inHooks, std::shared_ptr<PlayerView> inView, std::shared_ptr<DeckOutput> inDeck);

	DialController(const DialController&) = delete;
	DialController& operator=(const DialController&) = delete;

	static bool isDial(const std::string& inAction);

	// The events of the dials, on the event loop. appear and disappear return false and do
	// nothing for an action that is no dial; the others ignore such actions.
	bool appear(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings);
	bool disappear(const std::string& inContext);
	// A visible dial's new settings: its strip shows what they choose. Nothing for another context.
	void changeSettings(const std::string& inContext, const nlohmann::json& inSettings);
	void rotate(const std::string& inAction, const std::string& inContext, const nlohmann::json& inPayload);
	void press(const std::string& inAction, const std::string& inContext);
	void tap(const std::string& inAction, const std::string& inContext);

	// The view has a new status, on any thread: the strips show it, those that changed at once.
	void showStatus(Clock::time_point inNow);
	// The seek strips at inNow, the time counted on since the last status, and what the dials
	// that rest send then (DialActions::Row::rest); called every second while a dial is visible.
	void showTime(Clock::time_point inNow);
	// Whether a dial is visible, so that showTime has strips to move.
	bool hasDials() const;
	// Whether a visible dial shows VLC's playlist (DialActions::Row::playlist).
	bool showsPlaylist() const;
	// Whether VLC cannot be reached: offline the strips show their titles alone; back online
	// they show the last status again (and the next one).
	void showOffline(bool inOffline);

	// The worker's drop report: a dropped turn frees its dial for the next turn. True when
	// the label was a dial's turn.
	bool forgetDropped(const std::string& inLabel);

private:
	using Row = DialActions::Row;
	using Ask = DialActions::Ask (*)(PlayerView&, const DialSettings&);

	// A visible dial: its row, and what it reads of its settings.
	struct Shown
	{
		const Control* control;
		DialSettings settings;
	};

	// The row of a dial's action identifier; nullptr for any other action.
	static const Control* dialOf(const std::string& inAction);
	// The settings of a visible dial; the defaults for a dial that is gone.
	DialSettings settingsOf(const std::string& inContext) const;
	// Turns while pressed (Row::pressedTurn) add up apart from the others.
	void postTurn(const Control& inDial, const std::string& inContext, bool inPressed,
	              const std::shared_ptr<DialTicks>& inTicks);
	void sendTurn(const Control& inDial, const std::string& inContext, bool inPressed, int inAmount);
	// A press or touch: its row's request, asked on the worker (nothing for none).
	void postAsk(const char* inWhat, Ask inAsk, const std::string& inAction, const std::string& inContext);
	// A request of a dial's row, asked on the worker under the row's label.
	void postRequest(const std::string& inWhat, const char* inLabel, VlcRequest inRequest);
	// With mMutex held.
	void showStrips(Clock::time_point inNow);
	void showStrip(const std::string& inContext, const Shown& inDial, Clock::time_point inNow);

	const Hooks mHooks;
	const std::shared_ptr<PlayerView> mView;
	const std::shared_ptr<DeckOutput> mDeck;

	// Guards the dials and the look; taken before the view's lock, never after it.
	mutable std::mutex mMutex;
	std::map<std::string, Shown> mDials;  // the visible dials, by context
	bool mOffline = false;

	// The turns waiting for VLC, by context. Its own lock, never held while a job is posted.
	std::mutex mTicksMutex;
	std::map<std::string, std::shared_ptr<DialTicks>> mTicks;
};

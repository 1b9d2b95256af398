/*
 * Passes commands for the deck's controls to the connection and drops those that would change
 * nothing. The show() path compares a command with what is remembered for its context, records the
 * new value and only then calls the sink. The sendStates(), sendTitles() and send() path skips the
 * comparison: it forgets the remembered value and passes the command on if there is a connection.
 * The memory is shared by all callers and guarded by one mutex.
 */
#include "plugin/deck/DeckOutput.h"

#include <utility>

#include "host/ESDConnectionManager.h"

bool KeyCommand::operator==(const KeyCommand& inOther) const
{
	// The shared image pointer takes no part, so two image commands are told apart by their text.
	return kind == inOther.kind && context == inOther.context && text == inOther.text && state == inOther.state &&
	       settings == inOther.settings;
}

namespace
{
// Whether the slot holds the value already; it holds it afterwards either way.
template <typename Slot, typename Value>
bool holdsAlready(Slot& ioSlot, const Value& inValue)
{
	// An empty optional equals no value, so a forgotten title never matches: "0:07" is stored and
	// reported as new, and a second "0:07" is reported as held.
	if (ioSlot == inValue)
		return true;
	ioSlot = inValue;
	return false;
}
}

DeckOutput::DeckOutput(Connection inConnection) : mConnection(std::move(inConnection))
{
}

void DeckOutput::show(const KeyCommand& inCommand)
{
	ESDConnectionManager* connection = mConnection ? mConnection() : nullptr;
	if (connection == nullptr)
		return;
	show(inCommand, [connection](const KeyCommand& inShown) { send(*connection, inShown); });
}

DeckOutput::Sink DeckOutput::sink() const
{
	// Captures a copy of the connection getter instead of this, so the sink doesn't depend on the
	// DeckOutput's lifetime, and asks for the connection anew with each command.
	return [connection = mConnection](const KeyCommand& inCommand) {
		ESDConnectionManager* manager = connection ? connection() : nullptr;
		if (manager != nullptr)
			send(*manager, inCommand);
	};
}

void DeckOutput::show(const KeyCommand& inCommand, const Sink& inSink)
{
	std::lock_guard<std::mutex> lock(mMutex);
	if (!showsAlready(inCommand))
		inSink(inCommand);
}

bool DeckOutput::showsAlready(const KeyCommand& inCommand)
{
	// A first command for a context creates its entry, with title and state unknown but the image
	// known to be empty.
	Shown& shown = mShown[inCommand.context];
	switch (inCommand.kind)
	{
	case KeyCommand::Kind::Title:
		return holdsAlready(shown.title, inCommand.text);
	case KeyCommand::Kind::State:
		return holdsAlready(shown.state, inCommand.state);
	case KeyCommand::Kind::Image:
	{
		const std::shared_ptr<const std::string> image =
		    inCommand.image ? inCommand.image : std::make_shared<const std::string>(inCommand.text);
		const std::string& text = inCommand.image ? *inCommand.image : inCommand.text;
		// There are two levels here: no optional value means the image is unknown, while a null
		// pointer inside it means the empty image. A new key given "" therefore sends nothing, but
		// after forgetKind() the same "" is sent.
		if (shown.image && (*shown.image ? **shown.image : std::string()) == text)
			return true;
		shown.image = image;
		return false;
	}
	case KeyCommand::Kind::Feedback:
		return holdsAlready(shown.strip, inCommand.settings);
	case KeyCommand::Kind::Settings:
	case KeyCommand::Kind::FeedbackLayout:
		break;
	}
	return false;
}

void DeckOutput::sendStates(int inState, const std::set<std::string>& inContexts)
{
	ESDConnectionManager* connection = mConnection ? mConnection() : nullptr;
	std::lock_guard<std::mutex> lock(mMutex);
	// The value is forgotten, not recorded, so the next show() goes out even if it repeats this
	// state.
	forgetLocked(inContexts, KeyCommand::Kind::State);
	if (connection != nullptr)
		connection->SetStateForContexts(inState, inContexts);
}

void DeckOutput::sendTitles(const std::string& inTitle, const std::set<std::string>& inContexts)
{
	ESDConnectionManager* connection = mConnection ? mConnection() : nullptr;
	std::lock_guard<std::mutex> lock(mMutex);
	forgetLocked(inContexts, KeyCommand::Kind::Title);
	if (connection != nullptr)
		connection->SetTitleForContexts(inTitle, inContexts, 0);
}

void DeckOutput::send(const KeyCommand& inCommand)
{
	ESDConnectionManager* connection = mConnection ? mConnection() : nullptr;
	forget(inCommand.context, inCommand.kind);
	if (connection != nullptr)
		send(*connection, inCommand);
}

void DeckOutput::forget(const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mMutex);
	// Without its entry the control counts as new, so an empty image is again taken as shown.
	mShown.erase(inContext);
}

void DeckOutput::forget(const std::string& inContext, KeyCommand::Kind inKind)
{
	std::lock_guard<std::mutex> lock(mMutex);
	forgetLocked({inContext}, inKind);
}

void DeckOutput::forgetLocked(const std::set<std::string>& inContexts, KeyCommand::Kind inKind)
{
	for (const std::string& context : inContexts)
		if (const auto found = mShown.find(context); found != mShown.end())
			forgetKind(found->second, inKind);
}

void DeckOutput::forgetKind(Shown& ioShown, KeyCommand::Kind inKind)
{
	Shown& shown = ioShown;
	switch (inKind)
	{
	case KeyCommand::Kind::Title:
		shown.title.reset();
		break;
	case KeyCommand::Kind::State:
		shown.state.reset();
		break;
	case KeyCommand::Kind::Image:
		shown.image.reset();
		break;
	case KeyCommand::Kind::Feedback:
	// A new layout also makes the strip's items unknown, so the next feedback is sent even if
	// unchanged.
	case KeyCommand::Kind::FeedbackLayout:
		shown.strip = nullptr;
		break;
	case KeyCommand::Kind::Settings:
		break;
	}
}

void DeckOutput::forgetAll()
{
	std::lock_guard<std::mutex> lock(mMutex);
	// Unlike erasing the entries, this leaves the image unknown too, so even an empty image is
	// sent again.
	for (auto& [context, shown] : mShown)
		shown = Shown{std::nullopt, std::nullopt, std::nullopt, nullptr};
}

void DeckOutput::send(ESDConnectionManager& inConnection, const KeyCommand& inCommand)
{
	switch (inCommand.kind)
	{
	case KeyCommand::Kind::Title:
		inConnection.SetTitle(inCommand.text, inCommand.context, 0);
		break;
	case KeyCommand::Kind::State:
		inConnection.SetState(inCommand.state, inCommand.context);
		break;
	case KeyCommand::Kind::Image:
		inConnection.SetImage(inCommand.image ? *inCommand.image : inCommand.text, inCommand.context, 0);
		break;
	case KeyCommand::Kind::Settings:
		inConnection.SetSettings(inCommand.settings, inCommand.context);
		break;
	case KeyCommand::Kind::Feedback:
		inConnection.SetFeedback(inCommand.settings, inCommand.context);
		break;
	case KeyCommand::Kind::FeedbackLayout:
		inConnection.SetFeedbackLayout(inCommand.text, inCommand.context);
		break;
	}
}

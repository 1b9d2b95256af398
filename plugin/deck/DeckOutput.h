#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

class ESDConnectionManager;

// One command for a control: a title, a state, an image, a strip's items or layout, or the
// key's settings to store.
struct KeyCommand
{
	enum class Kind
	{
		Title,
		State,
		Image,
		Settings,
		Feedback,
		FeedbackLayout,
	};

	Kind kind;
	std::string context;
	std::string text;  // the title, the image's data URL or the layout
	int state = 0;
	nlohmann::json settings;  // the settings, or the strip's items
	// An image that several keys show, kept once however many show it (text holds its copy).
	std::shared_ptr<const std::string> image;

	bool operator==(const KeyCommand& inOther) const;
};

// The one way out to the deck: every title, state, image and strip that the plugin shows
// leaves through it, and it remembers what each control shows now. show() sends only what
// changed; forget() and forgetAll() make the next show() send it again, as after the offline
// look (the host may have changed the controls meanwhile) or a control's new appearance.
//
//     DeckOutput deck([&]() { return GetConnectionManager(); });
//     deck.show({KeyCommand::Kind::Title, "ctx", "0:07"});  // sent
//     deck.show({KeyCommand::Kind::Title, "ctx", "0:07"});  // nothing: the key shows it
//     deck.sendStates(1, playKeys);                          // every answer, changed or not
//     deck.forgetAll();                                      // after the offline look
//
// Thread-safe; it calls the sink with its lock held, so that commands leave in the order in
// which they were decided. The sink must not call back into it.
class DeckOutput
{
public:
	using Sink = std::function<void(const KeyCommand&)>;
	using Connection = std::function<ESDConnectionManager*()>;

	// Without a connection (nullptr), show(inCommand) sends nothing; show() with a sink works.
	explicit DeckOutput(Connection inConnection = nullptr);

	// Sends the command unless the control shows it already (settings and layouts always go).
	void show(const KeyCommand& inCommand);
	void show(const KeyCommand& inCommand, const Sink& inSink);

	// Sent whatever the controls show, as the basic keys get them with every answer and the
	// offline look sets them; what they show is then known again only after the next show().
	void sendStates(int inState, const std::set<std::string>& inContexts);
	void sendTitles(const std::string& inTitle, const std::set<std::string>& inContexts);
	void send(const KeyCommand& inCommand);

	void forget(const std::string& inContext);
	// Forgets what the control shows of one kind (a title that another part sets).
	void forget(const std::string& inContext, KeyCommand::Kind inKind);
	void forgetAll();

	// Sends one command through the connection.
	static void send(ESDConnectionManager& inConnection, const KeyCommand& inCommand);
	// A sink that sends each command through the connection there is then (none: nothing).
	Sink sink() const;

private:
	// What a control shows, as far as it is known; every control starts with its manifest's
	// picture (an empty image).
	struct Shown
	{
		std::optional<std::string> title;
		std::optional<int> state;
		std::optional<std::shared_ptr<const std::string>> image = std::shared_ptr<const std::string>();
		nlohmann::json strip;  // null: not known
	};

	// Whether the control shows the command already; remembers it as shown otherwise.
	bool showsAlready(const KeyCommand& inCommand);
	// With mMutex held.
	void forgetLocked(const std::set<std::string>& inContexts, KeyCommand::Kind inKind);
	static void forgetKind(Shown& ioShown, KeyCommand::Kind inKind);

	const Connection mConnection;
	std::mutex mMutex;
	std::map<std::string, Shown> mShown;
};

#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The log panel: the last entries, with every secret it has been told of masked, copied
// to standard output when asked; each new entry is handed to onEntry.
//   EventLog log(true);
//   log.addSecrets({"hunter2"});
//   log.add("error", "refused hunter2");  // shows "refused ********"
//   log.add("error", "the plugin sent: ", frame);  // the frame masked, then cut
class EventLog
{
public:
	explicit EventLog(bool echo) : mEcho(echo) {}

	void add(const std::string& level, const std::string& text);
	// An entry that quotes a peer's frame after the text: the secrets masked first, then the
	// frame cut to a length that the panel shows.
	void add(const std::string& level, const std::string& text, const std::string& frame);
	// Secrets stay masked for the rest of the run, also after the settings have dropped them.
	void addSecrets(const std::vector<std::string>& secrets);

	// Entries as the page takes them: {"type": "log", "level": ..., "text": ...}.
	const std::deque<nlohmann::json>& entries() const { return mEntries; }

	std::function<void(const nlohmann::json& entry)> onEntry;

private:
	bool mEcho;
	std::set<std::string> mSecrets;
	std::deque<nlohmann::json> mEntries;
};

#include "GlobalSettingsStore.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using nlohmann::json;

namespace
{
const char kMask[] = "********";

bool isSecretName(std::string name)
{
	std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
	return name.find("password") != std::string::npos;
}

std::string systemError(const std::string& what, const std::string& path)
{
	return what + " " + path + ": " + std::strerror(errno);
}

// Creates each missing folder of the path with mode 0700.
bool makeFolders(const std::string& folder, std::string& error)
{
	for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
	{
		const std::string part = folder.substr(0, slash);
		if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
		{
			error = systemError("cannot create", part);
			return false;
		}
		if (slash == std::string::npos)
			return true;
	}
}

bool writeAll(int fd, const std::string& text)
{
	std::size_t done = 0;
	while (done < text.size())
	{
		const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return false;
		done += static_cast<std::size_t>(written);
	}
	return true;
}
}

GlobalSettingsStore::GlobalSettingsStore(std::string filePath) : mFilePath(std::move(filePath)) {}

std::string GlobalSettingsStore::defaultFilePath()
{
	std::string base;
	if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
		base = config;
	else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
		base = std::string(home) + "/.config";
	else
		return std::string();
	return base + "/vlc-deck-simulator/global-settings.json";
}

bool GlobalSettingsStore::load(std::string& error)
{
	if (mFilePath.empty())
		return true;
	std::ifstream file(mFilePath);
	if (!file)
	{
		if (errno == ENOENT)
			return true;
		error = systemError("cannot read", mFilePath);
		return false;
	}
	json document = json::parse(file, nullptr, false);
	if (document.is_discarded() || !document.is_object())
	{
		error = mFilePath + " does not hold a JSON object; starting with empty settings";
		return false;
	}
	mSettings = std::move(document);
	return true;
}

bool GlobalSettingsStore::replace(const json& settings, std::string& error)
{
	if (!settings.is_object())
	{
		error = "global settings must be a JSON object";
		return false;
	}
	mSettings = settings;
	return save(error);
}

bool GlobalSettingsStore::save(std::string& error) const
{
	if (mFilePath.empty())
		return true;
	const std::size_t slash = mFilePath.rfind('/');
	if (slash != std::string::npos && slash > 0 && !makeFolders(mFilePath.substr(0, slash), error))
		return false;

	// Written beside the file and renamed over it, so that a reader never sees half a file;
	// the mode is set on the open descriptor, whatever the umask.
	const std::string temporary = mFilePath + ".tmp";
	::unlink(temporary.c_str());
	const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (fd < 0)
	{
		error = systemError("cannot write", temporary);
		return false;
	}
	const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, mSettings.dump(1, '\t') + "\n") && ::fsync(fd) == 0;
	const bool closed = ::close(fd) == 0;
	if (!written || !closed || ::rename(temporary.c_str(), mFilePath.c_str()) != 0)
	{
		error = systemError("cannot write", mFilePath);
		::unlink(temporary.c_str());
		return false;
	}
	return true;
}

namespace
{
// The secrets at any depth: a further player's password is a member of an entry of a list.
void collectSecrets(const json& value, std::vector<std::string>& found)
{
	if (value.is_object())
	{
		for (const auto& [name, member] : value.items())
		{
			if (isSecretName(name) && member.is_string() && !member.get<std::string>().empty())
				found.push_back(member.get<std::string>());
			else
				collectSecrets(member, found);
		}
	}
	else if (value.is_array())
	{
		for (const json& element : value)
			collectSecrets(element, found);
	}
}

// A secret member that is not empty text is masked whatever it holds: a number or a list
// given as a password is shown no more than a text would be.
void maskSecrets(json& value)
{
	if (value.is_object())
	{
		for (auto& [name, member] : value.items())
		{
			if (isSecretName(name) && !(member.is_string() && member.get<std::string>().empty()))
				member = kMask;
			else
				maskSecrets(member);
		}
	}
	else if (value.is_array())
	{
		for (json& element : value)
			maskSecrets(element);
	}
}
}

std::vector<std::string> GlobalSettingsStore::secrets() const
{
	std::vector<std::string> found;
	collectSecrets(mSettings, found);
	return found;
}

json GlobalSettingsStore::masked() const
{
	json copy = mSettings;
	maskSecrets(copy);
	return copy;
}

std::string redactSecrets(std::string text, const std::vector<std::string>& secrets)
{
	for (const std::string& secret : secrets)
	{
		const std::string quoted = json(secret).dump(-1, ' ', false, json::error_handler_t::replace);
		const std::string escaped = quoted.substr(1, quoted.size() - 2);
		for (const std::string& form : {escaped, secret})
		{
			if (form.empty())
				continue;
			for (std::size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + sizeof kMask - 1))
				text.replace(at, form.size(), kMask);
		}
	}
	return text;
}

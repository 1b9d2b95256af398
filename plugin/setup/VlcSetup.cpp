/*
 * Carries a press on the settings page through to VLC's settings files and back to the page as an
 * answer. press() calls setUp(), which checks the stored global settings, completes them with a
 * default port and a generated password, and passes them to setUpFiles(). That edits every file in
 * memory before it writes the first one. Each step returns an Outcome, and the first that is not
 * Done ends the set-up and becomes the answer. settingsArrived() must have run before a press can
 * succeed.
 */
#include "plugin/setup/VlcSetup.h"

#include <utility>

#include "common/EPLJSONUtils.h"
#include "host/ESDConnectionManager.h"
#include "host/ESDPlatform.h"
#include "plugin/players/VlcAddress.h"

namespace
{
using Result = VlcSetup::Outcome::Result;

const char* const kDefaultPort = "8080";
const char kPasswordCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Minus one for the terminating zero that sizeof counts: 62 characters.
const unsigned kPasswordAlphabet = sizeof kPasswordCharacters - 1;

struct ResultName
{
	Result result;
	const char* name;
};

// Each Result needs a row here, because resultName() answers "done" for one it does not find.
const ResultName kResultNames[] = {
	{Result::Done, "done"},
	{Result::NotThisComputer, "notThisComputer"},
	{Result::BadValue, "badValue"},
	{Result::NoFolder, "noFolder"},
	{Result::Unreadable, "unreadable"},
	{Result::NotVlcFile, "notVlcFile"},
	{Result::OtherVersion, "otherVersion"},
	{Result::NotWritable, "notWritable"},
	{Result::NoRandom, "noRandom"},
	{Result::SettingsUnknown, "settingsUnknown"},
};

struct RefusalResult
{
	VlcrcEdit::Refusal refusal;
	Result result;
};

// A refusal without a row here would pass edit() as a success, so a new one must be added to this
// table.
const RefusalResult kRefusalResults[] = {
	{VlcrcEdit::Refusal::NotVlcFile, Result::NotVlcFile},
	{VlcrcEdit::Refusal::OtherVersion, Result::OtherVersion},
	{VlcrcEdit::Refusal::BadValue, Result::BadValue},
};

// A file read and edited, ready to be written.
struct Edited
{
	std::string path;
	bool existed = false;
	std::string before;
	std::string after;
};

VlcSetup::Outcome outcome(Result inResult, std::string inFile = {}, std::string inVersion = {})
{
	VlcSetup::Outcome result;
	result.result = inResult;
	result.file = std::move(inFile);
	result.version = std::move(inVersion);
	return result;
}

// Reads one file and works out its new text without writing anything. The path is filled in first,
// since write() later relies on outEdited alone.
VlcSetup::Outcome edit(const std::string& inPath, const VlcrcEdit::Settings& inSettings, Edited& outEdited)
{
	outEdited.path = inPath;
	const ESDPlatform::FileRead read = ESDPlatform::ReadWholeFile(inPath, VlcSetup::kMaxFileSize, outEdited.before);
	if (read == ESDPlatform::FileRead::Unreadable)
		return outcome(Result::Unreadable, inPath);
	// Anything but a complete read counts as no file before: the edit then starts from the text in
	// outEdited.before, and write() makes no copy.
	outEdited.existed = read == ESDPlatform::FileRead::Read;
	VlcrcEdit::Result edited = VlcrcEdit::apply(outEdited.before, inSettings);
	for (const RefusalResult& entry : kRefusalResults)
		if (edited.refusal == entry.refusal)
			return outcome(entry.result, inPath, edited.version);
	outEdited.after = std::move(edited.text);
	return outcome(Result::Done, inPath);
}

VlcSetup::Outcome write(const Edited& inEdited)
{
	// A file that already holds the wanted text is left untouched and gets no copy, so repeating a
	// set-up with the same settings writes nothing.
	if (inEdited.existed && inEdited.after == inEdited.before)
		return outcome(Result::Done, inEdited.path);
	if (!ESDPlatform::MakeFolderOf(inEdited.path))
		return outcome(Result::NotWritable, inEdited.path);
	// The file as it was before the first set-up, never written over.
	if (inEdited.existed && ESDPlatform::CreateNewFile(inEdited.path + VlcSetup::kCopySuffix, inEdited.before) ==
	                            ESDPlatform::FileCreate::Failed)
		return outcome(Result::NotWritable, inEdited.path);
	if (!ESDPlatform::ReplaceFile(inEdited.path, inEdited.after))
		return outcome(Result::NotWritable, inEdited.path);
	return outcome(Result::Done, inEdited.path);
}
}

VlcSetup::VlcSetup(Hooks inHooks) : mHooks(std::move(inHooks))
{
	if (!mHooks.files)
		mHooks.files = &ESDPlatform::GetVlcSettingsFiles;
}

bool VlcSetup::isPress(const nlohmann::json& inPayload)
{
	return EPLJSONUtils::GetStringByName(inPayload, "event", "") == kPressEvent;
}

void VlcSetup::settingsArrived(const nlohmann::json& inPayload)
{
	nlohmann::json settings;
	EPLJSONUtils::GetObjectByName(inPayload, "settings", settings);
	// A payload without a settings object still counts as arrived: mSettings becomes an empty
	// object, and a press then works from the defaults.
	mSettings = settings.is_object() ? settings : nlohmann::json::object();
}

void VlcSetup::vlcRuns(bool inRuns)
{
	// Relaxed order is enough, since the flag stands alone and no other data is published with it.
	mVlcRuns.store(inRuns, std::memory_order_relaxed);
}

void VlcSetup::press(const std::string& inContext, const nlohmann::json& inPayload)
{
	// Only a JSON true counts; a missing member or the text "true" leaves VLC open to this
	// computer alone.
	const bool everyAddress = EPLJSONUtils::GetMemberByName(inPayload, "everyAddress") == true;
	std::string newPassword;
	const Outcome done = setUp(everyAddress, newPassword);
	if (done.result == Result::Done)
		log("set up VLC's web interface in " + done.file + (everyAddress ? ", for every computer" : ", for this computer"));
	else
		log("VLC not set up: " + std::string(resultName(done.result)) + (done.file.empty() ? "" : " (" + done.file + ")"));

	ESDConnectionManager* connection = mHooks.connection();
	// Filled only when the set-up succeeded with a generated password; one the user had typed
	// needs no storing.
	if (!newPassword.empty())
	{
		(*mSettings)["vlcPassword"] = newPassword;
		if (connection != nullptr)
			connection->SetGlobalSettings(*mSettings);
		// The plugin applies the new password itself, through the same path as settings that
		// arrive, and does so even without a connection.
		mHooks.applySettings({{"settings", *mSettings}});
	}
	nlohmann::json answer = {{"event", kResultEvent}, {"result", resultName(done.result)}, {"vlcRuns", vlcRuns()},
	                         {"everyAddress", everyAddress}, {"file", done.file}};
	if (!done.version.empty())
		answer["version"] = done.version;
	if (connection != nullptr)
		connection->SendToPropertyInspector(kResultEvent, inContext, answer);
}

VlcSetup::Outcome VlcSetup::setUp(bool inEveryAddress, std::string& outNewPassword)
{
	if (!mSettings)
		return outcome(Result::SettingsUnknown);
	const VlcAddress address = readVlcAddress(EPLJSONUtils::GetStringByName(*mSettings, "vlcHost", ""),
	                                          EPLJSONUtils::GetStringByName(*mSettings, "vlcPort", ""));
	// No host is the client's default, 127.0.0.1.
	if (!address.host.empty() && !isThisComputer(address.host))
		return outcome(Result::NotThisComputer);
	// The port falls back to the default here, while an unusable one is passed on and refused by
	// VlcrcEdit::apply().
	VlcrcEdit::Settings settings{EPLJSONUtils::GetStringByName(*mSettings, "vlcPassword", ""),
	                             address.port.empty() ? kDefaultPort : address.port, inEveryAddress};
	std::string generated;
	if (settings.password.empty())
	{
		generated = newPassword();
		if (generated.empty())
			return outcome(Result::NoRandom);
		settings.password = generated;
	}
	const std::vector<std::string> files = mHooks.files();
	if (files.empty())
		return outcome(Result::NoFolder);
	Outcome done = setUpFiles(files, settings);
	// The password goes out only once the files hold it, so a failed set-up never leaves the
	// global settings with a password that was not written everywhere.
	if (done.result == Result::Done)
		outNewPassword = generated;
	return done;
}

// Needs at least one file, because the outcome names the first; setUp() returns NoFolder for an
// empty list before it calls this.
VlcSetup::Outcome VlcSetup::setUpFiles(const std::vector<std::string>& inFiles, const VlcrcEdit::Settings& inSettings)
{
	std::vector<Edited> edits(inFiles.size());
	for (std::size_t index = 0; index < inFiles.size(); ++index)
	{
		const Outcome read = edit(inFiles[index], inSettings, edits[index]);
		if (read.result != Result::Done)
			return read;
	}
	// A failure here ends the loop, and the files written before it keep their new text.
	for (const Edited& edited : edits)
	{
		const Outcome written = write(edited);
		if (written.result != Result::Done)
			return written;
	}
	return outcome(Result::Done, inFiles.front());
}

std::string VlcSetup::newPassword()
{
	// Bytes beyond the largest multiple of the alphabet's size are dropped, so that every
	// character is as likely as every other.
	const unsigned limit = 256 - 256 % kPasswordAlphabet;
	std::string password(VlcSetup::kPasswordLength, '0');
	std::size_t filled = 0;
	while (filled < password.size())
	{
		unsigned char bytes[32];
		if (!ESDPlatform::FillWithSecureRandom(bytes, sizeof bytes))
			return {};
		// One round of 32 bytes usually fills the 20 characters; when too many are dropped, the
		// outer loop draws again.
		for (std::size_t index = 0; index < sizeof bytes && filled < password.size(); ++index)
			if (bytes[index] < limit)
				password[filled++] = kPasswordCharacters[bytes[index] % kPasswordAlphabet];
	}
	return password;
}

const char* VlcSetup::resultName(Outcome::Result inResult)
{
	for (const ResultName& entry : kResultNames)
		if (entry.result == inResult)
			return entry.name;
	return "done";
}

void VlcSetup::log(const std::string& inLine)
{
	ESDConnectionManager* connection = mHooks.connection();
	if (connection != nullptr)
		connection->LogMessage(inLine);
}

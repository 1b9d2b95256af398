#include "plugin/players/GlobalSettings.h"

#include "common/EPLJSONUtils.h"
#include "player/VlcConnectionManager.h"
#include "plugin/players/VlcAddress.h"

void GlobalSettings::asked(Clock::time_point inNow)
{
	mBurst.asked(inNow);
}

bool GlobalSettings::apply(const nlohmann::json& inPayload, VlcConnectionManager& ioVlc, Clock::time_point inNow)
{
	nlohmann::json settings;
	EPLJSONUtils::GetObjectByName(inPayload, "settings", settings);
	// A host typed as a URL ("http://host:8080/") gives its host name and port.
	const VlcAddress address = readVlcAddress(EPLJSONUtils::GetStringByName(settings, "vlcHost", ""),
	                                          EPLJSONUtils::GetStringByName(settings, "vlcPort", ""));
	const VlcSettings applied{address.host, address.port, EPLJSONUtils::GetStringByName(settings, "vlcPassword", "")};
	const bool changed = !(applied == mApplied);
	mApplied = applied;
	ioVlc.setHost(applied.host);
	ioVlc.setPort(applied.port);
	ioVlc.setPassword(applied.password);
	// Without a password the refresh would ask for nothing. Keys that appear together each
	// ask for the settings: their answers make one status request.
	return mBurst.answered(inNow, changed, ioVlc.hasPasswordSet());
}

bool GlobalSettings::VlcSettings::operator==(const VlcSettings& inOther) const
{
	return host == inOther.host && port == inOther.port && password == inOther.password;
}

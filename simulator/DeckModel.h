#pragma once

#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "Deck.h"
#include "GlobalSettingsStore.h"
#include "Manifest.h"

// The registration events that the application hands its peers.
inline const char kRegisterPluginEvent[] = "registerPlugin";
inline const char kRegisterInspectorEvent[] = "registerPropertyInspector";

// What the application tells its peers about itself.
struct ApplicationFacts
{
	std::string language = "en";
	std::string platform = "mac";
	std::string version = "6.6.1.20596";
};

struct PluginState
{
	std::string status = "not started";
	bool running = false;
	bool registered = false;
};

// The key whose property inspector the page shows, and the UUID that inspector registers with.
struct InspectorSelection
{
	int key = -1;
	std::string uuid;

	bool open() const { return key >= 0; }
};

// What the application knows of the running deck: the device and its keys, the plugin's
// manifest and global settings, and how its peers stand. Whoever changes it calls
// changed(), which tells onChanged (the page hub) once.
struct DeckModel
{
	DeckModel(ApplicationFacts application, Deck deck, std::string settingsFile)
		: application(std::move(application)), deck(std::move(deck)), settings(std::move(settingsFile))
	{
	}

	ApplicationFacts application;
	Deck deck;
	Manifest manifest;
	GlobalSettingsStore settings;
	unsigned short port = 0;  // where the plugin, its inspectors and the page connect
	std::set<int> pressed;    // keys and dials held down
	PluginState plugin;
	InspectorSelection inspector;

	std::function<void()> onChanged;
	void changed() const
	{
		if (onChanged)
			onChanged();
	}

	const ManifestAction* actionOf(const DeckKey& key) const { return manifest.find(key.action); }
	// The state count of the action on the key with this context; 0 when no key has it.
	int keyStateCount(const std::string& context) const;
	// The touch strip layout of the dial with this context; empty text when no dial has it.
	std::string dialLayout(const std::string& context) const;
	static std::string layoutOf(const DeckKey& dial, const ManifestAction& action);
	// "-info" as the plugin gets it, and the inspector's "info".
	std::string applicationInfo() const;
	// The plugin has ended: no key is held and the plugin's looks are gone.
	void pluginEnded();
};

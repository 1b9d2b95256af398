// The plugin folder as the build lays it out: the manifests, their images and
// the language files.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const paths = require('./lib/paths');
const { manifests, namedImages, readJson } = require('./lib/manifest');
const { pngSize } = require('./lib/png');
const { temporaryFolder } = require('./lib/temporary-folder');
const { validate } = require('./lib/validator');

const folder = paths.pluginFolder();
const LANGUAGES = ['en', 'de', 'fr', 'es', 'ja', 'zh_CN'];
const ACTIONS = [
	'com.brisko.vlc.play', 'com.brisko.vlc.pause', 'com.brisko.vlc.playpause', 'com.brisko.vlc.next',
	'com.brisko.vlc.prev', 'com.brisko.vlc.volumeup', 'com.brisko.vlc.volumedown', 'com.brisko.vlc.title',
	'com.brisko.vlc.stop', 'com.brisko.vlc.mute', 'com.brisko.vlc.seekback', 'com.brisko.vlc.seekforward',
	'com.brisko.vlc.time', 'com.brisko.vlc.loop', 'com.brisko.vlc.repeat', 'com.brisko.vlc.shuffle',
	'com.brisko.vlc.fullscreen', 'com.brisko.vlc.speed', 'com.brisko.vlc.hotkey',
	'com.brisko.vlc.open', 'com.brisko.vlc.playlistitem', 'com.brisko.vlc.audiotrack', 'com.brisko.vlc.subtitletrack',
	'com.brisko.vlc.subtitledelay', 'com.brisko.vlc.audiodelay', 'com.brisko.vlc.chapter', 'com.brisko.vlc.aspectratio',
	'com.brisko.vlc.volumedial', 'com.brisko.vlc.seekdial', 'com.brisko.vlc.playlistdial', 'com.brisko.vlc.trackdial',
	'com.brisko.vlc.delaydial', 'com.brisko.vlc.chapterdial',
	'com.brisko.vlc.equalizer', 'com.brisko.vlc.equalizerdial', 'com.brisko.vlc.clearplaylist',
];
// The keys whose two states only the plugin switches: one of VLC's modes, or the item that plays.
const TOGGLES = [
	'com.brisko.vlc.mute', 'com.brisko.vlc.loop', 'com.brisko.vlc.repeat', 'com.brisko.vlc.shuffle',
	'com.brisko.vlc.fullscreen', 'com.brisko.vlc.open', 'com.brisko.vlc.playlistitem', 'com.brisko.vlc.aspectratio',
	'com.brisko.vlc.equalizer',
];
// The keys whose title the plugin sets.
const TITLED = [
	'com.brisko.vlc.title', 'com.brisko.vlc.mute', 'com.brisko.vlc.time', 'com.brisko.vlc.speed',
	'com.brisko.vlc.hotkey', 'com.brisko.vlc.open', 'com.brisko.vlc.playlistitem', 'com.brisko.vlc.audiotrack',
	'com.brisko.vlc.subtitletrack', 'com.brisko.vlc.subtitledelay', 'com.brisko.vlc.audiodelay', 'com.brisko.vlc.chapter',
	'com.brisko.vlc.aspectratio', 'com.brisko.vlc.equalizer',
];
// The actions of a dial and its touch strip (Stream Deck +), with what each of the
// dial's triggers does.
const DIALS = {
	'com.brisko.vlc.volumedial': ['Push', 'Rotate', 'Touch'],
	'com.brisko.vlc.seekdial': ['Push', 'Rotate'],
	'com.brisko.vlc.playlistdial': ['Push', 'Rotate'],
	'com.brisko.vlc.trackdial': ['Push', 'Rotate'],
	'com.brisko.vlc.delaydial': ['Push', 'Rotate', 'Touch'],
	'com.brisko.vlc.chapterdial': ['Push', 'Rotate'],
	'com.brisko.vlc.equalizerdial': ['Push', 'Rotate', 'Touch'],
};

function action(manifest, uuid) {
	const found = manifest.Actions.find((candidate) => candidate.UUID === uuid);
	assert.ok(found, `no action ${uuid}`);
	return found;
}

// A copy of the built folder that lives as long as the test.
function copyOfFolder(t) {
	const copy = path.join(temporaryFolder(t, 'vsd-folder'), path.basename(folder));
	fs.cpSync(folder, copy, { recursive: true });
	return copy;
}

// A folder with the Linux executable alone is a plugin for OpenDeck: its manifest.json names
// no platform of the Stream Deck application, which the application's validator refuses.
const forStreamDeck = Boolean(paths.windowsExecutable() || paths.macExecutable());

test.describe('the official validator', () => {
	test('accepts the built folder', { skip: !forStreamDeck && 'the folder holds the Linux executable alone' }, () => {
		const result = validate(folder);
		assert.equal(result.status, 0, result.output);
	});

	test('refuses a Linux-only folder for naming no platform, and for nothing else', { skip: forStreamDeck && 'the folder holds an executable of the application\'s' }, () => {
		const result = validate(folder);
		assert.notEqual(result.status, 0, result.output);
		assert.match(result.output, /OS must contain at least 1 item/);
		assert.match(result.output, /Failed with 1 error/);
	});

	test('refuses a folder that lacks an image its manifest names', (t) => {
		const copy = copyOfFolder(t);
		fs.rmSync(path.join(copy, 'images', 'keys', 'next.png'));
		fs.rmSync(path.join(copy, 'images', 'keys', 'next@2x.png'));
		const result = validate(copy);
		assert.notEqual(result.status, 0, result.output);
		assert.match(result.output, /images\/keys\/next/);
	});
});

test.describe('the manifest', () => {
	const { base } = manifests(folder);

	test('declares the plugin and its actions', () => {
		assert.equal(base.UUID, 'com.brisko.vlc');
		assert.deepEqual(base.Actions.map((entry) => entry.UUID).sort(), [...ACTIONS].sort());
		assert.equal(base.CodePath, 'streamdeck-vlc');
		assert.ok(fs.existsSync(path.join(folder, base.PropertyInspectorPath)), base.PropertyInspectorPath);
	});

	test('gives the play key two states that only the plugin switches', () => {
		const play = action(base, 'com.brisko.vlc.play');
		assert.equal(play.States.length, 2);
		assert.equal(play.DisableAutomaticStates, true);
	});

	test('gives the play/pause key two states that only the plugin switches, as VLC plays', () => {
		const playPause = action(base, 'com.brisko.vlc.playpause');
		assert.equal(playPause.States.length, 2);
		assert.equal(playPause.DisableAutomaticStates, true);
	});

	test('gives the mode keys two states that only the plugin switches', () => {
		for (const uuid of TOGGLES) {
			assert.equal(action(base, uuid).States.length, 2, uuid);
			assert.equal(action(base, uuid).DisableAutomaticStates, true, uuid);
		}
	});

	test('leaves the titles of the keys that show a value to the plugin', () => {
		for (const uuid of TITLED) {
			assert.equal(action(base, uuid).UserTitleEnabled, false, uuid);
			assert.ok(action(base, uuid).States.every((state) => state.ShowTitle === true), uuid);
		}
	});

	test('puts the dial actions on dials only, with a strip layout that has a value and a bar', () => {
		for (const [uuid, triggers] of Object.entries(DIALS)) {
			const dial = action(base, uuid);
			assert.deepEqual(dial.Controllers, ['Encoder'], uuid);
			assert.equal(dial.Encoder.layout, '$B1', uuid);
			assert.deepEqual(Object.keys(dial.Encoder.TriggerDescription).sort(), triggers, uuid);
		}
		for (const entry of base.Actions.filter((candidate) => !(candidate.UUID in DIALS))) {
			assert.deepEqual(entry.Controllers, ['Keypad'], entry.UUID);
		}
	});

	test('shows the two states of a key with different images', () => {
		for (const uuid of ['com.brisko.vlc.play', 'com.brisko.vlc.playpause', ...TOGGLES]) {
			const [first, second] = action(base, uuid).States.map((state) => fs.readFileSync(path.join(folder, `${state.Image}.png`)));
			assert.ok(!first.equals(second), `${uuid}: both states look the same`);
		}
	});
});

test.describe('the Linux overlay', () => {
	const { base, overlay, linux } = manifests(folder);

	test('runs the plugin natively on Linux with the built executable', () => {
		assert.ok(linux.OS.some((entry) => entry.Platform === 'linux'), JSON.stringify(linux.OS));
		const executable = path.join(folder, linux.CodePathLin);
		assert.ok(fs.existsSync(executable), linux.CodePathLin);
		assert.ok(fs.statSync(executable).mode & 0o100, `${linux.CodePathLin} is not executable`);
	});

	test('changes nothing but the platform, the Linux code path and the Linux process to watch', () => {
		assert.deepEqual(Object.keys(overlay).sort(), ['ApplicationsToMonitor', 'CodePathLin', 'OS']);
		const rest = { ...linux };
		delete rest.OS;
		delete rest.CodePathLin;
		delete rest.ApplicationsToMonitor;
		const baseRest = { ...base };
		delete baseRest.OS;
		delete baseRest.ApplicationsToMonitor;
		assert.deepEqual(rest, baseRest);
	});

	test('watches VLC on every platform, by the name each host knows it by', () => {
		assert.deepEqual(linux.ApplicationsToMonitor, {
			mac: ['org.videolan.vlc'], windows: ['vlc.exe'], linux: ['vlc'],
		});
		assert.equal(base.ApplicationsToMonitor.linux, undefined);
	});

	test('names the platforms whose executables the folder holds, and no other', () => {
		const held = { mac: paths.macExecutable(), windows: paths.windowsExecutable() };
		const platforms = base.OS.map((entry) => entry.Platform).sort();
		assert.deepEqual(platforms, Object.keys(held).filter((platform) => held[platform]).sort());
		for (const [platform, key] of [['mac', 'CodePathMac'], ['windows', 'CodePathWin']]) {
			assert.equal(base[key], held[platform] || undefined, key);
			if (held[platform]) {
				assert.ok(fs.existsSync(path.join(folder, base[key])), base[key]);
			}
		}
		const mac = base.OS.find((entry) => entry.Platform === 'mac');
		if (mac) {
			assert.equal(mac.MinimumVersion, '12');
		}
	});

	test('gives each platform\'s executable a name of its own, so that none overwrites another', () => {
		const source = manifests(path.join(paths.sourceDir(), 'sdplugin'));
		const names = [source.base.CodePathMac, source.base.CodePathWin, source.overlay.CodePathLin];
		assert.equal(new Set(names).size, 3, names.join(', '));
		assert.deepEqual(source.base.OS.map((entry) => entry.Platform).sort(), ['mac', 'windows']);
	});

	test('keeps the Linux keys out of manifest.json', () => {
		assert.equal(base.CodePathLin, undefined);
		assert.ok(base.OS.every((entry) => entry.Platform !== 'linux'));
	});
});

test.describe('images', () => {
	const { base, linux } = manifests(folder);
	const seen = new Set();
	for (const image of [...namedImages(base), ...namedImages(linux)]) {
		if (seen.has(`${image.path}:${image.size}`)) {
			continue;
		}
		seen.add(`${image.path}:${image.size}`);
		test(`${image.where}: ${image.path} at ${image.size} px and @2x`, () => {
			for (const [suffix, size] of [['', image.size], ['@2x', image.size * 2]]) {
				const file = path.join(folder, `${image.path}${suffix}.png`);
				assert.ok(fs.existsSync(file), `missing ${image.path}${suffix}.png`);
				assert.deepEqual(pngSize(file), { width: size, height: size }, `${image.path}${suffix}.png`);
			}
		});
	}
});

test.describe('offline images', () => {
	for (const uuid of ACTIONS) {
		const name = uuid.slice('com.brisko.vlc.'.length);
		test(`${uuid} has a key image of its own for while VLC is away`, () => {
			for (const [suffix, size] of [['', 72], ['@2x', 144]]) {
				const file = path.join(folder, 'images', 'offline', `${name}${suffix}.png`);
				assert.ok(fs.existsSync(file), `missing images/offline/${name}${suffix}.png`);
				assert.deepEqual(pngSize(file), { width: size, height: size }, file);
			}
			const online = action(manifests(folder).base, uuid).States[0].Image;
			assert.ok(!fs.readFileSync(path.join(folder, `${online}.png`)).equals(
				fs.readFileSync(path.join(folder, 'images', 'offline', `${name}.png`))), `${uuid}: offline looks like online`);
		});
	}
});

test.describe('language files', () => {
	const { base } = manifests(folder);
	const english = readJson(path.join(folder, 'en.json'));

	test('en.json carries the manifest\'s names and tooltips', () => {
		assert.equal(english.Name, base.Name);
		assert.equal(english.Description, base.Description);
		for (const entry of base.Actions) {
			assert.equal(english[entry.UUID].Name, entry.Name, entry.UUID);
			assert.equal(english[entry.UUID].Tooltip, entry.Tooltip, entry.UUID);
			if (english[entry.UUID].States !== undefined) {
				assert.deepEqual(english[entry.UUID].States.map((state) => state.Name), entry.States.map((state) => state.Name));
			}
		}
	});

	for (const language of LANGUAGES) {
		test(`${language}.json translates every name, tooltip and string`, () => {
			const translated = readJson(path.join(folder, `${language}.json`));
			assert.equal(typeof translated.Description, 'string');
			for (const uuid of ACTIONS) {
				const entry = translated[uuid];
				assert.ok(entry && typeof entry.Name === 'string' && entry.Name !== '', `${uuid} Name`);
				assert.ok(typeof entry.Tooltip === 'string' && entry.Tooltip !== '', `${uuid} Tooltip`);
				assert.equal((entry.States || []).length, (english[uuid].States || []).length, `${uuid} States`);
			}
			for (const [uuid, triggers] of Object.entries(DIALS)) {
				const descriptions = translated[uuid].Encoder.TriggerDescription;
				assert.deepEqual(Object.keys(descriptions).sort(), triggers, `${uuid} TriggerDescription`);
				for (const text of Object.values(descriptions)) assert.ok(typeof text === 'string' && text !== '', uuid);
			}
			const localization = translated.Localization;
			assert.ok(localization && typeof localization === 'object', 'no Localization object');
			assert.deepEqual(Object.keys(localization).sort(), Object.keys(english.Localization).sort());
			for (const [key, value] of Object.entries(localization)) {
				assert.ok(typeof value === 'string' && value !== '', `Localization ${key}`);
			}
		});
	}

	test('the settings page\'s strings match the language files', () => {
		const check = spawnSync(process.execPath, [path.join(paths.sourceDir(), 'tools', 'make-pi-strings'), '--check'], { encoding: 'utf8' });
		assert.equal(check.status, 0, check.stderr);
	});
});

'use strict';
// The whole product in a browser: the virtual deck drives the real plugin, which drives a
// real headless VLC.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { waitFor, titleOf, keySelector, pluginFolder, screenshotDir, openDeckWithVlc, closeDeck } = require('./support');

// The settings page's texts in English, the simulator's language.
const english = JSON.parse(fs.readFileSync(path.join(pluginFolder, 'en.json'), 'utf8')).Localization;

const ACTIONS = [
	'com.brisko.vlc.play', 'com.brisko.vlc.pause', 'com.brisko.vlc.playpause', 'com.brisko.vlc.next',
	'com.brisko.vlc.prev', 'com.brisko.vlc.volumeup', 'com.brisko.vlc.volumedown', 'com.brisko.vlc.title',
	'com.brisko.vlc.stop', 'com.brisko.vlc.mute', 'com.brisko.vlc.seekback', 'com.brisko.vlc.seekforward',
	'com.brisko.vlc.time', 'com.brisko.vlc.loop', 'com.brisko.vlc.repeat', 'com.brisko.vlc.shuffle',
	'com.brisko.vlc.fullscreen', 'com.brisko.vlc.speed', 'com.brisko.vlc.hotkey', 'com.brisko.vlc.open',
	'com.brisko.vlc.playlistitem', 'com.brisko.vlc.audiotrack', 'com.brisko.vlc.subtitletrack',
	'com.brisko.vlc.subtitledelay', 'com.brisko.vlc.audiodelay', 'com.brisko.vlc.chapter', 'com.brisko.vlc.aspectratio',
	'com.brisko.vlc.equalizer', 'com.brisko.vlc.clearplaylist',
];
// A Stream Deck XL, with room for every key of the plugin.
const KEYS = 32;

let deck;
let vlc;
let simulator;
let page;

before(async () => {
	deck = await openDeckWithVlc('xl', { width: 1180, height: 820 });
	({ vlc, simulator, page } = deck);
	fs.mkdirSync(screenshotDir, { recursive: true });
});

after(() => closeDeck(deck));

// The status line once VLC answers: connected, with the real VLC's version (VLC 3's).
function connectedToVlc3(text) {
	const [before, after] = english['state.connectedVersion'].split('{version}');
	return typeof text === 'string' && text.startsWith(before + '3.') && text.endsWith(after);
}

function inspectorStatus() {
	return page.frameLocator('#inspector-frame').locator('#status');
}

function titleOnKey(action = 'com.brisko.vlc.title') {
	return page.locator(keySelector(action) + ' .title').textContent();
}

function stateOfKey(action) {
	return page.locator(keySelector(action)).getAttribute('data-state');
}

async function click(action) {
	await page.locator(keySelector(action)).click();
}

test('the deck shows every action with the image of its state', async () => {
	for (const action of ACTIONS) {
		const image = page.locator(keySelector(action) + ' img');
		await waitFor(action + ' image to load', () => image.evaluate((element) => element.complete && element.naturalWidth > 0));
	}
	assert.equal(await page.locator('.key.empty').count(), KEYS - ACTIONS.length);
});

test('the title key shows the title of the track that VLC plays, and next moves on', async () => {
	const playing = await waitFor('a title from VLC', async () => titleOf(await vlc.status()));
	await waitFor('the title key to show "' + playing + '"', async () => (await titleOnKey()) === playing);

	await click('com.brisko.vlc.next');
	const next = await waitFor('VLC to move to another track', async () => {
		const title = titleOf(await vlc.status());
		return title && title !== playing ? title : null;
	});
	await waitFor('the title key to show "' + next + '"', async () => (await titleOnKey()) === next);
});

test('the property inspector opens beside the deck and reports the connection', async () => {
	await page.getByRole('button', { name: 'Settings of key 4' }).click();
	await waitFor('"' + english['state.connectedVersion'] + '"', async () => connectedToVlc3(await inspectorStatus().textContent()));
	await waitFor('the play key to show that VLC plays',
		async () => (await page.locator(keySelector('com.brisko.vlc.play')).getAttribute('data-state')) === '1');
	await page.screenshot({ path: path.join(screenshotDir, 'deck-simulator.png') });
});

// The frame is as wide as the application's inspector and grows with its page: the title
// key's last option shows inside it, and the set-up hint has folded away.
test('the settings frame shows every option of the title key', async () => {
	const title = page.locator(keySelector('com.brisko.vlc.title'));
	await title.locator('xpath=..').getByRole('button', { name: /^Settings of key / }).click();
	const inspector = page.frameLocator('#inspector-frame');
	await waitFor('the connection to show', async () => connectedToVlc3(await inspector.locator('#status').textContent()));
	await waitFor('the hint to fold away', async () => !(await inspector.locator('#setupHint').evaluate((hint) => hint.open)));
	const frame = await page.locator('#inspector-frame').boundingBox();
	assert.equal(Math.round(frame.width), 350);
	for (const id of ['coverArt', 'scroll', 'artist']) {
		await waitFor(id + ' to lie inside the frame', async () => {
			const box = await inspector.locator('#' + id).boundingBox();
			return box && box.y >= frame.y && box.y + box.height <= frame.y + frame.height;
		});
	}
	await page.screenshot({ path: path.join(screenshotDir, 'deck-simulator-title-settings.png') });
});

test('the time key counts, the mode keys follow VLC and the value keys show their values', async () => {
	const seen = new Set();
	await waitFor('the time key to show four times', async () => {
		seen.add(await titleOnKey('com.brisko.vlc.time'));
		return seen.size >= 4;
	}, 8000);
	assert.ok([...seen].every((title) => title === '' || /^\d+:\d\d$/.test(title)), [...seen].join(' '));

	await waitFor('the speed key to show the rate', async () => (await titleOnKey('com.brisko.vlc.speed')) === '1×');
	assert.equal(await titleOnKey('com.brisko.vlc.hotkey'), 'Take snapshot');
	await waitFor('the mute key to show the volume', async () => /^\d+ %$/.test(await titleOnKey('com.brisko.vlc.mute')));

	for (const wanted of [true, false]) {
		await click('com.brisko.vlc.shuffle');
		await waitFor('VLC to turn shuffle ' + (wanted ? 'on' : 'off'), async () => (await vlc.status()).random === wanted);
		await waitFor('the shuffle key to follow', async () => (await stateOfKey('com.brisko.vlc.shuffle')) === (wanted ? '1' : '0'));
	}
});

test('play/pause changes the image of the play key', async () => {
	const playImage = page.locator(keySelector('com.brisko.vlc.play') + ' img');
	await waitFor('the play key to show that VLC plays', async () => (await vlc.status()).state === 'playing' &&
		(await page.locator(keySelector('com.brisko.vlc.play')).getAttribute('data-state')) === '1');
	const before = await playImage.getAttribute('src');

	// The play/pause key asks VLC to play in its first state and to pause in its second;
	// the plugin sets its state as VLC plays (the manifest turns the automatic toggle off).
	await waitFor('a press of play/pause to pause VLC', async () => {
		await click('com.brisko.vlc.playpause');
		return waitFor('VLC to pause', async () => (await vlc.status()).state === 'paused', 3000).catch(() => false);
	}, 20000);
	await waitFor('the play key image to change', async () => (await playImage.getAttribute('src')) !== before);
});

test('a wrong password typed in the property inspector is refused, and shown nowhere', async () => {
	const inspector = page.frameLocator('#inspector-frame');
	const wrong = 'wrong-' + require('node:crypto').randomBytes(6).toString('hex');
	const field = inspector.locator('#vlcPassword');
	await field.fill(wrong);
	await field.press('Enter');
	await click('com.brisko.vlc.next');
	await waitFor('the refusal', async () => (await inspectorStatus().textContent()) === english['state.unauthorized']);

	// Neither password ever reaches the log panel or the terminal in the clear.
	const panel = await page.locator('#log').textContent();
	for (const secret of [vlc.password, wrong]) {
		assert.ok(!panel.includes(secret), 'the log panel shows a password');
		assert.ok(!simulator.output().includes(secret), 'the terminal shows a password');
	}
});

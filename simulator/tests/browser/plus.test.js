'use strict';
// The real plugin's dials on the simulator's Stream Deck +, driving a real headless VLC:
// turning, pressing and tapping change VLC, and the strips show what VLC then reports.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { waitFor, screenshotDir, openDeckWithVlc, closeDeck, dialsOf } = require('./support');

const VOLUME_DIAL = 'com.brisko.vlc.volumedial';
const SEEK_DIAL = 'com.brisko.vlc.seekdial';
const PLAYLIST_DIAL = 'com.brisko.vlc.playlistdial';

let deck;
let vlc;
let page;
let knob;
let strip;
let itemText;
let vlcShows;

before(async () => {
	deck = await openDeckWithVlc('plus', { width: 1180, height: 900 });
	({ vlc, page } = deck);
	({ knob, strip, itemText, vlcShows } = dialsOf(deck));
	await waitFor('the plugin to reach VLC', async () => (await vlc.status()).state === 'playing' &&
		(await itemText(VOLUME_DIAL, 'value')) !== '');
});

after(() => closeDeck(deck));

function percentOf(volume) {
	return Math.round(volume * 100 / 256) + ' %';
}

// The next setSettings that the settings page sends to the simulator.
function settingsSent() {
	return new Promise((resolve) => {
		const watch = (socket) => socket.on('framesent', ({ payload }) => {
			const message = JSON.parse(payload);
			if (message.event === 'setSettings') resolve(message);
		});
		page.on('websocket', watch);
	});
}

async function wheel(action, deltaY) {
	const box = await knob(action).boundingBox();
	await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
	await page.mouse.wheel(0, deltaY);
}

test('the dials sit on the strip with the layout of the manifest, titled by the plugin', async () => {
	assert.equal(await page.locator('.dial').count(), 4);
	for (const action of [VOLUME_DIAL, SEEK_DIAL]) {
		assert.equal(await strip(action).getAttribute('data-layout'), '$B1');
	}
	await waitFor('the titles', async () => (await itemText(VOLUME_DIAL, 'title')) === 'Volume' &&
		(await itemText(SEEK_DIAL, 'title')) === 'Position');
	const volume = (await vlc.status()).volume;
	await waitFor('the strip to show VLC\'s volume', async () => (await itemText(VOLUME_DIAL, 'value')) === percentOf(volume));
});

test('the wheel on the volume dial turns VLC up by 5 % a tick, and the strip follows', async () => {
	const before = (await vlc.status()).volume;
	await wheel(VOLUME_DIAL, -100);
	const after = await vlcShows('VLC to turn up', (status) => status.volume === before + 13);
	await waitFor('the strip to show ' + percentOf(after.volume),
		async () => (await itemText(VOLUME_DIAL, 'value')) === percentOf(after.volume));
	const bar = await strip(VOLUME_DIAL).locator('[data-item="indicator"]').getAttribute('data-value');
	assert.equal(bar, String(Math.round(after.volume * 100 / 512)));
});

test('a click on the volume dial mutes, a tap on its strip gives the volume back', async () => {
	const before = (await vlc.status()).volume;
	assert.ok(before > 0, 'VLC is muted already');
	await knob(VOLUME_DIAL).click();
	await vlcShows('VLC to be muted', (status) => status.volume === 0);
	await waitFor('the strip to show 0 %', async () => (await itemText(VOLUME_DIAL, 'value')) === '0 %');

	await strip(VOLUME_DIAL).click({ position: { x: 100, y: 50 } });
	await vlcShows('VLC to sound again', (status) => status.volume === before);
	await waitFor('the strip to show ' + percentOf(before), async () => (await itemText(VOLUME_DIAL, 'value')) === percentOf(before));
});

test('the seek dial moves through the track, plays and pauses, and its strip shows the time', async () => {
	await waitFor('the seek strip to show a time', async () => / \/ \d+:\d\d$/.test(await itemText(SEEK_DIAL, 'value')));

	// A click pauses, so that the time holds still for the turn.
	await knob(SEEK_DIAL).click();
	const paused = await vlcShows('VLC to pause', (status) => status.state === 'paused');
	// Backwards, so that the turn stays within the track.
	await wheel(SEEK_DIAL, 100);
	const moved = Math.max(paused.time - 5, 0);
	await vlcShows('VLC to go back 5 s', (status) => status.time === moved);
	await waitFor('the strip to show the new time', async () => {
		const [elapsed] = (await itemText(SEEK_DIAL, 'value')).split(' / ');
		const [minutes, seconds] = elapsed.split(':').map(Number);
		return minutes * 60 + seconds === moved;
	});

	await knob(SEEK_DIAL).click();
	await vlcShows('VLC to play again', (status) => status.state === 'playing');
	fs.mkdirSync(screenshotDir, { recursive: true });
	await page.screenshot({ path: path.join(screenshotDir, 'deck-simulator-plus-plugin.png') });
});

test('the step set in the dial\'s settings page is what a tick is worth', async () => {
	// The settings page's connection is watched from its start.
	const saved = settingsSent();
	await page.getByRole('button', { name: 'Settings of dial 1' }).click();
	const inspector = page.frameLocator('#inspector-frame');
	await waitFor('the step field', async () => inspector.locator('#dialStep').isVisible());
	assert.equal(await inspector.locator('#dialStepLabel').textContent(), 'Step per tick (%)');
	// Leaving the field saves at once; the simulator keeps the setting for the next turn.
	await inspector.locator('#dialStep').fill('10');
	await inspector.locator('#dialStep').blur();
	assert.deepEqual((await saved).payload, { step: 10 });

	const before = (await vlc.status()).volume;
	await wheel(VOLUME_DIAL, 100);
	await vlcShows('VLC to turn down 10 %', (status) => status.volume === Math.max(before - 26, 0));
});

test('the playlist dial moves through the playlist on its strip without playing, and a click plays the item', async () => {
	const shown = await waitFor('the playlist strip to show the playing item', async () => {
		const value = /^(\d+) \/ (\d+)$/.exec(await itemText(PLAYLIST_DIAL, 'value'));
		return value ? value.slice(1).map(Number) : null;
	});
	const [position, count] = shown;
	assert.ok(count > 1, 'the demo\'s playlist has several items');
	const before = (await vlc.status()).currentplid;
	// One tick forwards, round from the last item to the first.
	const next = position % count + 1;
	await wheel(PLAYLIST_DIAL, -100);
	await waitFor('the strip to show item ' + next, async () => (await itemText(PLAYLIST_DIAL, 'value')) === next + ' / ' + count);
	assert.equal((await vlc.status()).currentplid, before, 'a turn plays nothing');

	await knob(PLAYLIST_DIAL).click();
	await vlcShows('VLC to play another item', (status) => status.currentplid !== before);
	await waitFor('the strip to show the item that plays', async () => (await itemText(PLAYLIST_DIAL, 'value')) === next + ' / ' + count);
});

test('the plugin sends the strips nothing that the application would refuse', async () => {
	const errors = await page.locator('#log li.error').allTextContents();
	assert.deepEqual(errors.filter((line) => /setFeedback/.test(line)), []);
});

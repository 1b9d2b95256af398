'use strict';
// The whole product in a browser: the virtual deck drives the real plugin, which drives a
// real headless VLC.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
	waitFor, startVlc, titleOf, startSimulator, launchChromium, keySelector, screenshotDir,
} = require('./support');

const ACTIONS = [
	'com.brisko.vlc.play', 'com.brisko.vlc.pause', 'com.brisko.vlc.playpause', 'com.brisko.vlc.next',
	'com.brisko.vlc.prev', 'com.brisko.vlc.volumeup', 'com.brisko.vlc.volumedown', 'com.brisko.vlc.title',
];

let vlc;
let simulator;
let browser;
let page;

before(async () => {
	vlc = await startVlc();
	simulator = await startSimulator({ vlc });
	browser = await launchChromium();
	page = await browser.newPage({ viewport: { width: 1180, height: 820 } });
	await page.goto(simulator.url);
	fs.mkdirSync(screenshotDir, { recursive: true });
});

after(async () => {
	if (browser) await browser.close();
	if (simulator) await simulator.stop();
	if (vlc) await vlc.stop();
});

function inspectorStatus() {
	return page.frameLocator('#inspector-frame').locator('#status');
}

function titleOnKey() {
	return page.locator(keySelector('com.brisko.vlc.title') + ' .title').textContent();
}

async function click(action) {
	await page.locator(keySelector(action)).click();
}

test('the deck shows every action with the image of its state', async () => {
	for (const action of ACTIONS) {
		const image = page.locator(keySelector(action) + ' img');
		await waitFor(action + ' image to load', () => image.evaluate((element) => element.complete && element.naturalWidth > 0));
	}
	assert.equal(await page.locator('.key.empty').count(), 15 - ACTIONS.length);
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
	await waitFor('"Connection Successful"', async () => (await inspectorStatus().textContent()) === 'Connection Successful');
	await waitFor('the play key to show that VLC plays',
		async () => (await page.locator(keySelector('com.brisko.vlc.play')).getAttribute('data-state')) === '1');
	await page.screenshot({ path: path.join(screenshotDir, 'deck-simulator.png') });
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
	await waitFor('the refusal', async () => (await inspectorStatus().textContent()) === 'Authentication to VLC Server failed.');

	// Neither password ever reaches the log panel or the terminal in the clear.
	const panel = await page.locator('#log').textContent();
	for (const secret of [vlc.password, wrong]) {
		assert.ok(!panel.includes(secret), 'the log panel shows a password');
		assert.ok(!simulator.output().includes(secret), 'the terminal shows a password');
	}
});

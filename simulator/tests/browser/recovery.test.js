'use strict';
// A deck that starts before VLC, as it does at login, and a VLC that is killed and started
// again: the virtual deck shows VLC's state again within 10 seconds of VLC answering,
// without a click, and shows that VLC is away meanwhile.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const {
	delay, waitFor, freePort, startVlc, titleOf, startSimulator, launchChromium, keySelector,
} = require('./support');

const ACTIONS = [
	'com.brisko.vlc.play', 'com.brisko.vlc.pause', 'com.brisko.vlc.playpause', 'com.brisko.vlc.next',
	'com.brisko.vlc.prev', 'com.brisko.vlc.volumeup', 'com.brisko.vlc.volumedown', 'com.brisko.vlc.title',
];
// Within 10 seconds of VLC answering, and a moment for the exchange and a busy machine.
const RECOVERY_MS = 12000;

const password = crypto.randomBytes(12).toString('hex');
let port;
let deckStarted;
let vlc = null;
let simulator;
let browser;
let page;

before(async () => {
	port = await freePort();
	deckStarted = Date.now();
	// The settings name a VLC that does not run yet.
	simulator = await startSimulator({ vlc: { port, password } });
	browser = await launchChromium();
	page = await browser.newPage({ viewport: { width: 1180, height: 820 } });
	await page.goto(simulator.url);
});

after(async () => {
	if (browser) await browser.close();
	if (simulator) await simulator.stop();
	if (vlc) await vlc.stop();
});

const key = (action) => page.locator(keySelector(action));
const imageOf = (action) => key(action).locator('img').getAttribute('src');
const titleOnKey = () => key('com.brisko.vlc.title').locator('.title').textContent();
// The plugin's offline pictures reach the deck as data URLs; its own come from the plugin folder.
const isOffline = (image) => (image || '').startsWith('data:image/png;base64,');

async function expectOffline() {
	for (const action of ACTIONS)
		await waitFor(action + ' to look offline', async () => isOffline(await imageOf(action)));
	assert.equal(await key('com.brisko.vlc.play').getAttribute('data-state'), '0');
	assert.equal(await key('com.brisko.vlc.playpause').getAttribute('data-state'), '0');
	assert.equal(await titleOnKey(), '');
}

async function expectVlcShown() {
	await waitFor('the play key to show that VLC plays', async () =>
		(await key('com.brisko.vlc.play').getAttribute('data-state')) === '1' &&
		!isOffline(await imageOf('com.brisko.vlc.play')), RECOVERY_MS);
	await waitFor('the play/pause key to offer pause', async () =>
		(await key('com.brisko.vlc.playpause').getAttribute('data-state')) === '1', RECOVERY_MS);
	const title = await waitFor('a title on the title key', titleOnKey, RECOVERY_MS);
	assert.equal(title, titleOf(await vlc.status()));
	for (const action of ACTIONS)
		assert.ok(!isOffline(await imageOf(action)), action + ' still looks offline');
}

const diagnosis = () => page.frameLocator('#inspector-frame').locator('#diagnosis');

test('the keys look offline while VLC does not run, and the settings page says why', async () => {
	await expectOffline();
	await page.getByRole('button', { name: 'Settings of key 1', exact: true }).click();
	await waitFor('the settings page to say that VLC does not answer', async () =>
		(await diagnosis().textContent()).includes('127.0.0.1:' + port));
});

test('VLC started 8 seconds after the deck shows on the keys without a click', async () => {
	await delay(Math.max(0, deckStarted + 8000 - Date.now()));
	vlc = await startVlc({ port, password });
	await expectVlcShown();
	await waitFor('the settings page to drop its explanation', async () => !(await diagnosis().isVisible()));
});

test('VLC killed shows offline, and started again shows on the keys once more', async () => {
	await vlc.stop();
	vlc = null;
	await expectOffline();
	// Long enough for the poll to pause after five failures; the probes find VLC again.
	await delay(10000);
	vlc = await startVlc({ port, password });
	await expectVlcShown();
});

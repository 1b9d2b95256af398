'use strict';
// Two real VLCs from one virtual deck: the title key set to the second player follows that
// VLC while the other keys drive the first; the second VLC stopped dims the title key alone,
// and started again on its port lights it again.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { waitFor, titleOf, startVlc, startSimulator, launchChromium, keySelector } = require('./support');

const SECOND_PLAYER = '00000002';
const TITLE = 'com.brisko.vlc.title';
const NEXT = 'com.brisko.vlc.next';
const PLAY = 'com.brisko.vlc.play';
// Within the paused poll's probes (10 seconds) and a moment for the exchange and a busy machine.
const RECOVERY_MS = 20000;

let first;
let second;
let simulator;
let browser;
let page;

before(async () => {
	first = await startVlc();
	second = await startVlc();
	simulator = await startSimulator({
		vlc: first, args: ['--device', 'xl', '--second-vlc-port', String(second.port)],
		env: { DECK_SIMULATOR_SECOND_VLC_PASSWORD: second.password },
	});
	browser = await launchChromium();
	page = await browser.newPage({ viewport: { width: 1180, height: 820 } });
	await page.goto(simulator.url);
});

after(async () => {
	if (browser) await browser.close();
	if (simulator) await simulator.stop();
	for (const vlc of [first, second])
		if (vlc) await vlc.stop();
});

const key = (action) => page.locator(keySelector(action));
const titleOnKey = () => key(TITLE).locator('.title').textContent();
const imageOf = (action) => key(action).locator('img').getAttribute('src');
const isOffline = (image) => (image || '').startsWith('data:image/png;base64,');

test('the title key set to the second player shows that VLC, and the first player\'s next moves the first', async () => {
	await waitFor('the play key to show that the first VLC plays', async () =>
		(await key(PLAY).getAttribute('data-state')) === '1');
	await page.locator('.key-slot', { has: key(TITLE) }).locator('.gear').click();
	const inspector = page.frameLocator('#inspector-frame');
	await waitFor('the second player in the key\'s player choice', async () =>
		(await inspector.locator('#player option[value="' + SECOND_PLAYER + '"]').count()) === 1);
	await inspector.locator('#player').selectOption(SECOND_PLAYER);

	const secondTitle = await waitFor('a title from the second VLC', async () => titleOf(await second.status()));
	await waitFor('the title key to show "' + secondTitle + '"', async () => (await titleOnKey()) === secondTitle);

	const firstTitle = titleOf(await first.status());
	await key(NEXT).click();
	await waitFor('the first VLC to move on', async () => titleOf(await first.status()) !== firstTitle);
	assert.equal(titleOf(await second.status()), secondTitle);
	assert.equal(await titleOnKey(), secondTitle);
});

// A further player's password is as secret as the first's: masked in the deck page's line of
// the global settings, and never in the clear in the log panel or on the terminal, for the
// second VLC given on the command line and for a player added by hand on the settings page.
test('no further player\'s password is shown in the clear, one added by hand included', async () => {
	const shownNowhere = async (secret) => {
		assert.ok(!(await page.locator('#settings').textContent()).includes(secret), 'the settings line shows a password');
		assert.ok(!(await page.locator('#log').textContent()).includes(secret), 'the log panel shows a password');
		assert.ok(!simulator.output().includes(secret), 'the terminal shows a password');
	};
	await waitFor('the settings line to list the second player', async () =>
		(await page.locator('#settings').textContent()).includes(SECOND_PLAYER));
	assert.ok((await page.locator('#settings').textContent()).includes('********'));
	await shownNowhere(second.password);

	const byHand = 'by-hand-' + require('node:crypto').randomBytes(6).toString('hex');
	await page.locator('.key-slot', { has: key(NEXT) }).locator('.gear').click();
	const inspector = page.frameLocator('#inspector-frame');
	await inspector.locator('#addPlayer').click();
	const added = inspector.locator('#players fieldset').last();
	await added.locator('[data-field=password]').fill(byHand);
	await added.locator('[data-field=password]').press('Tab');
	await waitFor('the settings line to list the player added by hand', async () =>
		(await page.locator('#settings').textContent()).split('********').length >= 4);
	await shownNowhere(byHand);
	await shownNowhere(second.password);
	await added.locator('[data-remove]').click();
	await waitFor('the player added by hand to go', async () =>
		(await page.locator('#settings').textContent()).split('********').length === 3);
});

test('the second VLC stopped dims its key alone, and started again lights it', async () => {
	const { port, password } = second;
	await second.stop();
	second = null;
	await waitFor('the title key to look offline', async () => isOffline(await imageOf(TITLE)));
	assert.equal(await titleOnKey(), '');
	assert.ok(!isOffline(await imageOf(NEXT)), 'the first player\'s next key dimmed too');
	assert.equal(await key(PLAY).getAttribute('data-state'), '1');

	second = await startVlc({ port, password });
	await waitFor('the title key to light again', async () => !isOffline(await imageOf(TITLE)), RECOVERY_MS);
	const title = titleOf(await second.status());
	await waitFor('the title key to show "' + title + '"', async () => (await titleOnKey()) === title, RECOVERY_MS);
});

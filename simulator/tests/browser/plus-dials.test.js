'use strict';
// The Stream Deck + with the delay and chapter dials put first (--dials), driving a real
// headless VLC: the delay dial moves VLC's subtitle delay and sets it to 0 again, and the
// chapter dial's strip shows an item without chapters as none.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { waitFor, openDeckWithVlc, closeDeck, dialsOf } = require('./support');

const DELAY_DIAL = 'com.brisko.vlc.delaydial';
const CHAPTER_DIAL = 'com.brisko.vlc.chapterdial';

let deck;
let vlc;
let page;
let knob;
let strip;
let itemText;
let vlcShows;

before(async () => {
	deck = await openDeckWithVlc('plus', { width: 1180, height: 900 }, ['--dials', 'delaydial,chapterdial']);
	({ vlc, page } = deck);
	({ knob, strip, itemText, vlcShows } = dialsOf(deck));
	await waitFor('the plugin to reach VLC', async () => (await vlc.status()).state === 'playing' &&
		(await itemText(DELAY_DIAL, 'value')) === '0 s');
});

after(() => closeDeck(deck));

test('the named dials come first, the others after them in the manifest\'s order', async () => {
	const dials = await page.locator('.dial').evaluateAll((elements) => elements.map((element) => element.dataset.action));
	assert.deepEqual(dials, [DELAY_DIAL, CHAPTER_DIAL, 'com.brisko.vlc.volumedial', 'com.brisko.vlc.seekdial']);
});

test('the delay dial moves the subtitle delay by 100 ms a tick, and a click sets it to 0', async () => {
	await waitFor('the delay strip\'s title', async () => (await itemText(DELAY_DIAL, 'title')) === 'Subtitle delay');
	const box = await knob(DELAY_DIAL).boundingBox();
	await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
	await page.mouse.wheel(0, -100);
	await vlcShows('VLC\'s subtitle delay to be 0.1 s', (status) => Math.abs(status.subtitledelay - 0.1) < 1e-6);
	await waitFor('the strip to show +0.10 s', async () => (await itemText(DELAY_DIAL, 'value')) === '+0.10 s');
	const bar = await strip(DELAY_DIAL).locator('[data-item="indicator"]').getAttribute('data-value');
	assert.equal(bar, '53');

	await knob(DELAY_DIAL).click();
	await vlcShows('VLC\'s subtitle delay to be 0', (status) => status.subtitledelay === 0);
	await waitFor('the strip to show 0 s', async () => (await itemText(DELAY_DIAL, 'value')) === '0 s');
});

test('the chapter dial shows a track without chapters as none', async () => {
	await waitFor('the chapter strip\'s title', async () => (await itemText(CHAPTER_DIAL, 'title')) === 'Chapters');
	assert.equal(await itemText(CHAPTER_DIAL, 'value'), '');
});

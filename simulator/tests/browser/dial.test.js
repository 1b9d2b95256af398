'use strict';
// The simulator as a Stream Deck +: its dials and touch strip send what the application
// sends, and the strip shows what the plugin gives its layout, against a plugin with dials
// of its own (dial-peer.js).

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
	waitFor, temporaryFolder, pluginFolderAround, startSimulator, launchChromium, screenshotDir,
} = require('./support');

// Keys 0 to 7, then the dials 8 to 11 from the left.
const VOLUME_DIAL = 8;
const SEEK_DIAL = 9;
let folder;
let simulator;
let browser;
let page;

before(async () => {
	folder = temporaryFolder('deck-sim-dials');
	const pluginFolder = pluginFolderAround(folder, 'com.example.dials', {
		Name: 'Dials', Version: '1.0', CodePath: 'dial-peer',
		Actions: [
			{ UUID: 'com.example.volume', Name: 'Volume', Controllers: ['Encoder'], Encoder: { layout: '$B1' }, States: [{ Image: 'volume' }] },
			{ UUID: 'com.example.key', Name: 'Key', States: [{ Image: 'key' }] },
			{ UUID: 'com.example.seek', Name: 'Seek', Controllers: ['Encoder'], States: [{ Image: 'seek' }] },
		],
	}, 'dial-peer.js');
	simulator = await startSimulator({ pluginFolder, args: ['--device', 'plus'] });
	browser = await launchChromium();
	page = await browser.newPage({ viewport: { width: 1180, height: 900 } });
	await page.goto(simulator.url);
	await waitFor('the peer to be ready', async () => (await logText()).includes('dial peer ready'));
});

after(async () => {
	if (browser) await browser.close();
	if (simulator) await simulator.stop();
	fs.rmSync(folder, { recursive: true, force: true });
});

function logText() {
	return page.locator('#log').textContent();
}

// The payloads of the events of this name that the peer has logged, oldest first.
async function logged(event) {
	const lines = await page.locator('#log li').allTextContents();
	const prefix = 'plugin' + event + ' ';
	return lines.filter((line) => line.startsWith(prefix)).map((line) => JSON.parse(line.slice(prefix.length)));
}

// Waits for the next payload of this event after those seen before the action.
async function nextPayload(event, action) {
	const before = (await logged(event)).length;
	await action();
	return waitFor('a new ' + event, async () => (await logged(event))[before]);
}

function knob(dial) {
	return page.locator('.dial[data-index="' + dial + '"]');
}

function strip(dial) {
	return page.locator('.strip[data-index="' + dial + '"]');
}

function dialOf(column) {
	return { controller: 'Encoder', coordinates: { column, row: 0 }, settings: {} };
}

test('the Stream Deck + has 4 by 2 keys and four dials, and the plugin hears of it as the application tells it', async () => {
	assert.equal(await page.locator('.key').count(), 8);
	assert.equal(await page.locator('.dial').count(), 4);
	const text = await logText();
	assert.ok(text.includes('deviceDidConnect {"name":"Stream Deck +","size":{"columns":4,"rows":2},"type":7}'), text);
	assert.ok(text.includes('willAppear com.example.volume Encoder at 0,0'));
	assert.ok(text.includes('willAppear com.example.seek Encoder at 1,0'));
	assert.ok(text.includes('willAppear com.example.key Keypad at 0,0'));
	assert.equal(await page.locator('.key[data-index="0"]').getAttribute('data-action'), 'com.example.key');
	assert.equal(await knob(10).getAttribute('data-action'), '');
	assert.equal(await strip(VOLUME_DIAL).getAttribute('data-layout'), '$B1');
	assert.equal(await strip(SEEK_DIAL).getAttribute('data-layout'), '$X1');
	assert.equal(await strip(SEEK_DIAL).locator('[data-item="title"]').textContent(), 'Seek');
});

test('strip frames the application would reject show up in the log panel as errors', async () => {
	const errors = (await page.locator('#log li.error').allTextContents()).join('\n');
	assert.match(errors, /setFeedback: the layout \$B1 has no item "valu"/);
	assert.match(errors, /setFeedback: "indicator" must be a number or an object of its properties/);
	assert.match(errors, /setFeedback: "context" names no dial/);
	assert.match(errors, /setFeedbackLayout: "layout" "\$Z9" is no built-in layout/);
});

test('the wheel and a drag turn a dial, and the strip shows the level the plugin sets', async () => {
	const box = await knob(VOLUME_DIAL).boundingBox();
	const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
	const up = await nextPayload('dialRotate', async () => {
		await page.mouse.move(centre.x, centre.y);
		await page.mouse.wheel(0, -100);
	});
	assert.deepEqual(up, { ...dialOf(0), ticks: 1, pressed: false });
	const value = strip(VOLUME_DIAL).locator('[data-item="value"]');
	await waitFor('the strip to show 60 %', async () => (await value.textContent()) === '60 %');
	assert.equal(await strip(VOLUME_DIAL).locator('[data-item="indicator"]').getAttribute('data-value'), '60');

	const dragged = await nextPayload('dialRotate', async () => {
		await page.mouse.move(centre.x, centre.y);
		await page.mouse.down();
		await page.mouse.move(centre.x - 30, centre.y);
		await page.mouse.up();
	});
	assert.deepEqual(dragged, { ...dialOf(0), ticks: -2, pressed: false });
	await waitFor('the strip to show 40 %', async () => (await value.textContent()) === '40 %');
	assert.equal((await logged('dialDown')).length, 0, 'a drag is no press');
});

test('a click presses and releases a dial, and a turn while Space holds it is a pressed turn', async () => {
	const down = await nextPayload('dialDown', () => knob(SEEK_DIAL).click());
	assert.deepEqual(down, dialOf(1));
	await waitFor('dialUp', async () => (await logged('dialUp')).length === 1);
	assert.deepEqual((await logged('dialUp'))[0], dialOf(1));

	const turned = await nextPayload('dialRotate', async () => {
		await knob(SEEK_DIAL).focus();
		await page.keyboard.down(' ');
		await page.keyboard.press('ArrowRight');
	});
	await page.keyboard.up(' ');
	assert.deepEqual(turned, { ...dialOf(1), ticks: 1, pressed: true });
	await waitFor('the second dialUp', async () => (await logged('dialUp')).length === 2);
});

test('a tap on the strip tells where it touched, and the plugin may change the layout', async () => {
	const tap = await nextPayload('touchTap', () => strip(SEEK_DIAL).click({ position: { x: 30, y: 40 } }));
	assert.deepEqual(tap, { ...dialOf(1), tapPos: [30, 40], hold: false });
	await waitFor('the $A1 layout', async () => (await strip(SEEK_DIAL).getAttribute('data-layout')) === '$A1');
	await waitFor('the tapped value', async () => (await strip(SEEK_DIAL).locator('[data-item="value"]').textContent()) === 'tapped');

	const held = await nextPayload('touchTap', () => strip(SEEK_DIAL).click({ position: { x: 150, y: 80 }, delay: 700 }));
	assert.deepEqual(held, { ...dialOf(1), tapPos: [150, 80], hold: true });
	fs.mkdirSync(screenshotDir, { recursive: true });
	await page.screenshot({ path: path.join(screenshotDir, 'deck-simulator-plus.png') });
});

test('an empty dial offers the dial actions only, and one put on it appears as a dial', async () => {
	await page.getByRole('button', { name: 'Settings of dial 3' }).click();
	await waitFor('the dial heading', async () => (await page.locator('#inspector-heading').textContent()) === 'Dial 3 (empty)');
	assert.deepEqual(await page.locator('#assign option').allTextContents(), ['(no action)', 'Volume', 'Seek']);
	await page.locator('#assign').selectOption({ label: 'Seek' });
	await waitFor('willAppear', async () => (await logText()).includes('willAppear com.example.seek Encoder at 2,0'));
	assert.equal(await knob(10).getAttribute('data-action'), 'com.example.seek');
});

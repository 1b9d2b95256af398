'use strict';
// The simulator as a conformance check and as the plugin's keeper: rejected frames show
// up as errors, an exit shows its status, a restart brings the plugin back, and only
// the peers it knows may connect.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const WebSocket = require('./packages')('ws');
const { waitFor, temporaryFolder, startSimulator, launchChromium, keySelector } = require('./support');

const PASSWORD = 'pass-' + require('node:crypto').randomBytes(6).toString('hex');
let folder;
let configFolder;
let simulator;
let browser;
let page;

before(async () => {
	// A plugin folder of two actions, one of them with two states, around the fake plugin.
	folder = temporaryFolder('deck-sim-fake');
	const pluginFolder = path.join(folder, 'com.example.fake.sdPlugin');
	fs.mkdirSync(pluginFolder);
	fs.writeFileSync(path.join(pluginFolder, 'manifest.json'), JSON.stringify({
		Name: 'Fake', Version: '1.0', CodePath: 'fake-plugin',
		Actions: [
			{ UUID: 'com.brisko.vlc.next', Name: 'Next', States: [{ Image: 'next' }] },
			{ UUID: 'com.brisko.vlc.playpause', Name: 'Play/Pause', States: [{ Image: 'play' }, { Image: 'pause' }] },
		],
	}));
	const executable = path.join(pluginFolder, 'fake-plugin');
	fs.writeFileSync(executable, '#!/bin/sh\nexec "' + process.execPath + '" "' + path.join(__dirname, 'fake-plugin.js') + '" "$@"\n');
	fs.chmodSync(executable, 0o755);
	configFolder = path.join(folder, 'config');
	simulator = await startSimulator({
		pluginFolder, args: ['--save-settings', '--vlc-host', 'vlc.example'],
		env: { XDG_CONFIG_HOME: configFolder, DECK_SIMULATOR_VLC_PASSWORD: PASSWORD },
	});
	browser = await launchChromium();
	page = await browser.newPage();
	await page.goto(simulator.url);
});

after(async () => {
	if (browser) await browser.close();
	if (simulator) await simulator.stop();
	fs.rmSync(folder, { recursive: true, force: true });
});

function logErrors() {
	return page.locator('#log li.error').allTextContents();
}

test('frames the application would reject show up in the log panel as errors', async () => {
	await waitFor('the plugin log line', async () => (await page.locator('#log').textContent()).includes('fake plugin ready'));
	const errors = (await logErrors()).join('\n');
	assert.match(errors, /malformed JSON/);
	assert.match(errors, /unknown event "setTitel"/);
	assert.match(errors, /setState: "state" 1 is not a state of this action/);
});

test('the page tells that the plugin exited, with its status, and restarts it', async () => {
	await page.locator(keySelector('com.brisko.vlc.next')).click();
	const status = page.locator('#plugin-status');
	await waitFor('the exit status', async () => /exited with exit status 3/.test(await status.textContent()));

	await page.getByRole('button', { name: 'Restart plugin' }).click();
	await waitFor('the plugin to register again', async () => (await status.textContent()) === 'The plugin is running and registered.');
});

test('only the deck page and peers with a handed-out UUID may connect', async () => {
	const port = new URL(simulator.url).port;
	const refused = await new Promise((resolve) => {
		const socket = new WebSocket('ws://127.0.0.1:' + port + '/deck-page', { origin: 'http://example.com' });
		socket.on('unexpected-response', (request, response) => resolve(response.statusCode));
		socket.on('open', () => resolve('open'));
		socket.on('error', () => resolve('error'));
	});
	assert.equal(refused, 403);

	const closed = await new Promise((resolve) => {
		const socket = new WebSocket('ws://127.0.0.1:' + port);
		socket.on('open', () => socket.send(JSON.stringify({ event: 'registerPlugin', uuid: 'GUESSED' })));
		socket.on('message', () => resolve('answered'));
		socket.on('close', () => resolve('closed'));
	});
	assert.equal(closed, 'closed');
	await waitFor('the refusal in the log', async () => (await logErrors()).some((line) => line.includes('did not hand out')));
});

// A page of another site that a DNS rebinding points at the simulator names its own host; a
// page that connects from the browser names its origin. Neither gets anything, and a run of
// them makes one line in the log, its count another once the simulator's own page asks again.
test('only requests for the simulator itself are answered, and a run of refusals is logged once', async () => {
	const port = new URL(simulator.url).port;
	const get = (host) => new Promise((resolve, reject) => {
		http.get({ host: '127.0.0.1', port, path: '/', headers: { Host: host } }, (response) => {
			response.resume();
			resolve(response.statusCode);
		}).on('error', reject);
	});
	const upgrade = (origin) => new Promise((resolve) => {
		const socket = new WebSocket('ws://127.0.0.1:' + port, { origin });
		socket.on('unexpected-response', (request, response) => resolve(response.statusCode));
		socket.on('open', () => { socket.close(); resolve('open'); });
		socket.on('error', () => resolve('error'));
	});
	const before = (await logErrors()).length;
	for (let i = 0; i < 20; ++i) assert.equal(await get('rebound.example:' + port), 403);
	assert.equal(await upgrade('http://rebound.example:' + port), 403);
	assert.equal(await upgrade('http://127.0.0.1:' + port), 'open');
	await waitFor('the count of the run', async () => (await logErrors()).some((line) => line.includes('refused 20 more')));
	const lines = (await logErrors()).slice(before);
	assert.equal(lines.filter((line) => line.includes('refused')).length, 2, lines.join('\n'));
	assert.match(lines[0], /refused a request for the host .*"rebound\.example:\d+"/);
	assert.equal(await get('localhost:' + port), 200);
});

test('removing a key sends willDisappear, and a new action on it willAppear', async () => {
	await page.getByRole('button', { name: 'Settings of key 2' }).click();
	await page.locator('#assign').selectOption({ label: '(no action)' });
	await waitFor('willDisappear', async () => (await page.locator('#log').textContent()).includes('willDisappear com.brisko.vlc.playpause at 1,0'));
	assert.equal(await page.locator('.key[data-index="1"]').getAttribute('data-action'), '');

	await page.locator('#assign').selectOption({ label: 'Next' });
	await waitFor('willAppear', async () => (await page.locator('#log').textContent()).includes('willAppear com.brisko.vlc.next at 1,0'));
});

test('saved global settings go to a file only the user can read, and the password to no screen', async () => {
	const file = path.join(configFolder, 'vlc-deck-simulator', 'global-settings.json');
	assert.equal(fs.statSync(file).mode & 0o777, 0o600);
	assert.deepEqual(JSON.parse(fs.readFileSync(file, 'utf8')), { vlcHost: 'vlc.example', vlcPassword: PASSWORD });
	assert.ok(!simulator.output().includes(PASSWORD));
	assert.ok(!(await page.locator('body').textContent()).includes(PASSWORD));
});

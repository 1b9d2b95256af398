'use strict';
// Shared by the simulator's browser tests: a real VLC through tools/start-vlc, the deck
// simulator as a child process, and headless Chromium as tests/browser/lib starts it.

const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
// The browser tests' one way to find and start Chromium, and their one way to the build.
const { launch: launchChromium } = require('../../../tests/browser/lib/chromium');
const paths = require('../../../tests/browser/lib/paths');

// simulator/CMakeLists.txt names the simulator beside the paths that every node test gets.
const simulatorProgram = process.env.DECK_SIMULATOR || path.join(paths.binaryDir(), 'simulator/deck-simulator');
const pluginFolder = paths.pluginFolder();
const startVlcProgram = path.join(paths.sourceDir(), 'tools/start-vlc');
const screenshotDir = paths.artifactsDir();

// A fresh folder that the caller removes (these tests make theirs in before hooks).
function temporaryFolder(name) {
	return fs.mkdtempSync(path.join(os.tmpdir(), name + '-'));
}

// A plugin folder NAME.sdPlugin in FOLDER with this manifest, whose executable runs the
// node script PEER (a file of this folder) with the options the application gives.
function pluginFolderAround(folder, name, manifest, peer) {
	const pluginFolder = path.join(folder, name + '.sdPlugin');
	fs.mkdirSync(pluginFolder);
	fs.writeFileSync(path.join(pluginFolder, 'manifest.json'), JSON.stringify(manifest));
	const executable = path.join(pluginFolder, manifest.CodePath);
	fs.writeFileSync(executable, '#!/bin/sh\nexec "' + process.execPath + '" "' + path.join(__dirname, peer) + '" "$@"\n');
	fs.chmodSync(executable, 0o755);
	return pluginFolder;
}

function delay(ms) {
	return new Promise((resolve) => setTimeout(resolve, ms));
}

// Polls until check returns a truthy value; fails after the bound with the description.
async function waitFor(description, check, timeoutMs = 20000) {
	const end = Date.now() + timeoutMs;
	let last;
	while (Date.now() < end) {
		try {
			last = await check();
			if (last) return last;
		} catch (error) {
			last = error;
		}
		await delay(150);
	}
	throw new Error('timed out waiting for ' + description + (last ? ' (last: ' + last + ')' : ''));
}

function freePort() {
	return new Promise((resolve, reject) => {
		const server = net.createServer();
		server.once('error', reject);
		server.listen(0, '127.0.0.1', () => {
			const { port } = server.address();
			server.close(() => resolve(port));
		});
	});
}

// Ends a child: SIGINT (or the given signal), then SIGKILL when it does not go in time.
function stopChild(child, signal = 'SIGINT', graceMs = 10000) {
	if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
	return new Promise((resolve) => {
		const timer = setTimeout(() => child.kill('SIGKILL'), graceMs);
		child.once('exit', () => {
			clearTimeout(timer);
			resolve();
		});
		child.kill(signal);
	});
}

function vlcRequest(port, password, query = '') {
	return new Promise((resolve, reject) => {
		const request = http.get({
			host: '127.0.0.1', port, path: '/requests/status.json' + query,
			headers: { Authorization: 'Basic ' + Buffer.from(':' + password).toString('base64') },
			timeout: 3000,
		}, (response) => {
			let body = '';
			response.setEncoding('utf8');
			response.on('data', (chunk) => { body += chunk; });
			response.on('end', () => resolve({ status: response.statusCode, body }));
		});
		request.on('timeout', () => request.destroy(new Error('VLC did not answer')));
		request.on('error', reject);
	});
}

// A real headless VLC with a fresh port, password, HOME and sample tracks; or on the given
// port with the given password, as a VLC that the user starts (again) where the deck expects it.
async function startVlc({ port: fixedPort = null, password: fixedPassword = null } = {}) {
	const folder = temporaryFolder('deck-sim-vlc');
	const password = fixedPassword || crypto.randomBytes(12).toString('hex');
	for (let attempt = 0; attempt < 3; ++attempt) {
		const port = fixedPort || await freePort();
		const output = [];
		const child = spawn(startVlcProgram, ['--port', String(port), '--media', path.join(folder, 'media')], {
			env: Object.assign({}, process.env, { HOME: path.join(folder, 'home'), VLC_HTTP_PASSWORD: password }),
			stdio: ['ignore', 'pipe', 'pipe'],
		});
		child.stdout.on('data', (chunk) => output.push(chunk));
		child.stderr.on('data', (chunk) => output.push(chunk));
		// A VLC that ends by a signal that this side did not send crashed: told as the C++
		// tests' fixture tells it (tests/support/RealVlc.h), for the test command's count.
		let stopping = false;
		child.once('exit', (code, signal) => {
			if (signal && !stopping) {
				console.error('VLC crashed by signal ' + os.constants.signals[signal] + ' (' + signal + '): process ' +
					child.pid + ', port ' + port);
			}
		});
		const stop = () => {
			stopping = true;
			return stopChild(child, 'SIGTERM');
		};
		try {
			await waitFor('VLC to answer on port ' + port, async () => {
				if (child.exitCode !== null) throw new Error('start-vlc ended: ' + Buffer.concat(output).toString());
				const answer = await vlcRequest(port, password);
				return answer.status === 200;
			}, 60000);
		} catch (error) {
			await stop();
			if (attempt === 2) throw error;
			continue;
		}
		return {
			port, password,
			// 100 ms after the call, as the plugin's first poll after a command: VLC 3.0 has been
			// seen to crash of a status read just after it moved to another item.
			status: async () => {
				await delay(100);
				return JSON.parse((await vlcRequest(port, password)).body);
			},
			stop: async () => {
				await stop();
				fs.rmSync(folder, { recursive: true, force: true });
			},
		};
	}
	throw new Error('VLC did not start');
}

// The current track's title as VLC reports it.
function titleOf(status) {
	const meta = status && status.information && status.information.category && status.information.category.meta;
	return meta ? meta.title || meta.filename || '' : '';
}

// The deck simulator on a free port; resolves once it has printed its page's URL.
async function startSimulator({ vlc = null, args = [], env = {}, pluginFolder: folder = pluginFolder } = {}) {
	const settingsArgs = vlc ? ['--vlc-host', '127.0.0.1', '--vlc-port', String(vlc.port)] : [];
	const childEnv = Object.assign({}, process.env, env);
	if (vlc) childEnv.DECK_SIMULATOR_VLC_PASSWORD = vlc.password;
	const child = spawn(simulatorProgram, ['--port', '0', '--plugin-folder', folder, ...settingsArgs, ...args], {
		env: childEnv, stdio: ['ignore', 'pipe', 'pipe'],
	});
	let output = '';
	child.stdout.setEncoding('utf8');
	child.stderr.setEncoding('utf8');
	child.stdout.on('data', (chunk) => { output += chunk; });
	child.stderr.on('data', (chunk) => { output += chunk; });
	const url = await waitFor('the simulator to print its page', () => {
		if (child.exitCode !== null) throw new Error('the simulator ended: ' + output);
		const match = /deck page: (http:\/\/127\.0\.0\.1:\d+\/)/.exec(output);
		return match && match[1];
	});
	return { url, child, output: () => output, stop: () => stopChild(child) };
}

// A real headless VLC, the simulator's deck of the given kind set up for it, and its page
// open in Chromium; closeDeck ends whatever of it was started.
//
//     let deck;
//     before(async () => { deck = await openDeckWithVlc('plus', { width: 1180, height: 900 }); });
//     after(() => closeDeck(deck));
// The simulator's own options may follow the device's (['--dials', 'delaydial']).
async function openDeckWithVlc(device, viewport, options = []) {
	const deck = {};
	try {
		deck.vlc = await startVlc();
		deck.simulator = await startSimulator({ vlc: deck.vlc, args: ['--device', device, ...options] });
		deck.browser = await launchChromium();
		deck.page = await deck.browser.newPage({ viewport });
		await deck.page.goto(deck.simulator.url);
		return deck;
	} catch (error) {
		await closeDeck(deck);
		throw error;
	}
}

// The dials of an open deck: a dial's knob and strip by its action, the text of a strip's item,
// and a wait for VLC's status to pass a check (which it returns).
//
//     const { knob, itemText, vlcShows } = dialsOf(deck);
//     await knob('com.brisko.vlc.volumedial').click();
//     await vlcShows('VLC to be muted', (status) => status.volume === 0);
function dialsOf(deck) {
	const knob = (action) => deck.page.locator('.dial[data-action="' + action + '"]');
	const strip = (action) => deck.page.locator('.strip[data-action="' + action + '"]');
	const itemText = (action, item) => strip(action).locator('[data-item="' + item + '"]').textContent();
	const vlcShows = (description, check) => waitFor(description, async () => {
		const status = await deck.vlc.status();
		return check(status) ? status : null;
	});
	return { knob, strip, itemText, vlcShows };
}

async function closeDeck(deck) {
	if (!deck) return;
	if (deck.browser) await deck.browser.close();
	if (deck.simulator) await deck.simulator.stop();
	if (deck.vlc) await deck.vlc.stop();
}

function keySelector(action) {
	return '.key[data-action="' + action + '"]';
}

module.exports = {
	delay, waitFor, freePort, temporaryFolder, pluginFolderAround, stopChild, startVlc, titleOf, startSimulator, launchChromium,
	keySelector, pluginFolder, screenshotDir, openDeckWithVlc, closeDeck, dialsOf,
};

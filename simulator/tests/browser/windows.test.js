'use strict';
// The package's Windows executable, as the Stream Deck application on Windows would start it,
// run under Wine from the simulator against a real headless VLC: it registers, a press
// reaches VLC, the play key lights up and the title key shows the title.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const paths = require('../../../tests/browser/lib/paths');
const { waitFor, titleOf, keySelector, temporaryFolder, startVlc, startSimulator, launchChromium } = require('./support');

const windowsExecutable = paths.windowsExecutable();
const wine = process.env.VSD_WINE || '';
const skip = !windowsExecutable || !wine ? 'the package holds no Windows executable, or there is no Wine' : false;

let folder;
let vlc;
let simulator;
let browser;
let page;

// The package unpacked as the application unpacks it; the simulator starts its Windows
// executable through a launcher that runs it under Wine, in the test command's prefix.
function unpackedPackage() {
	folder = temporaryFolder('deck-sim-windows');
	const result = spawnSync(paths.cmake(), ['-E', 'tar', 'xf', paths.pluginPackage()], { cwd: folder, encoding: 'utf8' });
	assert.equal(result.status, 0, result.stderr);
	const pluginFolder = path.join(folder, 'com.brisko.vlc.sdPlugin');
	const launcher = path.join(folder, 'under-wine');
	fs.writeFileSync(launcher, '#!/bin/sh\nWINEDEBUG=-all LC_CTYPE=C.UTF-8 exec "' + wine + '" "'
		+ path.join(pluginFolder, windowsExecutable) + '" "$@"\n');
	fs.chmodSync(launcher, 0o755);
	return { pluginFolder, launcher };
}

before(async () => {
	if (skip) return;
	const { pluginFolder, launcher } = unpackedPackage();
	vlc = await startVlc();
	simulator = await startSimulator({
		vlc, pluginFolder, args: ['--device', 'standard', '--platform', 'windows', '--plugin-executable', launcher],
	});
	browser = await launchChromium();
	page = await browser.newPage({ viewport: { width: 1180, height: 820 } });
	await page.goto(simulator.url);
});

after(async () => {
	if (browser) await browser.close();
	if (simulator) await simulator.stop();
	if (vlc) await vlc.stop();
	if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

test('the Windows executable registers, drives VLC and shows what it plays', { skip }, async () => {
	const status = page.locator('#plugin-status');
	await waitFor('the plugin to register', async () => (await status.textContent()) === 'The plugin is running and registered.', 60000);

	await waitFor('VLC to play its sample tracks', async () => (await vlc.status()).state === 'playing', 30000);
	await page.locator(keySelector('com.brisko.vlc.pause')).click();
	await waitFor('VLC to pause', async () => (await vlc.status()).state === 'paused');
	await waitFor('the play key to go dark', async () => (await page.locator(keySelector('com.brisko.vlc.play')).getAttribute('data-state')) === '0');

	await page.locator(keySelector('com.brisko.vlc.play')).click();
	await waitFor('VLC to play', async () => (await vlc.status()).state === 'playing');
	await waitFor('the play key to light up', async () => (await page.locator(keySelector('com.brisko.vlc.play')).getAttribute('data-state')) === '1');

	const playing = await waitFor('a title from VLC', async () => titleOf(await vlc.status()));
	await waitFor('the title key to show "' + playing + '"',
		async () => (await page.locator(keySelector('com.brisko.vlc.title') + ' .title').textContent()) === playing);
});

// The packaged plugin started the way OpenDeck starts it on Linux: from the
// unpacked folder, with the folder's name (".sdPlugin" included) as the plugin
// UUID and application information whose platform is "linux".
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const paths = require('./lib/paths');
const { FakeHost } = require('./lib/fake-host');
const { manifests } = require('./lib/manifest');
const { temporaryFolder } = require('./lib/temporary-folder');

const FOLDER_NAME = 'com.brisko.vlc.sdPlugin';
const EXIT_WAIT_MS = 15000;

function openDeckInfo(language) {
	return {
		application: { font: 'ui-sans-serif', language, platform: 'linux', platformVersion: '6.1.0', version: '7.1.0' },
		plugin: { uuid: FOLDER_NAME, version: '1.0.0.0' },
		devicePixelRatio: 0,
		colors: {},
		devices: [{ id: 'SD-1', name: 'Stream Deck', size: { rows: 3, columns: 5 }, type: 0 }],
	};
}

function exited(child) {
	return new Promise((resolve, reject) => {
		const timer = setTimeout(() => reject(new Error('the plugin did not exit')), EXIT_WAIT_MS);
		child.once('exit', (code, signal) => {
			clearTimeout(timer);
			resolve({ code, signal });
		});
	});
}

// Frames until one matches, skipping the plugin's log lines and the like.
async function frameWhere(host, predicate) {
	for (;;) {
		const frame = await host.next();
		if (predicate(frame)) {
			return frame;
		}
	}
}

for (const language of ['en', 'de']) {
	test(`runs natively from the unpacked package, language ${language}`, async (t) => {
		const plugins = temporaryFolder(t, 'vsd-opendeck');
		const unpack = spawnSync(paths.cmake(), ['-E', 'tar', 'xf', paths.pluginPackage()], { cwd: plugins, encoding: 'utf8' });
		assert.equal(unpack.status, 0, unpack.stderr);

		const folder = path.join(plugins, FOLDER_NAME);
		const { linux } = manifests(folder);
		const host = await new FakeHost().start();
		t.after(() => host.stop());

		const child = spawn(path.join(folder, linux.CodePathLin), [
			'-port', String(host.port),
			'-pluginUUID', FOLDER_NAME,
			'-registerEvent', 'registerPlugin',
			'-info', JSON.stringify(openDeckInfo(language)),
		], { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
		const output = [];
		child.stdout.on('data', (data) => output.push(data.toString()));
		child.stderr.on('data', (data) => output.push(data.toString()));
		const end = exited(child);
		t.after(() => child.kill('SIGKILL'));

		assert.deepEqual(await host.next(), { event: 'registerPlugin', uuid: FOLDER_NAME });
		await host.send({
			action: 'com.brisko.vlc.next',
			event: 'willAppear',
			context: 'KEY-1',
			device: 'SD-1',
			payload: { coordinates: { column: 0, row: 0 }, isInMultiAction: false, settings: {} },
		});
		const request = await frameWhere(host, (frame) => frame.event === 'getGlobalSettings');
		assert.equal(request.context, FOLDER_NAME);

		(await host.connected()).close();
		assert.deepEqual(await end, { code: 0, signal: null });
		assert.equal(output.join(''), '', 'the plugin wrote to its standard output or error');
	});
}

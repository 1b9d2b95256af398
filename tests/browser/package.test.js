// The distributable .streamDeckPlugin file and `cmake --install`: each must
// give a host the whole plugin folder, executable included.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const paths = require('./lib/paths');
const { temporaryFolder } = require('./lib/temporary-folder');
const { validate } = require('./lib/validator');

const FOLDER_NAME = 'com.brisko.vlc.sdPlugin';

function run(command, args, options = {}) {
	const result = spawnSync(command, args, { encoding: 'utf8', timeout: 120000, ...options });
	assert.equal(result.status, 0, `${command} ${args.join(' ')}: ${result.stdout}${result.stderr}${result.error || ''}`);
	return result;
}

// The files below a folder, as paths relative to it.
function filesBelow(root) {
	const found = [];
	const walk = (dir) => {
		for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
			const full = path.join(dir, entry.name);
			if (entry.isDirectory()) {
				walk(full);
			} else {
				found.push(path.relative(root, full));
			}
		}
	};
	walk(root);
	return found.sort();
}

function assertExecutable(file) {
	assert.ok(fs.existsSync(file), `${file} is missing`);
	assert.ok(fs.statSync(file).mode & 0o100, `${file} lost its run bit`);
}

test.describe('the .streamDeckPlugin file', () => {
	test('unpacks to the one plugin folder, which validates', (t) => {
		const unpacked = temporaryFolder(t, 'vsd-package');
		run(paths.cmake(), ['-E', 'tar', 'xf', paths.pluginPackage()], { cwd: unpacked });
		assert.deepEqual(fs.readdirSync(unpacked), [FOLDER_NAME]);
		const folder = path.join(unpacked, FOLDER_NAME);
		assertExecutable(path.join(folder, 'streamdeck-vlc'));
		const result = validate(folder);
		assert.equal(result.status, 0, result.output);
	});

	test('holds what the built folder holds', (t) => {
		const unpacked = temporaryFolder(t, 'vsd-package');
		run(paths.cmake(), ['-E', 'tar', 'xf', paths.pluginPackage()], { cwd: unpacked });
		const packed = filesBelow(path.join(unpacked, FOLDER_NAME));
		const sources = filesBelow(path.join(paths.sourceDir(), 'sdplugin'));
		assert.deepEqual(packed, [...sources, 'streamdeck-vlc'].sort());
		for (const file of ['manifest.json', 'pi/index.html', 'en.json']) {
			assert.deepEqual(
				fs.readFileSync(path.join(unpacked, FOLDER_NAME, file)),
				fs.readFileSync(path.join(paths.pluginFolder(), file)),
				file);
		}
	});
});

test('cmake --install puts the plugin folder under the prefix', (t) => {
	const prefix = temporaryFolder(t, 'vsd-install');
	run(paths.cmake(), ['--install', paths.binaryDir(), '--prefix', prefix]);
	const folder = path.join(prefix, FOLDER_NAME);
	assertExecutable(path.join(folder, 'streamdeck-vlc'));
	for (const file of ['manifest.json', 'manifest.linux.json', 'pi/index.html', 'images/plugin@2x.png']) {
		assert.ok(fs.existsSync(path.join(folder, file)), `${file} was not installed`);
	}
});

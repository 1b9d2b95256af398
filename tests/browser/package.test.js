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

// The COFF header's symbol table fields of a Windows executable: both 0 once the
// table is stripped.
function coffSymbolTable(file) {
	const image = fs.readFileSync(file);
	const pe = image.readUInt32LE(0x3c);
	assert.equal(image.toString('latin1', pe, pe + 4), 'PE\0\0', `${file} is not a PE image`);
	return { pointer: image.readUInt32LE(pe + 12), count: image.readUInt32LE(pe + 16) };
}

function unpackedPackage(t) {
	const unpacked = temporaryFolder(t, 'vsd-package');
	run(paths.cmake(), ['-E', 'tar', 'xf', paths.pluginPackage()], { cwd: unpacked });
	return unpacked;
}

test.describe('the .streamDeckPlugin file', () => {
	test('unpacks to the one plugin folder, which validates', (t) => {
		const unpacked = unpackedPackage(t);
		assert.deepEqual(fs.readdirSync(unpacked), [FOLDER_NAME]);
		const folder = path.join(unpacked, FOLDER_NAME);
		for (const executable of paths.executables()) {
			assertExecutable(path.join(folder, executable));
		}
		// With the Linux executable alone the package is OpenDeck's, which the application's
		// validator refuses for naming none of its platforms (folder.test.js checks that).
		if (paths.windowsExecutable() || paths.macExecutable()) {
			const result = validate(folder);
			assert.equal(result.status, 0, result.output);
		}
	});

	test('holds what the built folder holds', (t) => {
		const unpacked = unpackedPackage(t);
		const packed = filesBelow(path.join(unpacked, FOLDER_NAME));
		const sources = filesBelow(path.join(paths.sourceDir(), 'sdplugin'));
		assert.deepEqual(packed, [...sources, 'LICENSE', 'THIRD-PARTY-NOTICES', ...paths.executables()].sort());
		for (const file of ['manifest.json', 'pi/index.html', 'en.json', 'LICENSE', 'THIRD-PARTY-NOTICES']) {
			assert.deepEqual(
				fs.readFileSync(path.join(unpacked, FOLDER_NAME, file)),
				fs.readFileSync(path.join(paths.pluginFolder(), file)),
				file);
		}
	});
});

test('carries the license and the third-party notices of the source tree and the version in its name', (t) => {
	const unpacked = unpackedPackage(t);
	for (const file of ['LICENSE', 'THIRD-PARTY-NOTICES']) {
		assert.deepEqual(
			fs.readFileSync(path.join(unpacked, FOLDER_NAME, file)),
			fs.readFileSync(path.join(paths.sourceDir(), file)), file);
	}
	const { Version } = JSON.parse(fs.readFileSync(path.join(paths.sourceDir(), 'sdplugin', 'manifest.json'), 'utf8'));
	assert.equal(path.basename(paths.pluginPackage()), `com.brisko.vlc-${Version}.streamDeckPlugin`);
});

test('the macOS executable is packed as it was built, stripped already', { skip: !paths.macExecutable() }, (t) => {
	const packed = path.join(unpackedPackage(t), FOLDER_NAME, paths.macExecutable());
	assertExecutable(packed);
	assert.deepEqual(fs.readFileSync(packed), fs.readFileSync(path.join(paths.pluginFolder(), paths.macExecutable())));
});

test('the Windows executable is packed without its symbol table', { skip: !paths.windowsExecutable() }, (t) => {
	const packed = path.join(unpackedPackage(t), FOLDER_NAME, paths.windowsExecutable());
	assert.deepEqual(coffSymbolTable(packed), { pointer: 0, count: 0 });
	const built = fs.statSync(path.join(paths.pluginFolder(), paths.windowsExecutable())).size;
	assert.ok(fs.statSync(packed).size < built, 'the packed executable is no smaller than the built one');
});

// The VERSIONINFO resource, in the UTF-16 strings that Explorer reads: the manifest's version.
test('the Windows executable names the manifest\'s version', { skip: !paths.windowsExecutable() }, (t) => {
	const packed = fs.readFileSync(path.join(unpackedPackage(t), FOLDER_NAME, paths.windowsExecutable()));
	const { Version } = JSON.parse(fs.readFileSync(path.join(paths.sourceDir(), 'sdplugin', 'manifest.json'), 'utf8'));
	for (const key of ['FileVersion', 'ProductVersion']) {
		const entry = Buffer.from(key + '\0', 'utf16le');
		const at = packed.indexOf(entry);
		assert.ok(at > 0, `no ${key} in the version resource`);
		// The value follows its key, after padding to a 4-byte boundary.
		const value = packed.indexOf(Buffer.from(Version + '\0', 'utf16le'), at + entry.length);
		assert.ok(value > 0 && value - at - entry.length <= 4, `${key} is not ${Version}`);
	}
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

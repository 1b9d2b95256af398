// README's dependency table names what tools/install-deps installs, no more and no less:
// the Debian packages of its list (and node and npm, which it installs when they are
// missing) and the npm packages of every folder whose package-lock.json it installs.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const root = path.join(__dirname, '..', '..');

function read(file) {
	return fs.readFileSync(path.join(root, file), 'utf8');
}

// What tools/install-deps installs for a use (test, package or demo): its Debian packages
// (node and npm among them, which it installs when they are missing) and the npm packages of
// the folders whose package-lock.json it installs.
function installedFor(use) {
	const listed = spawnSync(path.join(root, 'tools/install-deps'), ['--list', use], { cwd: root, encoding: 'utf8' });
	assert.equal(listed.status, 0, listed.stderr);
	const lines = listed.stdout.split('\n').filter(Boolean).map((line) => line.split(' '));
	const debian = lines.filter(([kind]) => kind === 'debian').map(([, name]) => name);
	const npmFolders = lines.filter(([kind]) => kind === 'npm').map(([, folder]) => folder);
	return { debian, npmFolders, npm: npmFolders.flatMap(pinnedIn) };
}

// The npm packages that a folder's package.json pins (its package-lock.json by hash).
function pinnedIn(folder) {
	const manifest = JSON.parse(read(path.join(folder, 'package.json')));
	return Object.keys({ ...manifest.dependencies, ...manifest.devDependencies });
}

// The folders of the package-lock.json files that git tracks.
function lockFolders() {
	const listed = spawnSync('git', ['ls-files', '*package-lock.json'], { cwd: root, encoding: 'utf8' });
	assert.equal(listed.status, 0, listed.stderr);
	return listed.stdout.split('\n').filter(Boolean).map((lock) => path.dirname(lock));
}

// The package names in the first column of README's table under "### Dependencies".
function namedByReadme() {
	const readme = read('README.md');
	const start = readme.indexOf('### Dependencies');
	assert.ok(start >= 0, 'README has no Dependencies section');
	const section = readme.slice(start).split(/\n#{2,3} /)[0];
	const rows = section.split('\n').filter((line) => line.startsWith('| ') && !/^\|\s*Package\s*\|/.test(line));
	return rows.flatMap((row) => row.split('|')[1].split(',').map((name) => name.trim().replace(/`/g, '')));
}

test('README\'s dependency table names what tools/install-deps installs for the test command', () => {
	const { debian, npm } = installedFor('test');
	assert.deepEqual(namedByReadme().sort(), [...debian, ...npm].sort());
});

test('the test command\'s set installs every pinned npm folder', () => {
	assert.deepEqual(installedFor('test').npmFolders.sort(), lockFolders().sort());
});

// The packaging and the demo fetch only what they use: neither the test command's peers
// (VLC, Chromium, Wine, clang) for the package, nor the cross compilers and Zig for the demo.
test.describe('the smaller sets', () => {
	const everything = installedFor('test');
	const cases = [
		['package', ['g++-mingw-w64-x86-64-posix', 'llvm-14', 'libboost1.74-dev'], ['tests/browser', 'tools/zig'],
			['vlc-bin', 'chromium', 'wine', 'clang', 'libgtest-dev', 'googletest']],
		['demo', ['vlc-bin', 'ffmpeg', 'libgtest-dev', 'libboost1.74-dev'], [],
			['g++-mingw-w64-x86-64-posix', 'llvm-14', 'chromium', 'wine', 'clang', 'googletest']],
	];
	for (const [use, has, npmFolders, lacks] of cases) {
		test(use, () => {
			const set = installedFor(use);
			for (const name of set.debian) assert.ok(everything.debian.includes(name), `${name} is not in the test command's set`);
			for (const name of has) assert.ok(set.debian.includes(name), `${use} lacks ${name}`);
			for (const name of lacks) assert.ok(!set.debian.includes(name), `${use} installs ${name}`);
			assert.deepEqual(set.npmFolders.sort(), npmFolders);
		});
	}
});

test('every npm folder that tools/install-deps installs is pinned by a lock file', () => {
	const listed = spawnSync('git', ['ls-files', '*package.json'], { cwd: root, encoding: 'utf8' });
	for (const manifest of listed.stdout.split('\n').filter((file) => file && !file.includes('node_modules'))) {
		assert.ok(fs.existsSync(path.join(root, path.dirname(manifest), 'package-lock.json')), `${manifest} has no package-lock.json`);
	}
});

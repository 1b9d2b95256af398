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

// The words of the packages=( ... ) list, comments left out, and the packages it adds
// for missing commands (missing+=(name)).
function installedByScript() {
	const script = read('tools/install-deps');
	const list = script.match(/^packages=\(\n([\s\S]*?)\n\)/m);
	assert.ok(list, 'tools/install-deps has no packages=( ... ) list');
	const names = list[1].split('\n').flatMap((line) => line.replace(/#.*/, '').trim().split(/\s+/)).filter(Boolean);
	for (const [, name] of script.matchAll(/missing\+=\(([\w.+-]+)\)/g)) {
		names.push(name);
	}
	return names;
}

// The npm packages pinned by the package-lock.json files that git tracks.
function pinnedByNpm() {
	const listed = spawnSync('git', ['ls-files', '*package-lock.json'], { cwd: root, encoding: 'utf8' });
	assert.equal(listed.status, 0, listed.stderr);
	return listed.stdout.split('\n').filter(Boolean).flatMap((lock) => {
		const manifest = JSON.parse(read(path.join(path.dirname(lock), 'package.json')));
		return Object.keys({ ...manifest.dependencies, ...manifest.devDependencies });
	});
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

test('README\'s dependency table names what tools/install-deps installs', () => {
	const installed = [...installedByScript(), ...pinnedByNpm()].sort();
	assert.deepEqual(namedByReadme().sort(), installed);
});

test('every npm folder that tools/install-deps installs is pinned by a lock file', () => {
	const listed = spawnSync('git', ['ls-files', '*package.json'], { cwd: root, encoding: 'utf8' });
	for (const manifest of listed.stdout.split('\n').filter((file) => file && !file.includes('node_modules'))) {
		assert.ok(fs.existsSync(path.join(root, path.dirname(manifest), 'package-lock.json')), `${manifest} has no package-lock.json`);
	}
});

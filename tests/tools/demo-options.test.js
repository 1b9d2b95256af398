// tools/demo refuses wrong options with one line and exit status 2, before it
// installs, builds or starts anything.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

const demo = path.join(__dirname, '..', '..', 'tools', 'demo');

function run(args) {
	const result = spawnSync(demo, args, { encoding: 'utf8', timeout: 30000, env: { ...process.env, VLC_PASSWORD: '' } });
	return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

function expectRefused(args, pattern) {
	const result = run(args);
	assert.equal(result.status, 2, JSON.stringify(result));
	assert.equal(result.stdout, '', 'started something before refusing');
	const lines = result.stderr.split('\n').filter((line) => line !== '');
	assert.equal(lines.length, 1, result.stderr);
	assert.match(lines[0], pattern);
}

test('--help shows the options and exits 0', () => {
	for (const option of ['--help', '-h']) {
		const result = run([option]);
		assert.equal(result.status, 0, result.stderr);
		assert.match(result.stdout, /^usage: tools\/demo/);
		assert.match(result.stdout, /--vlc-password-file/);
		assert.equal(result.stderr, '');
	}
});

test.describe('refuses', () => {
	const cases = [
		{ args: ['--bogus'], pattern: /unknown option --bogus/ },
		{ args: ['--port'], pattern: /--port needs a value/ },
		{ args: ['--vlc-host'], pattern: /--vlc-host needs a value/ },
		{ args: ['--port', 'abc'], pattern: /--port abc is not a port from 1 to 65535/ },
		{ args: ['--port', '0'], pattern: /--port 0 is not a port/ },
		{ args: ['--port', '65536'], pattern: /--port 65536 is not a port/ },
		{ args: ['--port', '-1'], pattern: /--port -1 is not a port/ },
		{ args: ['--vlc-port', '70000'], pattern: /--vlc-port 70000 is not a port from 1 to 65535/ },
		{ args: ['--vlc-port', '80a'], pattern: /--vlc-port 80a is not a port/ },
		{ args: ['--vlc-port', ''], pattern: /--vlc-port needs a value/ },
		{ args: ['--vlc-password-file', ''], pattern: /--vlc-password-file needs a value/ },
		{ args: ['--vlc-password-file', '/nonexistent/vlc-password'], pattern: /cannot read the password file \/nonexistent\/vlc-password/ },
		{ args: ['--vlc-password-file', os.tmpdir()], pattern: /cannot read the password file/ },
		{ args: ['--device'], pattern: /--device needs a value/ },
		{ args: ['--device', 'mini'], pattern: /--device takes xl, standard or plus, not mini/ },
		{ args: ['--two-vlcs', '--no-vlc'], pattern: /--two-vlcs starts both VLCs itself/ },
		{ args: ['--two-vlcs', '--vlc-port', '8080'], pattern: /--two-vlcs starts both VLCs itself/ },
	];
	for (const { args, pattern } of cases) {
		test(JSON.stringify(args.join(' ')), () => expectRefused(args, pattern));
	}

	test('a page port that something listens on', async () => {
		const server = net.createServer();
		await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
		try {
			const { port } = server.address();
			expectRefused(['--port', String(port)], new RegExp(`port ${port} is taken`));
		} finally {
			server.close();
		}
	});

	test('the first wrong option, even after a good one', () => {
		const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'vsd-demo-')), 'password');
		fs.writeFileSync(file, 'secret\n');
		try {
			expectRefused(['--vlc-password-file', file, '--vlc-port', '0'], /--vlc-port 0 is not a port/);
		} finally {
			fs.rmSync(path.dirname(file), { recursive: true, force: true });
		}
	});
});

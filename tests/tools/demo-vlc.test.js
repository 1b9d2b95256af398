// A whole demo: it starts VLC and the deck, and says so when that VLC ends.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const path = require('path');

const demo = path.join(__dirname, '..', '..', 'tools', 'demo');

// Collects a stream's text and resolves a wait once a pattern shows in it.
function watch(stream) {
	let text = '';
	const waiters = [];
	stream.setEncoding('utf8');
	stream.on('data', (chunk) => {
		text += chunk;
		for (const waiter of waiters.splice(0)) {
			if (!waiter.check()) {
				waiters.push(waiter);
			}
		}
	});
	return {
		text: () => text,
		waitFor(pattern, timeoutMs) {
			return new Promise((resolve, reject) => {
				const timer = setTimeout(() => reject(new Error(`no ${pattern} in:\n${text}`)), timeoutMs);
				const waiter = {
					check() {
						const match = text.match(pattern);
						if (match) {
							clearTimeout(timer);
							resolve(match);
						}
						return Boolean(match);
					},
				};
				if (!waiter.check()) {
					waiters.push(waiter);
				}
			});
		},
	};
}

function alive(pid) {
	try {
		process.kill(pid, 0);
		return true;
	} catch (error) {
		return false;
	}
}

test('says so when the VLC it started stops, and stops everything on Ctrl-C', async () => {
	const child = spawn(demo, [], { detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
	const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
	const out = watch(child.stdout);
	const err = watch(child.stderr);
	try {
		await out.waitFor(/starting a headless VLC \(process (\d+)\)/, 480000);
		// The page's address, and once the plugin has registered, the same address again below
		// the plugin's first log lines.
		const [, address] = await out.waitFor(/^deck page: (\S+)$/m, 60000);
		await out.waitFor(/the deck is up: open \S+ in a browser/, 60000);
		const lines = out.text().split('\n');
		const upLine = lines.findIndex((line) => line.startsWith('demo: the deck is up: '));
		assert.ok(lines[upLine].includes(`open ${address} in a browser`), lines[upLine]);
		for (const earlier of [(line) => line.endsWith('] the plugin registered'), (line) => line.startsWith('[plugin] ')]) {
			const at = lines.findIndex(earlier);
			assert.ok(at >= 0 && at < upLine, out.text());
		}
		assert.equal(err.text().includes('has stopped'), false, err.text());
		// The VLC that the deck uses is the last one started: when another program took the port
		// meanwhile, the demo ends that VLC and starts another on a new port.
		const started = [...out.text().matchAll(/starting a headless VLC \(process (\d+)\)/g)];
		const vlcPid = started[started.length - 1][1];

		process.kill(Number(vlcPid), 'SIGTERM');
		await err.waitFor(new RegExp(`VLC started for the demo \\(process ${vlcPid}\\) has stopped`), 30000);

		// Ctrl-C reaches the whole process group.
		process.kill(-child.pid, 'SIGINT');
		const { code } = await exited;
		assert.notEqual(code, null);
		assert.equal(alive(Number(vlcPid)), false);
	} finally {
		if (child.exitCode === null) {
			process.kill(-child.pid, 'SIGKILL');
		}
	}
});

// The settings page in a real headless Chromium, connected the way the host
// connects it, to a WebSocket server that plays the host.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const paths = require('./lib/paths');
const { FakeHost } = require('./lib/fake-host');
const { launch } = require('./lib/chromium');
const { readJson } = require('./lib/manifest');

const PAGE = pathToFileURL(path.join(paths.pluginFolder(), 'pi', 'index.html')).href;
const UUID = 'PI-4F2C0A9E';
const STATE_EVENT = 'com.brisko.vlc.rpc.state';
const STORED = { vlcHost: 'localhost', vlcPort: '8081', vlcPassword: 'hunter2' };
// The width of the Stream Deck application's property inspector (and of the simulator's frame).
const INSPECTOR_WIDTH = 350;
const LANGUAGES = ['en', 'de', 'fr', 'es', 'ja', 'zh_CN'];

let browser;
test.before(async () => {
	browser = await launch();
});
test.after(async () => {
	await browser?.close();
});

// Opens the page and calls connectElgatoStreamDeckSocket as the host does.
async function openPage(t, { language = 'en', action = 'com.brisko.vlc.play', settings = {} } = {}) {
	const host = await new FakeHost().start();
	const context = await browser.newContext({ viewport: { width: INSPECTOR_WIDTH, height: 250 }, deviceScaleFactor: 2 });
	t.after(async () => {
		await context.close();
		await host.stop();
	});
	const page = await context.newPage();
	const consoleText = [];
	const pageErrors = [];
	const requests = [];
	page.on('console', (message) => consoleText.push(message.text()));
	page.on('pageerror', (error) => pageErrors.push(String(error)));
	page.on('request', (request) => requests.push(request.url()));
	await page.goto(PAGE);
	const info = {
		application: { language, platform: 'linux', version: '6.5.0' },
		plugin: { uuid: 'com.brisko.vlc', version: '1.0.0.0' },
		devicePixelRatio: 2,
		devices: [{ id: 'DEVICE-1', name: 'Stream Deck', size: { columns: 5, rows: 3 }, type: 0 }],
	};
	const actionInfo = {
		action,
		context: 'KEY-1',
		device: 'DEVICE-1',
		payload: { settings, coordinates: { column: 0, row: 0 } },
	};
	await page.evaluate(
		([port, uuid, infoText, actionText]) =>
			window.connectElgatoStreamDeckSocket(port, uuid, 'registerPropertyInspector', infoText, actionText),
		[host.port, UUID, JSON.stringify(info), JSON.stringify(actionInfo)]);
	return { page, host, consoleText, pageErrors, requests };
}

// Opens the page, takes its two opening frames and answers with the settings.
async function openWithSettings(t, settings = STORED, options = {}) {
	const opened = await openPage(t, options);
	await opened.host.next();
	await opened.host.next();
	await opened.host.send({ event: 'didReceiveGlobalSettings', payload: { settings } });
	await opened.page.waitForFunction((host) => document.getElementById('vlcHost').value === host, settings.vlcHost || '');
	return opened;
}

function stateMessage(state) {
	return {
		action: 'com.brisko.vlc.play',
		event: 'sendToPropertyInspector',
		context: 'KEY-1',
		payload: { event: STATE_EVENT, state },
	};
}

async function values(page) {
	return page.evaluate(() => ['vlcHost', 'vlcPort', 'vlcPassword'].map((id) => document.getElementById(id).value));
}

test.describe('connecting', () => {
	test('registers, then asks for the global settings', async (t) => {
		const { host, pageErrors } = await openPage(t);
		assert.deepEqual(await host.next(), { event: 'registerPropertyInspector', uuid: UUID });
		assert.deepEqual(await host.next(), { event: 'getGlobalSettings', context: UUID });
		assert.deepEqual(pageErrors, []);
	});

	test('loads nothing from outside the plugin folder', async (t) => {
		const { requests } = await openWithSettings(t);
		const folder = pathToFileURL(paths.pluginFolder()).href + '/';
		assert.ok(requests.length > 0);
		assert.deepEqual(requests.filter((url) => !url.startsWith(folder)), []);
	});

	test('fills the fields from the answer, the password masked', async (t) => {
		const { page } = await openWithSettings(t);
		assert.deepEqual(await values(page), ['localhost', '8081', 'hunter2']);
		assert.equal(await page.getAttribute('#vlcPassword', 'type'), 'password');
	});

	test('shows the defaults as hints', async (t) => {
		const { page } = await openWithSettings(t, {});
		assert.deepEqual(await values(page), ['', '', '']);
		assert.equal(await page.getAttribute('#vlcHost', 'placeholder'), '127.0.0.1');
		assert.equal(await page.getAttribute('#vlcPort', 'placeholder'), '8080');
	});

	test('shows and hides the password on request', async (t) => {
		const { page } = await openWithSettings(t);
		await page.click('#togglePassword');
		assert.equal(await page.getAttribute('#vlcPassword', 'type'), 'text');
		assert.equal(await page.textContent('#togglePassword'), 'Hide');
		await page.click('#togglePassword');
		assert.equal(await page.getAttribute('#vlcPassword', 'type'), 'password');
		assert.equal(await page.textContent('#togglePassword'), 'Show');
	});
});

test.describe('editing', () => {
	test('writes the three settings as strings once the user has typed', async (t) => {
		const { page, host, consoleText } = await openWithSettings(t);
		await page.fill('#vlcPort', '9090');
		assert.deepEqual(await host.next(), {
			event: 'setGlobalSettings',
			context: UUID,
			payload: { vlcHost: 'localhost', vlcPort: '9090', vlcPassword: 'hunter2' },
		});

		// Key by key, the page waits for a pause in the typing and then writes
		// the whole word once. The page's clock stands still until the test
		// moves it, so the pause is exact however slowly the keys arrive.
		await page.clock.install();
		await page.clock.pauseAt(Date.now() + 60000);
		await page.click('#vlcPassword');
		await page.keyboard.type('xyz');
		assert.deepEqual(await host.drain(300), [], 'wrote before the typing paused');
		await page.clock.runFor(1000);
		assert.deepEqual(await host.next(), {
			event: 'setGlobalSettings',
			context: UUID,
			payload: { vlcHost: 'localhost', vlcPort: '9090', vlcPassword: 'hunter2xyz' },
		});
		assert.deepEqual(await host.drain(300), []);

		assert.ok(consoleText.every((line) => !line.includes('hunter2')), 'the password reached the console');
	});

	const cases = [
		{ name: 'an empty host stores the hinted address', field: '#vlcHost', value: '', expected: { vlcHost: '127.0.0.1' } },
		{ name: 'an empty port stores the hinted port', field: '#vlcPort', value: '', expected: { vlcPort: '8080' } },
		{ name: 'blanks around the host are dropped', field: '#vlcHost', value: '  127.0.0.1 ', expected: { vlcHost: '127.0.0.1' } },
		{ name: 'the password is stored exactly as typed', field: '#vlcPassword', value: ' p ä ss ', expected: { vlcPassword: ' p ä ss ' } },
		{ name: 'an empty password stays empty', field: '#vlcPassword', value: '', expected: { vlcPassword: '' } },
		{
			name: 'other members of the global settings are kept',
			stored: { ...STORED, theme: 'dark' },
			field: '#vlcPort', value: '8082', expected: { vlcPort: '8082', theme: 'dark' },
		},
	];
	for (const testCase of cases) {
		test(testCase.name, async (t) => {
			const stored = testCase.stored || STORED;
			const { page, host } = await openWithSettings(t, stored);
			await page.fill(testCase.field, testCase.value);
			const frame = await host.next();
			assert.equal(frame.event, 'setGlobalSettings');
			assert.deepEqual(frame.payload, { ...stored, ...testCase.expected });
		});
	}

	test('writes nothing before the stored settings are known, then keeps both', async (t) => {
		const { page, host } = await openPage(t);
		await host.next();
		await host.next();
		await page.fill('#vlcHost', 'localhost');
		await page.keyboard.press('Tab');
		assert.deepEqual(await host.drain(1000), [], 'wrote settings it had not read');

		await host.send({ event: 'didReceiveGlobalSettings', payload: { settings: { vlcPort: '8081', vlcPassword: 'hunter2' } } });
		assert.deepEqual(await host.next(), {
			event: 'setGlobalSettings',
			context: UUID,
			payload: { vlcHost: 'localhost', vlcPort: '8081', vlcPassword: 'hunter2' },
		});
		assert.deepEqual(await values(page), ['localhost', '8081', 'hunter2']);
	});
});

test.describe('the status line', () => {
	const english = readJson(path.join(paths.pluginFolder(), 'en.json')).Localization;
	// The plugin's texts are shown in the page's words; any other text as it came.
	const cases = [
		{ state: 'Connection Successful', shown: english['state.connected'], kind: 'ok', color: 'rgb(76, 217, 100)' },
		{ state: 'Authentication to VLC Server failed.', shown: english['state.unauthorized'], kind: 'error',
			color: 'rgb(255, 92, 92)' },
		{ state: 'Received Unknown Error from Server.', shown: english['state.unknownError'], kind: 'error',
			color: 'rgb(255, 92, 92)' },
		{ state: 'Error connecting to VLC Server.', shown: english['state.connectionError'], kind: 'error',
			color: 'rgb(255, 92, 92)' },
		{ state: 'Something new.', shown: 'Something new.', kind: 'error', color: 'rgb(255, 92, 92)' },
		{ state: '', shown: '', kind: 'error', color: 'rgb(255, 92, 92)' },
		{ state: '<img src=x onerror="document.title=1">', shown: '<img src=x onerror="document.title=1">', kind: 'error',
			color: 'rgb(255, 92, 92)' },
	];
	for (const { state, shown: expected, kind, color } of cases) {
		test(`shows ${JSON.stringify(state)} in ${kind === 'ok' ? 'green' : 'red'}`, async (t) => {
			const { page, host } = await openWithSettings(t);
			await host.send(stateMessage(state));
			await page.waitForFunction((kindName) => document.getElementById('status').classList.contains(kindName), kind);
			const shown = await page.evaluate(() => {
				const status = document.getElementById('status');
				return { text: status.textContent, children: status.children.length, color: getComputedStyle(status).color };
			});
			assert.deepEqual(shown, { text: expected, children: 0, color });
		});
	}

	test('folds the set-up hint away once VLC answers, and opens it when VLC stops answering', async (t) => {
		const { page, host } = await openWithSettings(t);
		const hintOpen = () => page.evaluate(() => document.getElementById('setupHint').open);
		assert.equal(await hintOpen(), true);
		const steps = [
			{ state: 'Error connecting to VLC Server.', open: true },
			{ state: 'Connection Successful', open: false },
			{ state: 'Connection Successful', open: false },
			{ state: 'Authentication to VLC Server failed.', open: true },
			{ state: 'Connection Successful', open: false },
		];
		for (const { state, open } of steps) {
			await host.send(stateMessage(state));
			await page.waitForFunction((wanted) => document.getElementById('setupHint').open === wanted, open);
		}
		// Opened by hand while connected, it stays open as the next answers come.
		await page.click('#setupHint summary');
		await host.send(stateMessage('Connection Successful'));
		await host.send({ event: 'didReceiveGlobalSettings', payload: { settings: { ...STORED, vlcHost: '127.0.0.1' } } });
		await page.waitForFunction(() => document.getElementById('vlcHost').value === '127.0.0.1');
		assert.equal(await hintOpen(), true);
	});

	test('follows the latest state and ignores other messages', async (t) => {
		const { page, host } = await openWithSettings(t);
		await host.send(stateMessage('Error connecting to VLC Server.'));
		await host.send(stateMessage('Connection Successful'));
		await page.waitForFunction(() => document.getElementById('status').classList.contains('ok'));
		await host.send({ event: 'sendToPropertyInspector', context: 'KEY-1', payload: { event: 'something.else', state: 'nope' } });
		await host.send({ event: 'sendToPropertyInspector', context: 'KEY-1', payload: { event: STATE_EVENT, state: 42 } });
		await host.send({ event: 'didReceiveSettings', payload: { settings: {} } });
		// Frames are handled in order: once this one shows, the three above have been handled.
		await host.send({ event: 'didReceiveGlobalSettings', payload: { settings: { ...STORED, vlcHost: '127.0.0.1' } } });
		await page.waitForFunction(() => document.getElementById('vlcHost').value === '127.0.0.1');
		assert.equal(await page.textContent('#status'), english['state.connected']);
		assert.deepEqual(await values(page), ['127.0.0.1', '8081', 'hunter2']);
	});

	test('looks like the host\'s own pages (screenshot for the README)', async (t) => {
		const { page, host } = await openWithSettings(t);
		await host.send(stateMessage('Connection Successful'));
		await page.waitForFunction(() => document.getElementById('status').classList.contains('ok'));
		const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
		assert.equal(background, 'rgb(45, 45, 45)');
		fs.mkdirSync(paths.artifactsDir(), { recursive: true });
		await page.screenshot({ path: path.join(paths.artifactsDir(), 'property-inspector.png'), fullPage: true });
	});
});

test.describe('languages', () => {
	const cases = [
		{ language: 'en', file: 'en', password: 'Password' },
		{ language: 'de', file: 'de', password: 'Passwort' },
		{ language: 'fr', file: 'fr', password: 'Mot de passe' },
		{ language: 'es', file: 'es', password: 'Contraseña' },
		{ language: 'ja', file: 'ja', password: 'パスワード' },
		{ language: 'zh_CN', file: 'zh_CN', password: '密码' },
		{ language: 'de_AT', file: 'de', password: 'Passwort' },
		{ language: 'ko', file: 'en', password: 'Password' },
	];
	for (const { language, file, password } of cases) {
		test(`labels the page in ${file} for the language ${language}`, async (t) => {
			const strings = readJson(path.join(paths.pluginFolder(), `${file}.json`)).Localization;
			const { page, host } = await openPage(t, { language });
			await page.waitForFunction((expected) => document.querySelector('label[for=vlcPassword]').textContent === expected, password);
			const shown = () => page.evaluate(() => ({
				host: document.querySelector('label[for=vlcHost]').textContent,
				toggle: document.getElementById('togglePassword').textContent,
				status: document.getElementById('status').textContent,
				hintTitle: document.querySelector('#setupHint summary').textContent,
				hint: document.querySelector('#setupHint p').textContent,
			}));
			const labels = { host: strings.Host, toggle: strings.Show, hintTitle: strings.setupHintTitle, hint: strings.webInterfaceHint };
			assert.deepEqual(await shown(), { ...labels, status: strings['Waiting for VLC…'] });
			// The state message's English text, in the host's language.
			await host.send(stateMessage('Received Unknown Error from Server.'));
			await page.waitForFunction(() => document.getElementById('status').classList.contains('error'));
			assert.deepEqual(await shown(), { ...labels, status: strings['state.unknownError'] });
		});
	}
});

test.describe('the diagnosis', () => {
	const english = readJson(path.join(paths.pluginFolder(), 'en.json')).Localization;
	const DIAGNOSIS_EVENT = 'com.brisko.vlc.rpc.diagnosis';

	function diagnosisMessage(diagnosis, host = '192.168.1.20', port = '8080') {
		return {
			action: DIAGNOSIS_EVENT,
			event: 'sendToPropertyInspector',
			context: 'KEY-1',
			payload: { event: DIAGNOSIS_EVENT, case: diagnosis, host, port },
		};
	}

	async function shownDiagnosis(page) {
		return page.evaluate(() => {
			const element = document.getElementById('diagnosis');
			return { hidden: element.hidden, visible: element.offsetParent !== null, text: element.textContent };
		});
	}

	const cases = [
		{ case: 'unreachable', text: english['diagnosis.unreachable'].replace('{address}', '192.168.1.20:8080') },
		{ case: 'passwordRefused', text: english['diagnosis.passwordRefused'] },
		{ case: 'noPassword', text: english['diagnosis.noPassword'] },
		{ case: 'notVlc', text: english['diagnosis.notVlc'].replace('{address}', '192.168.1.20:8080') },
		{ case: 'unreachable', host: 'fe80::1', port: '9090', text: english['diagnosis.unreachable'].replace('{address}', '[fe80::1]:9090') },
		{ case: 'nameNotFound', host: 'vlc.lcoal', text: english['diagnosis.nameNotFound'].replace('{host}', 'vlc.lcoal') },
		{ case: 'hostInvalid', host: 'vlc local', text: english.hostInvalid },
		{ case: 'passwordTooLong', text: english.passwordTooLong },
	];
	for (const testCase of cases) {
		test(`tells the user what to do: ${testCase.case} ${testCase.host || ''}`, async (t) => {
			const { page, host } = await openWithSettings(t);
			await host.send(diagnosisMessage(testCase.case, testCase.host, testCase.port));
			await page.waitForFunction(() => !document.getElementById('diagnosis').hidden);
			assert.deepEqual(await shownDiagnosis(page), { hidden: false, visible: true, text: testCase.text });
			assert.ok(!testCase.text.includes('{address}') && !testCase.text.includes('{host}'));
		});
	}

	test('hides the advice once VLC answers, and for a case it does not know', async (t) => {
		const { page, host } = await openWithSettings(t);
		for (const next of ['ok', 'somethingNew']) {
			await host.send(diagnosisMessage('passwordRefused'));
			await page.waitForFunction(() => !document.getElementById('diagnosis').hidden);
			await host.send(diagnosisMessage(next));
			await page.waitForFunction(() => document.getElementById('diagnosis').hidden);
			assert.deepEqual(await shownDiagnosis(page), { hidden: true, visible: false, text: '' }, next);
		}
	});

	test('shows the state beside the advice', async (t) => {
		const { page, host } = await openWithSettings(t);
		await host.send(stateMessage('Authentication to VLC Server failed.'));
		await host.send(diagnosisMessage('passwordRefused'));
		await page.waitForFunction(() => !document.getElementById('diagnosis').hidden);
		assert.equal(await page.textContent('#status'), english['state.unauthorized']);
	});

	test('names the VLC of another web interface, and VLC 3\'s version on the status line', async (t) => {
		const { page, host } = await openWithSettings(t);
		await host.send(stateMessage('Connection Successful'));
		await host.send({ ...diagnosisMessage('otherVersion'),
			payload: { ...diagnosisMessage('otherVersion').payload, version: '4.0.0-dev Otto Chriek', apiversion: 4 } });
		await page.waitForFunction(() => !document.getElementById('diagnosis').hidden);
		assert.equal(await page.textContent('#diagnosis'), english['diagnosis.otherVersion']
			.replace('{version}', '4.0.0-dev Otto Chriek').replace('{address}', '192.168.1.20:8080').replace('{apiversion}', '4'));
		await host.send({ ...diagnosisMessage('ok'), payload: { ...diagnosisMessage('ok').payload, version: '3.0.24 Vetinari' } });
		await page.waitForFunction(() => document.getElementById('diagnosis').hidden);
		assert.equal(await page.textContent('#status'), english['state.connectedVersion'].replace('{version}', '3.0.24 Vetinari'));
		// A VLC that names no version: the plain connected text.
		await host.send(diagnosisMessage('ok'));
		await page.waitForFunction((text) => document.getElementById('status').textContent === text, english['state.connected']);
	});

	test('speaks the host\'s language', async (t) => {
		const german = readJson(path.join(paths.pluginFolder(), 'de.json')).Localization;
		const { page, host } = await openPage(t, { language: 'de' });
		await host.next();
		await host.next();
		await host.send(diagnosisMessage('notVlc', 'localhost', '8081'));
		await page.waitForFunction(() => !document.getElementById('diagnosis').hidden);
		assert.equal(await page.textContent('#diagnosis'), german['diagnosis.notVlc'].replace('{address}', 'localhost:8081'));
	});
});

test.describe('setting VLC up on this computer', () => {
	const english = readJson(path.join(paths.pluginFolder(), 'en.json')).Localization;
	const DIAGNOSIS_EVENT = 'com.brisko.vlc.rpc.diagnosis';
	const RESULT_EVENT = 'com.brisko.vlc.rpc.setUpVlcResult';
	const LOCAL = { vlcHost: '127.0.0.1', vlcPort: '8080', vlcPassword: 'hunter2' };

	function diagnosisMessage(diagnosis, { host = '127.0.0.1', player } = {}) {
		const payload = { event: DIAGNOSIS_EVENT, case: diagnosis, host, port: '8080' };
		if (player) {
			payload.player = player;
		}
		return { action: DIAGNOSIS_EVENT, event: 'sendToPropertyInspector', context: 'KEY-1', payload };
	}

	function resultMessage(result, more = {}) {
		return {
			action: RESULT_EVENT,
			event: 'sendToPropertyInspector',
			context: 'KEY-1',
			payload: { event: RESULT_EVENT, result, vlcRuns: false, everyAddress: false, file: '/home/me/.config/vlc/vlcrc', ...more },
		};
	}

	// Whether the button shows once the page has heard the messages: the key's settings sent after
	// them show in its fields once the page has read them all.
	async function buttonShown(t, settings, messages) {
		const { page, host } = await openWithSettings(t, settings);
		for (const message of messages) {
			await host.send(message);
		}
		await host.send({ event: 'didReceiveSettings', action: 'com.brisko.vlc.play', context: 'KEY-1',
			payload: { settings: { seconds: 37 } } });
		await page.waitForFunction(() => document.getElementById('seconds').value === '37');
		return page.evaluate(() => {
			const section = document.getElementById('vlcSetup');
			return !section.hidden && section.offsetParent !== null;
		});
	}

	const further = { id: 'a1b2c3d4', name: 'Kitchen', host: '127.0.0.1', port: '8081', password: 'p' };
	const cases = [
		{ name: 'no password yet: the plugin asks VLC nothing', settings: { vlcHost: '127.0.0.1' }, messages: [], shown: true },
		{ name: 'no settings at all (127.0.0.1 by default)', settings: {}, messages: [], shown: true },
		{ name: 'nothing answers', settings: LOCAL, messages: [diagnosisMessage('unreachable')], shown: true },
		{ name: 'VLC runs with its web interface off', settings: LOCAL, messages: [diagnosisMessage('webInterfaceOff')], shown: true },
		{ name: 'VLC has no password', settings: LOCAL, messages: [diagnosisMessage('noPassword')], shown: true },
		{ name: 'localhost', settings: { ...LOCAL, vlcHost: 'localhost' }, messages: [diagnosisMessage('unreachable')], shown: true },
		{ name: 'IPv6 loopback', settings: { ...LOCAL, vlcHost: '::1' }, messages: [diagnosisMessage('unreachable')], shown: true },
		{ name: 'VLC answers', settings: LOCAL, messages: [diagnosisMessage('ok')], shown: false },
		{ name: 'VLC refuses the password typed', settings: LOCAL, messages: [diagnosisMessage('passwordRefused')], shown: false },
		{ name: 'something else answers', settings: LOCAL, messages: [diagnosisMessage('notVlc')], shown: false },
		{ name: 'nothing heard yet with a password', settings: LOCAL, messages: [], shown: false },
		{ name: 'another computer\'s VLC', settings: { ...LOCAL, vlcHost: '192.168.1.20' }, messages: [diagnosisMessage('unreachable', { host: '192.168.1.20' })], shown: false },
		{ name: 'another computer without a password', settings: { vlcHost: 'vlc.local' }, messages: [], shown: false },
		{ name: 'only a further player is unreached', settings: { ...LOCAL, vlcPlayers: [further] },
			messages: [diagnosisMessage('ok'), diagnosisMessage('unreachable', { player: further.id })], shown: false },
	];
	for (const testCase of cases) {
		test(`${testCase.shown ? 'offers' : 'does not offer'} the button: ${testCase.name}`, async (t) => {
			assert.equal(await buttonShown(t, testCase.settings, testCase.messages), testCase.shown);
		});
	}

	test('shows the button with its line, and the advice of VLC running with its web interface off', async (t) => {
		const { page, host } = await openWithSettings(t, LOCAL);
		await host.send(diagnosisMessage('webInterfaceOff'));
		await page.waitForFunction(() => !document.getElementById('vlcSetup').hidden);
		assert.equal(await page.textContent('#diagnosis'), english['diagnosis.webInterfaceOff']);
		assert.equal(await page.textContent('#setUpVlc'), english['setup.button']);
		assert.equal(await page.textContent('#setupWhat'), english['setup.what']);
		assert.equal(await page.textContent('label:has(#everyAddress)'), ' ' + english['setup.everyAddress']);
		assert.equal(await page.isChecked('#everyAddress'), false);
		// The button goes once VLC answers.
		await host.send(diagnosisMessage('ok'));
		await page.waitForFunction(() => document.getElementById('vlcSetup').hidden);
	});

	test('a press, and only a press, asks the plugin, after the fields are saved', async (t) => {
		const { page, host } = await openWithSettings(t, { vlcHost: '127.0.0.1' });
		assert.deepEqual(await host.drain(300), []);
		await page.fill('#vlcPort', '8090');
		await page.click('#setUpVlc');
		assert.deepEqual(await host.next(), {
			event: 'setGlobalSettings',
			context: UUID,
			payload: { vlcHost: '127.0.0.1', vlcPort: '8090', vlcPassword: '' },
		});
		assert.deepEqual(await host.next(), {
			event: 'sendToPlugin',
			action: 'com.brisko.vlc.play',
			context: UUID,
			payload: { event: 'com.brisko.vlc.rpc.setUpVlc', everyAddress: false },
		});
		// The button waits for the answer.
		assert.equal(await page.isDisabled('#setUpVlc'), true);
		await host.send(resultMessage('done'));
		await page.waitForFunction(() => !document.getElementById('setUpVlc').disabled);
		await page.check('#everyAddress');
		assert.deepEqual(await host.drain(300), []);
		await page.click('#setUpVlc');
		assert.deepEqual((await host.next()).payload, { event: 'com.brisko.vlc.rpc.setUpVlc', everyAddress: true });
	});

	const results = [
		{ name: 'done while VLC runs', result: 'done', more: { vlcRuns: true },
			text: english['setup.doneRestart'] + ' ' + english['setup.saveWarning'], problem: false },
		{ name: 'done while VLC does not run', result: 'done', more: {}, text: english['setup.done'], problem: false },
		{ name: 'a file VLC did not write', result: 'notVlcFile', more: {},
			text: english['setup.notVlcFile'].replace('{file}', '/home/me/.config/vlc/vlcrc'), problem: true },
		{ name: 'another VLC', result: 'otherVersion', more: { version: '4.0.0-dev' },
			text: english['setup.otherVersion'].replace('{file}', '/home/me/.config/vlc/vlcrc').replace('{version}', '4.0.0-dev'), problem: true },
		{ name: 'an unreadable file', result: 'unreadable', more: {},
			text: english['setup.unreadable'].replace('{file}', '/home/me/.config/vlc/vlcrc'), problem: true },
		{ name: 'a folder that cannot be written', result: 'notWritable', more: {},
			text: english['setup.notWritable'].replace('{file}', '/home/me/.config/vlc/vlcrc'), problem: true },
		{ name: 'another computer', result: 'notThisComputer', more: { file: '' }, text: english['setup.notThisComputer'], problem: true },
		{ name: 'a value VLC cannot take', result: 'badValue', more: { file: '' }, text: english['setup.badValue'], problem: true },
		{ name: 'no folder', result: 'noFolder', more: { file: '' }, text: english['setup.noFolder'], problem: true },
		{ name: 'no random numbers', result: 'noRandom', more: { file: '' }, text: english['setup.noRandom'], problem: true },
		{ name: 'no settings yet', result: 'settingsUnknown', more: { file: '' }, text: english['setup.settingsUnknown'], problem: true },
	];
	for (const testCase of results) {
		test(`says what came of it: ${testCase.name}`, async (t) => {
			const { page, host } = await openWithSettings(t, { vlcHost: '127.0.0.1' });
			await page.click('#setUpVlc');
			await host.send(resultMessage(testCase.result, testCase.more));
			await page.waitForFunction(() => !document.getElementById('setupResult').hidden);
			assert.equal(await page.textContent('#setupResult'), testCase.text);
			assert.ok(!/[{}]/.test(testCase.text));
			assert.equal(await page.evaluate(() => document.getElementById('setupResult').classList.contains('problem')), testCase.problem);
		});
	}

	test('looks like the rest of the page, the button whole at the inspector\'s width (screenshot)', async (t) => {
		const { page, host } = await openWithSettings(t, { vlcHost: '127.0.0.1' }, { language: 'de' });
		await host.send(diagnosisMessage('webInterfaceOff'));
		await host.send(resultMessage('done', { vlcRuns: true }));
		await page.waitForFunction(() => !document.getElementById('setupResult').hidden);
		const button = await page.evaluate(() => {
			const element = document.getElementById('setUpVlc');
			return { fits: element.scrollWidth <= element.clientWidth, right: element.getBoundingClientRect().right };
		});
		assert.ok(button.fits, 'the button\'s label is cut');
		assert.ok(button.right <= INSPECTOR_WIDTH, `the button ends at ${button.right}`);
		fs.mkdirSync(paths.artifactsDir(), { recursive: true });
		await page.screenshot({ path: path.join(paths.artifactsDir(), 'property-inspector-setup.png'), fullPage: true });
	});

	for (const language of LANGUAGES) {
		test(`speaks ${language}`, async (t) => {
			const strings = readJson(path.join(paths.pluginFolder(), `${language}.json`)).Localization;
			const { page, host } = await openWithSettings(t, { vlcHost: '127.0.0.1' }, { language });
			await page.waitForFunction(() => !document.getElementById('vlcSetup').hidden);
			assert.equal(await page.textContent('#setUpVlc'), strings['setup.button']);
			assert.equal(await page.textContent('#setupWhat'), strings['setup.what']);
			await host.send(resultMessage('done', { vlcRuns: true }));
			await page.waitForFunction(() => !document.getElementById('setupResult').hidden);
			assert.equal(await page.textContent('#setupResult'), strings['setup.doneRestart'] + ' ' + strings['setup.saveWarning']);
		});
	}
});

test.describe('the address fields', () => {
	const english = readJson(path.join(paths.pluginFolder(), 'en.json')).Localization;
	const refused = ['0', '65536', '99999', '80a', '-1', '8 080', '123456'];
	for (const port of refused) {
		test(`stores no port ${JSON.stringify(port)} and says why`, async (t) => {
			const { page, host } = await openWithSettings(t);
			await page.fill('#vlcPort', port);
			await page.keyboard.press('Tab');
			assert.deepEqual(await host.drain(1000), [], 'stored a port that is none');
			assert.equal(await page.isVisible('#portProblem'), true);
			assert.equal(await page.getAttribute('#vlcPort', 'aria-invalid'), 'true');

			await page.fill('#vlcPort', '65535');
			assert.deepEqual((await host.next()).payload, { ...STORED, vlcPort: '65535' });
			assert.equal(await page.isVisible('#portProblem'), false);
		});
	}

	test('stores a port with leading zeros as its number', async (t) => {
		const { page, host } = await openWithSettings(t);
		await page.fill('#vlcPort', '08080');
		assert.deepEqual((await host.next()).payload, { ...STORED, vlcPort: '8080' });
	});

	const hosts = [
		{ typed: 'http://192.168.1.20:9090/', host: '192.168.1.20', port: '9090' },
		{ typed: 'https://vlc.local:8443', host: 'vlc.local', port: '8443' },
		{ typed: 'http://vlc.local/', host: 'vlc.local', port: STORED.vlcPort },
		{ typed: 'vlc.local:8082', host: 'vlc.local', port: '8082' },
		{ typed: '[::1]:8083', host: '::1', port: '8083' },
		{ typed: 'fe80::1', host: 'fe80::1', port: STORED.vlcPort },
	];
	for (const { typed, host: hostName, port } of hosts) {
		test(`reads the host ${typed} as host ${hostName} and port ${port}`, async (t) => {
			const { page, host } = await openWithSettings(t);
			await page.fill('#vlcHost', typed);
			await page.keyboard.press('Tab');
			assert.deepEqual((await host.next()).payload, { ...STORED, vlcHost: hostName, vlcPort: port });
			assert.deepEqual(await values(page), [hostName, port, STORED.vlcPassword]);
			assert.deepEqual(await host.drain(600), []);
		});
	}

	// What could write into the plugin's requests is never stored: the field says why, and
	// the next valid host is stored as usual.
	const badHosts = ['vlc local', '::ffff:127.0.0.1%0 X-Injected: yes', 'fe80::1%eth 0', 'vlc..local', '1:2:3',
		'::1%', 'vlç.local', '[::1', '::ffff:1.2.3.999'];
	for (const typed of badHosts) {
		test(`stores no host ${JSON.stringify(typed)} and says why`, async (t) => {
			const { page, host } = await openWithSettings(t);
			await page.fill('#vlcHost', typed);
			await page.keyboard.press('Tab');
			assert.deepEqual(await host.drain(1000), [], 'stored a host that is none');
			assert.equal(await page.isVisible('#hostProblem'), true);
			assert.equal(await page.textContent('#hostProblem'), english.hostInvalid);
			assert.equal(await page.getAttribute('#vlcHost', 'aria-invalid'), 'true');

			await page.fill('#vlcHost', 'fe80::1%eth0');
			assert.deepEqual((await host.next()).payload, { ...STORED, vlcHost: 'fe80::1%eth0' });
			assert.equal(await page.isVisible('#hostProblem'), false);
		});
	}

	test('takes the hosts the plugin takes', async (t) => {
		const { page, host } = await openWithSettings(t);
		for (const typed of ['vlc.local.', 'living-room_pc', '127.1', '::ffff:127.0.0.1', '2001:db8::8a2e:370:7334', 'fe80::1%en0.5_a-b']) {
			await page.fill('#vlcHost', typed);
			assert.deepEqual((await host.next()).payload, { ...STORED, vlcHost: typed }, typed);
		}
	});

	test('stores no password longer than the plugin takes, and says why', async (t) => {
		const { page, host } = await openWithSettings(t);
		await page.fill('#vlcPassword', 'p'.repeat(257));
		await page.keyboard.press('Tab');
		assert.deepEqual(await host.drain(1000), [], 'stored a password that is too long');
		assert.equal(await page.textContent('#passwordProblem'), english.passwordTooLong);
		assert.equal(await page.isVisible('#passwordProblem'), true);
		await page.fill('#vlcPassword', 'p'.repeat(256));
		assert.deepEqual((await host.next()).payload, { ...STORED, vlcPassword: 'p'.repeat(256) });
		assert.equal(await page.isVisible('#passwordProblem'), false);
	});

	test('a URL with a port that is none stores nothing', async (t) => {
		const { page, host } = await openWithSettings(t);
		await page.fill('#vlcHost', 'http://vlc.local:70000/');
		await page.keyboard.press('Tab');
		assert.deepEqual(await host.drain(1000), []);
		assert.equal(await page.isVisible('#portProblem'), true);
	});
});

test.describe('the settings of a dial', () => {
	const VOLUME_DIAL = 'com.brisko.vlc.volumedial';
	const SEEK_DIAL = 'com.brisko.vlc.seekdial';

	// Opens the page for a dial and takes its two opening frames.
	async function openDial(t, options) {
		const opened = await openPage(t, options);
		await opened.host.next();
		await opened.host.next();
		return opened;
	}

	test('a key has no step to set', async (t) => {
		const { page } = await openDial(t);
		assert.equal(await page.isHidden('#dialStepRow'), true);
	});

	const VOLUME_UP = 'com.brisko.vlc.volumeup';
	const VOLUME_DOWN = 'com.brisko.vlc.volumedown';
	for (const [language, action, label, hint] of [
		['en', VOLUME_DIAL, 'Step per tick (%)', '5'], ['en', SEEK_DIAL, 'Seconds per tick', '5'],
		['de', SEEK_DIAL, 'Sekunden pro Raste', '5'], ['en', VOLUME_UP, 'Step (256 is 100 %)', '10'],
		['fr', VOLUME_DOWN, 'Pas (256 font 100 %)', '10'],
	]) {
		test(`a ${action} in ${language} shows its step, labelled, with the default as hint`, async (t) => {
			const setting = action === SEEK_DIAL ? 'seconds' : 'step';
			const { page, pageErrors } = await openDial(t, { language, action, settings: { [setting]: 10 } });
			assert.equal(await page.isVisible('#dialStepRow'), true);
			assert.equal(await page.textContent('#dialStepLabel'), label);
			assert.equal(await page.inputValue('#dialStep'), '10');
			assert.equal(await page.getAttribute('#dialStep', 'placeholder'), hint);
			assert.deepEqual(pageErrors, []);
		});
	}

	test('writes a volume key\'s step in VLC\'s units, up to 256, and its default when emptied', async (t) => {
		const { page, host } = await openDial(t, { action: VOLUME_UP, settings: { step: 10 } });
		await page.fill('#dialStep', '256');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { step: 256 } });
		await page.fill('#dialStep', '');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { step: 10 } });
	});

	test('writes the step as a number into the dial\'s own settings, keeping the others', async (t) => {
		const { page, host } = await openDial(t, { action: VOLUME_DIAL, settings: { step: 10, other: 'kept' } });
		await page.fill('#dialStep', '20');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { step: 20, other: 'kept' } });
		await page.fill('#dialStep', '');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { step: 5, other: 'kept' } });
	});

	const english = readJson(path.join(paths.pluginFolder(), 'en.json')).Localization;
	for (const [action, typed, max] of [[VOLUME_DIAL, '0', 100], [VOLUME_DIAL, '101', 100], [VOLUME_DIAL, '2.5', 100],
		[VOLUME_DIAL, 'loud', 100], [VOLUME_DIAL, '-3', 100], [VOLUME_UP, '257', 256], [SEEK_DIAL, '3601', 3600]]) {
		test(`stores no step ${JSON.stringify(typed)} for ${action}, and says why`, async (t) => {
			const { page, host } = await openDial(t, { action });
			await page.fill('#dialStep', typed);
			await page.locator('#dialStep').blur();
			assert.deepEqual(await host.drain(800), []);
			assert.equal(await page.getAttribute('#dialStep', 'aria-invalid'), 'true');
			assert.equal(await page.textContent('#dialStepProblem'), english.stepInvalid.replace('{max}', String(max)));
			assert.equal(await page.isVisible('#dialStepProblem'), true);
			await page.fill('#dialStep', '3');
			await host.next();
			assert.equal(await page.isVisible('#dialStepProblem'), false);
		});
	}

	test('takes a step of up to an hour for the seek dial', async (t) => {
		const { page, host } = await openDial(t, { action: SEEK_DIAL });
		await page.fill('#dialStep', '3600');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { seconds: 3600 } });
	});

	test('shows settings that change elsewhere', async (t) => {
		const { page, host } = await openDial(t, { action: SEEK_DIAL, settings: { seconds: 10 } });
		await host.send({ event: 'didReceiveSettings', action: SEEK_DIAL, context: 'KEY-1', payload: { settings: { seconds: 30 } } });
		await page.waitForFunction(() => document.getElementById('dialStep').value === '30');
	});
});

test.describe('the key\'s own section', () => {
	// The fields each action shows below the connection, every one its player; the others are hidden.
	const SECTIONS = [
		{ action: 'com.brisko.vlc.play', fields: ['player', 'pressMode'] },
		{ action: 'com.brisko.vlc.pause', fields: ['player', 'pressMode'] },
		{ action: 'com.brisko.vlc.playpause', fields: ['player'] },
		{ action: 'com.brisko.vlc.stop', fields: ['player'] },
		{ action: 'com.brisko.vlc.seekback', fields: ['player', 'seconds'] },
		{ action: 'com.brisko.vlc.seekforward', fields: ['player', 'seconds'] },
		{ action: 'com.brisko.vlc.time', fields: ['player', 'show'] },
		{ action: 'com.brisko.vlc.speed', fields: ['player', 'step'] },
		{ action: 'com.brisko.vlc.hotkey', fields: ['player', 'hotkey'] },
		{ action: 'com.brisko.vlc.title', fields: ['player', 'coverArt', 'scroll', 'artist'] },
		{ action: 'com.brisko.vlc.volumedial', fields: ['player'] },
	];
	const ALL = ['player', 'pressMode', 'seconds', 'show', 'step', 'hotkey', 'coverArt', 'scroll', 'artist'];

	function shownFields(page) {
		return page.evaluate((ids) => ids.filter((id) => document.getElementById(id).offsetParent !== null), ALL);
	}

	for (const { action, fields } of SECTIONS) {
		test(`shows ${fields.join(', ')} for ${action}`, async (t) => {
			const { page, pageErrors } = await openPage(t, { action });
			assert.deepEqual(await shownFields(page), fields);
			assert.deepEqual(pageErrors, []);
		});
	}

	test('shows the key\'s settings, and the defaults for what is missing', async (t) => {
		const cases = [
			{ action: 'com.brisko.vlc.seekback', settings: {}, field: 'seconds', value: '' },
			{ action: 'com.brisko.vlc.seekback', settings: { seconds: 30 }, field: 'seconds', value: '30' },
			{ action: 'com.brisko.vlc.seekback', settings: { seconds: true }, field: 'seconds', value: '' },
			{ action: 'com.brisko.vlc.time', settings: {}, field: 'show', value: 'elapsed' },
			{ action: 'com.brisko.vlc.time', settings: { show: 'total' }, field: 'show', value: 'total' },
			{ action: 'com.brisko.vlc.time', settings: { show: 'sideways' }, field: 'show', value: 'elapsed' },
			{ action: 'com.brisko.vlc.speed', settings: { step: 'normal' }, field: 'step', value: 'normal' },
			{ action: 'com.brisko.vlc.hotkey', settings: {}, field: 'hotkey', value: 'snapshot' },
			{ action: 'com.brisko.vlc.hotkey', settings: { hotkey: 'record' }, field: 'hotkey', value: 'record' },
			{ action: 'com.brisko.vlc.title', settings: { artist: true }, field: 'artist', value: true },
			{ action: 'com.brisko.vlc.title', settings: { coverArt: 'yes' }, field: 'coverArt', value: false },
			{ action: 'com.brisko.vlc.play', settings: {}, field: 'pressMode', value: 'toggle' },
			{ action: 'com.brisko.vlc.pause', settings: { pressMode: 'pause' }, field: 'pressMode', value: 'pause' },
			{ action: 'com.brisko.vlc.play', settings: { pressMode: 'stop' }, field: 'pressMode', value: 'toggle' },
		];
		for (const { action, settings, field, value } of cases) {
			const { page } = await openPage(t, { action, settings });
			const shown = await page.evaluate((id) => {
				const element = document.getElementById(id);
				return element.type === 'checkbox' ? element.checked : element.value;
			}, field);
			assert.deepEqual(shown, value, `${action} ${JSON.stringify(settings)}`);
		}
	});

	test('stores each change as the key\'s settings, keeping the other members', async (t) => {
		const { page, host } = await openPage(t, { action: 'com.brisko.vlc.title', settings: { scroll: true, other: 1 } });
		await host.next();
		await host.next();
		await page.check('#coverArt');
		assert.deepEqual(await host.next(),
			{ event: 'setSettings', context: UUID, payload: { scroll: true, other: 1, coverArt: true } });
		await page.uncheck('#scroll');
		assert.deepEqual(await host.next(),
			{ event: 'setSettings', context: UUID, payload: { scroll: false, other: 1, coverArt: true } });
	});

	test('stores what a press of play or pause does', async (t) => {
		const { page, host } = await openPage(t, { action: 'com.brisko.vlc.pause', settings: { other: 1 } });
		await host.next();
		await host.next();
		for (const mode of ['play', 'pause', 'toggle']) {
			await page.selectOption('#pressMode', mode);
			assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { other: 1, pressMode: mode } });
		}
	});

	test('stores whole seconds as a number, leaves them out when empty and refuses others', async (t) => {
		const { page, host } = await openPage(t, { action: 'com.brisko.vlc.seekforward', settings: { seconds: 10 } });
		await host.next();
		await host.next();
		const cases = [
			{ typed: '45', sent: { seconds: 45 } },
			{ typed: '0', sent: null },
			{ typed: '3601', sent: null },
			{ typed: '2.5', sent: null },
			{ typed: '3600', sent: { seconds: 3600 } },
			{ typed: '', sent: {} },
		];
		for (const { typed, sent } of cases) {
			await page.fill('#seconds', typed);
			await page.locator('#seconds').dispatchEvent('change');
			if (sent === null) {
				assert.deepEqual(await host.drain(300), [], typed);
				assert.equal(await page.isVisible('#secondsProblem'), true, typed);
			} else {
				assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: sent }, typed);
				assert.equal(await page.isVisible('#secondsProblem'), false, typed);
			}
		}
	});

	test('offers every hotkey by its name and stores VLC\'s name', async (t) => {
		const english = readJson(path.join(paths.pluginFolder(), 'en.json')).Localization;
		const listed = Object.keys(english).filter((key) => key.startsWith('hotkey.'));
		const { page, host } = await openPage(t, { action: 'com.brisko.vlc.hotkey' });
		await host.next();
		await host.next();
		const options = await page.evaluate(() => Array.from(document.getElementById('hotkey').options)
			.map((option) => [option.value, option.textContent]));
		assert.deepEqual(options, listed.map((key) => [key.slice('hotkey.'.length), english[key]]));
		assert.ok(options.length >= 40, String(options.length));
		await page.selectOption('#hotkey', 'subtitle-track');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { hotkey: 'subtitle-track' } });
	});

	test('follows settings that change elsewhere', async (t) => {
		const { page, host } = await openPage(t, { action: 'com.brisko.vlc.time', settings: { show: 'elapsed' } });
		await host.send({ event: 'didReceiveSettings', action: 'com.brisko.vlc.time', context: 'KEY-1',
			payload: { settings: { show: 'remaining' } } });
		await page.waitForFunction(() => document.getElementById('show').value === 'remaining');
	});

	for (const language of ['de', 'fr', 'es', 'ja', 'zh_CN']) {
		test(`labels the section in ${language}`, async (t) => {
			const strings = readJson(path.join(paths.pluginFolder(), `${language}.json`)).Localization;
			const { page } = await openPage(t, { language, action: 'com.brisko.vlc.hotkey', settings: { hotkey: 'record' } });
			const shown = await page.evaluate(() => ({
				label: document.querySelector('label[for=hotkey]').textContent,
				chosen: document.getElementById('hotkey').selectedOptions[0].textContent,
			}));
			assert.deepEqual(shown, { label: strings.Hotkey, chosen: strings['hotkey.record'] });
			const time = await openPage(t, { language, action: 'com.brisko.vlc.time' });
			assert.equal(await time.page.evaluate(() => document.getElementById('show').selectedOptions[0].textContent),
				strings['time.elapsed']);
			const play = await openPage(t, { language, action: 'com.brisko.vlc.play' });
			assert.deepEqual(await play.page.evaluate(() => ({
				label: document.querySelector('label[for=pressMode]').textContent,
				choices: Array.from(document.getElementById('pressMode').options).map((option) => option.textContent),
			})), { label: strings.WhenPressed, choices: ['toggle', 'play', 'pause'].map((mode) => strings['pressMode.' + mode]) });
		});
	}

	test('looks like the rest of the page (screenshot)', async (t) => {
		const { page } = await openPage(t, { action: 'com.brisko.vlc.title', settings: { coverArt: true } });
		fs.mkdirSync(paths.artifactsDir(), { recursive: true });
		await page.screenshot({ path: path.join(paths.artifactsDir(), 'property-inspector-title.png'), fullPage: true });
	});
});

// Two further players as the global settings hold them.
const PLAYERS = [
	{ id: '0a1b2c3d', name: 'Stage', host: '192.168.1.30', port: '8080', password: 'stage-pw' },
	{ id: 'ffee0011', name: 'Lobby', host: 'lobby.local', port: '8090', password: 'lobby-pw' },
];
const WITH_PLAYERS = { ...STORED, vlcName: 'Office', vlcPlayers: PLAYERS };

// The further players' rows as the page shows them.
function playerRows(page) {
	return page.evaluate(() => Array.from(document.querySelectorAll('#players fieldset'), (row) => {
		const value = (name) => row.querySelector(`[data-field=${name}]`).value;
		return { name: value('name'), host: value('host'), port: value('port'), password: value('password') };
	}));
}

function rowField(page, index, name) {
	return page.locator('#players fieldset').nth(index).locator(`[data-field=${name}]`);
}

// Numbered players, as many as asked for.
function manyPlayers(count) {
	return Array.from({ length: count }, (_, index) => ({
		id: (0x10000000 + index).toString(16), name: `Screen ${index + 1}`, host: `10.0.0.${index + 1}`, port: '8080',
		password: `pw-${index + 1}`,
	}));
}

test.describe('further players', () => {
	const english = readJson(path.join(paths.pluginFolder(), 'en.json')).Localization;

	test('shows the stored players with their passwords masked', async (t) => {
		const { page } = await openWithSettings(t, WITH_PLAYERS);
		await page.waitForFunction(() => document.querySelectorAll('#players fieldset').length === 2);
		assert.deepEqual(await playerRows(page), PLAYERS.map(({ id, ...fields }) => fields));
		assert.equal(await page.inputValue('#vlcName'), 'Office');
		assert.deepEqual(await page.evaluate(() => Array.from(document.querySelectorAll('#players [data-field=password]'),
			(input) => input.type)), ['password', 'password']);
	});

	test('adds a player with a name of its own, stores it, then each change to it', async (t) => {
		const { page, host } = await openWithSettings(t);
		await page.click('#addPlayer');
		const added = await host.next();
		assert.equal(added.event, 'setGlobalSettings');
		const id = added.payload.vlcPlayers[0].id;
		assert.match(id, /^[0-9a-f]{8}$/);
		const entry = { id, name: 'Player 2', host: '127.0.0.1', port: '8080', password: '' };
		assert.deepEqual(added, { event: 'setGlobalSettings', context: UUID, payload: { ...STORED, vlcPlayers: [entry] } });
		assert.equal(await page.evaluate(() => document.activeElement.dataset.field), 'name');

		const steps = [
			{ name: 'name', typed: '  Stage ', stored: { name: 'Stage' } },
			{ name: 'host', typed: 'http://stage.local:9090/', stored: { host: 'stage.local', port: '9090' } },
			{ name: 'password', typed: ' se cret ', stored: { password: ' se cret ' } },
			{ name: 'port', typed: '', stored: { port: '8080' } },
			{ name: 'host', typed: '', stored: { host: '127.0.0.1' } },
		];
		for (const step of steps) {
			Object.assign(entry, step.stored);
			await rowField(page, 0, step.name).fill(step.typed);
			await rowField(page, 0, step.name).blur();
			assert.deepEqual(await host.next(), { event: 'setGlobalSettings', context: UUID, payload: { ...STORED, vlcPlayers: [entry] } },
				step.typed);
		}
		await page.click('#addPlayer');
		const second = await host.next();
		assert.deepEqual(second.payload.vlcPlayers.map((player) => player.name), ['Stage', 'Player 2']);
		assert.notEqual(second.payload.vlcPlayers[1].id, id);
	});

	test('gives a new player the first free number', async (t) => {
		const players = [{ ...PLAYERS[0], name: 'player 3' }, { ...PLAYERS[1], name: 'Player 2' }];
		const { page, host } = await openWithSettings(t, { ...STORED, vlcPlayers: players });
		await page.click('#addPlayer');
		assert.equal((await host.next()).payload.vlcPlayers[2].name, 'Player 4');
	});

	test('stores a name for the first player, and leaves it out when the field is empty', async (t) => {
		const { page, host } = await openWithSettings(t, WITH_PLAYERS);
		assert.equal(await page.getAttribute('#vlcName', 'placeholder'), english['player.firstName']);
		await page.fill('#vlcName', ' Studio ');
		assert.deepEqual((await host.next()).payload, { ...WITH_PLAYERS, vlcName: 'Studio' });
		await page.fill('#vlcName', '');
		const { vlcName, ...unnamed } = WITH_PLAYERS;
		assert.deepEqual((await host.next()).payload, unnamed);
	});

	// What is typed into which name field, and the problem each name field then shows.
	const names = [
		{ name: 'an empty name', row: 0, typed: '  ', problems: ['', 'nameMissing', ''] },
		{ name: 'the name of another player', row: 1, typed: 'stage ', problems: ['', 'nameTaken', 'nameTaken'] },
		{ name: 'the first player\'s name', row: 0, typed: 'OFFICE', problems: ['nameTaken', 'nameTaken', ''] },
		{ name: 'the first player\'s default name', row: 0, typed: 'Main player', first: '', problems: ['nameTaken', 'nameTaken', ''] },
		{ name: 'a first name taken by a player', row: -1, typed: 'Lobby', problems: ['nameTaken', '', 'nameTaken'] },
	];
	for (const testCase of names) {
		test(`stores nothing while a player has ${testCase.name}, and says why`, async (t) => {
			const settings = { ...WITH_PLAYERS, vlcName: testCase.first ?? WITH_PLAYERS.vlcName };
			const { page, host } = await openWithSettings(t, settings);
			const input = testCase.row === -1 ? page.locator('#vlcName') : rowField(page, testCase.row, 'name');
			await input.fill(testCase.typed);
			await input.blur();
			assert.deepEqual(await host.drain(800), [], 'stored a name that cannot be told apart');
			const shown = await page.evaluate(() => ['#nameProblem', '#players fieldset:nth-child(1) [data-problem=name]',
				'#players fieldset:nth-child(2) [data-problem=name]'].map((selector) => {
				const element = document.querySelector(selector);
				return element.hidden ? '' : element.textContent;
			}));
			assert.deepEqual(shown, testCase.problems.map((key) => (key ? english[key] : '')));

			await input.fill('Somewhere else');
			const fixed = (await host.next()).payload;
			assert.equal(testCase.row === -1 ? fixed.vlcName : fixed.vlcPlayers[testCase.row].name, 'Somewhere else');
			assert.equal(await page.locator('.problem:visible').count(), 0);
		});
	}

	test('stores no further player\'s port that is none', async (t) => {
		const { page, host } = await openWithSettings(t, WITH_PLAYERS);
		await rowField(page, 1, 'port').fill('70000');
		await rowField(page, 1, 'port').blur();
		assert.deepEqual(await host.drain(800), []);
		assert.equal(await page.isVisible('#players fieldset:nth-child(2) [data-problem=port]'), true);
		assert.equal(await page.isVisible('#portProblem'), false);
		await rowField(page, 1, 'port').fill('8091');
		assert.deepEqual((await host.next()).payload.vlcPlayers[1], { ...PLAYERS[1], port: '8091' });
	});

	test('removes a player\'s entry, and the last one leaves an empty list', async (t) => {
		const { page, host } = await openWithSettings(t, WITH_PLAYERS);
		await page.locator('#players fieldset').nth(0).locator('[data-remove]').click();
		assert.deepEqual(await host.next(), { event: 'setGlobalSettings', context: UUID, payload: { ...WITH_PLAYERS, vlcPlayers: [PLAYERS[1]] } });
		assert.deepEqual(await playerRows(page), [PLAYERS[1]].map(({ id, ...fields }) => fields));
		await page.locator('#players [data-remove]').click();
		assert.deepEqual(await host.next(), { event: 'setGlobalSettings', context: UUID, payload: { ...WITH_PLAYERS, vlcPlayers: [] } });
		assert.equal(await page.locator('#players fieldset').count(), 0);
	});

	test('keeps the further players as they are when the first player changes', async (t) => {
		const odd = [...PLAYERS, { name: 'no id' }, { ...PLAYERS[0], name: 'same id' }, 'text'];
		const { page, host } = await openWithSettings(t, { ...WITH_PLAYERS, vlcPlayers: odd });
		await page.fill('#vlcPort', '8082');
		// Entries that cannot be told apart by their id are not players, and are dropped.
		assert.deepEqual((await host.next()).payload, { ...WITH_PLAYERS, vlcPort: '8082' });
	});

	test('follows settings that change elsewhere, keeping what the user is typing', async (t) => {
		const { page, host } = await openWithSettings(t, WITH_PLAYERS);
		await page.clock.install();
		await page.clock.pauseAt(Date.now() + 60000);
		await rowField(page, 1, 'host').click();
		await page.keyboard.type('x');
		const changed = [{ ...PLAYERS[1], host: 'elsewhere', password: 'new-pw' }, { ...PLAYERS[0], id: '12345678', name: 'New' }];
		await host.send({ event: 'didReceiveGlobalSettings', payload: { settings: { ...WITH_PLAYERS, vlcPlayers: changed } } });
		await page.waitForFunction(() => document.querySelectorAll('#players fieldset').length === 2 &&
			document.querySelector('#players [data-field=password]').value === 'new-pw');
		assert.deepEqual(await playerRows(page), [
			{ name: 'Lobby', host: 'lobby.localx', port: '8090', password: 'new-pw' },
			{ name: 'New', host: PLAYERS[0].host, port: PLAYERS[0].port, password: PLAYERS[0].password },
		]);
		await page.clock.runFor(1000);
		assert.deepEqual((await host.next()).payload.vlcPlayers, [{ ...changed[0], host: 'lobby.localx' }, changed[1]]);
	});

	test('adds nothing before the stored settings are known', async (t) => {
		const { page, host } = await openPage(t);
		await host.next();
		await host.next();
		assert.equal(await page.isDisabled('#addPlayer'), true);
		await host.send({ event: 'didReceiveGlobalSettings', payload: { settings: STORED } });
		await page.waitForFunction(() => !document.getElementById('addPlayer').disabled);
	});

	test('takes 16 players in all, and another once one is removed', async (t) => {
		const { page, host } = await openWithSettings(t, { ...STORED, vlcPlayers: manyPlayers(14) });
		assert.equal(await page.isVisible('#playerLimit'), false);
		await page.click('#addPlayer');
		assert.equal((await host.next()).payload.vlcPlayers.length, 15);
		assert.equal(await page.isDisabled('#addPlayer'), true);
		assert.equal(await page.textContent('#playerLimit'), english.playerLimit);
		assert.equal(await page.isVisible('#playerLimit'), true);
		await page.locator('#addPlayer').dispatchEvent('click');
		assert.deepEqual(await host.drain(600), [], 'added a 17th player');

		await page.locator('#players fieldset').nth(3).locator('[data-remove]').click();
		assert.equal((await host.next()).payload.vlcPlayers.length, 14);
		assert.equal(await page.isDisabled('#addPlayer'), false);
		assert.equal(await page.isVisible('#playerLimit'), false);
	});

	test('keeps every password in its own field and out of the rest of the page', async (t) => {
		const players = manyPlayers(3);
		const passwords = [STORED.vlcPassword, ...players.map((player) => player.password), 'typed-pw'];
		const { page, host, consoleText } = await openWithSettings(t, { ...STORED, vlcPlayers: players }, { settings: { player: players[1].id } });
		await page.click('#addPlayer');
		await host.next();
		await rowField(page, 3, 'password').fill('typed-pw');
		await host.next();
		await host.send({ ...stateMessage('Connection Successful'), payload: { event: STATE_EVENT, state: 'Connection Successful',
			player: players[1].id } });
		// Shown, then hidden again, each password toggles on its own.
		await page.locator('#players fieldset').nth(1).locator('[data-toggle]').click();
		const types = await page.evaluate(() => Array.from(document.querySelectorAll('input[type=password], input[data-field=password]'),
			(input) => input.type));
		assert.deepEqual(types, ['password', 'password', 'text', 'password', 'password']);
		assert.equal(await page.locator('#players fieldset').nth(1).locator('[data-toggle]').textContent(), english.Hide);

		const outside = await page.evaluate((secrets) => {
			const fields = new Set(document.querySelectorAll('#vlcPassword, [data-field=password]'));
			const found = [];
			const html = document.documentElement.outerHTML;
			for (const element of document.querySelectorAll('*')) {
				if (!fields.has(element) && 'value' in element && secrets.includes(element.value)) {
					found.push(`the value of ${element.id || element.tagName}`);
				}
			}
			for (const secret of secrets) {
				if (html.includes(secret) || document.body.innerText.includes(secret) || document.title.includes(secret)) {
					found.push(`${secret} in the page's text or markup`);
				}
			}
			return found;
		}, passwords);
		assert.deepEqual(outside, []);
		assert.ok(consoleText.every((line) => passwords.every((secret) => !line.includes(secret))), 'a password reached the console');
	});

	test('looks like the rest of the page (screenshot)', async (t) => {
		const { page, host } = await openWithSettings(t, WITH_PLAYERS, { settings: { player: '0a1b2c3d' } });
		await host.send({ ...stateMessage('Connection Successful'),
			payload: { event: STATE_EVENT, state: 'Connection Successful', player: '0a1b2c3d' } });
		await page.waitForFunction(() => document.getElementById('status').classList.contains('ok'));
		fs.mkdirSync(paths.artifactsDir(), { recursive: true });
		await page.screenshot({ path: path.join(paths.artifactsDir(), 'property-inspector-players.png'), fullPage: true });
	});
});

test.describe('the key\'s player', () => {
	const english = readJson(path.join(paths.pluginFolder(), 'en.json')).Localization;

	function choices(page) {
		return page.evaluate(() => ({
			options: Array.from(document.getElementById('player').options, (option) => [option.value, option.textContent]),
			chosen: document.getElementById('player').value,
			removed: document.getElementById('playerRemoved').hidden ? null : document.getElementById('playerRemoved').textContent,
		}));
	}

	test('lists the first player and the further ones by name, and stores the choice', async (t) => {
		const { page, host } = await openWithSettings(t, WITH_PLAYERS, { settings: { pressMode: 'play' } });
		assert.deepEqual(await choices(page), {
			options: [['', 'Office'], ['0a1b2c3d', 'Stage'], ['ffee0011', 'Lobby']], chosen: '', removed: null,
		});
		await page.selectOption('#player', 'ffee0011');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { pressMode: 'play', player: 'ffee0011' } });
		await page.selectOption('#player', '');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { pressMode: 'play', player: '' } });
		assert.deepEqual(await host.drain(300), []);
	});

	test('names the first player by its default name until it has one', async (t) => {
		const { page } = await openWithSettings(t, { ...STORED, vlcPlayers: PLAYERS });
		assert.deepEqual((await choices(page)).options[0], ['', english['player.firstName']]);
	});

	test('shows the key\'s player, a player added or renamed on the page at once', async (t) => {
		const { page, host } = await openWithSettings(t, WITH_PLAYERS, { settings: { player: '0a1b2c3d' } });
		assert.equal((await choices(page)).chosen, '0a1b2c3d');
		await rowField(page, 0, 'name').fill('Main stage');
		await host.next();
		await page.click('#addPlayer');
		await host.next();
		assert.deepEqual((await choices(page)).options.map(([, name]) => name), ['Office', 'Main stage', 'Lobby', 'Player 2']);
		assert.equal((await choices(page)).chosen, '0a1b2c3d');
	});

	const removed = [
		{ name: 'a key of a removed player', settings: { player: 'deadbeef' }, stored: WITH_PLAYERS, name1: 'Office' },
		{ name: 'a key of a player when none is left', settings: { player: '0a1b2c3d' }, stored: STORED,
			name1: english['player.firstName'] },
	];
	for (const testCase of removed) {
		test(`${testCase.name} shows the first player and says so`, async (t) => {
			const { page, host } = await openWithSettings(t, testCase.stored, { settings: testCase.settings });
			const shown = await choices(page);
			assert.equal(shown.chosen, '');
			assert.equal(shown.removed, english.playerRemoved.replace('{name}', testCase.name1));
			assert.deepEqual(await host.drain(300), [], 'changed the key\'s settings without being asked');
			await page.selectOption('#player', '');
			assert.deepEqual((await host.next()).payload, { player: '' });
			assert.equal((await choices(page)).removed, null);
		});
	}

	test('a key whose player is removed on the page says so', async (t) => {
		const { page, host } = await openWithSettings(t, WITH_PLAYERS, { settings: { player: 'ffee0011' } });
		await page.locator('#players fieldset').nth(1).locator('[data-remove]').click();
		await host.next();
		assert.deepEqual(await choices(page), {
			options: [['', 'Office'], ['0a1b2c3d', 'Stage']], chosen: '', removed: english.playerRemoved.replace('{name}', 'Office'),
		});
	});

	test('a dial keeps its step and its player together', async (t) => {
		const { page, host } = await openWithSettings(t, WITH_PLAYERS, { action: 'com.brisko.vlc.volumedial', settings: { step: 10 } });
		await page.selectOption('#player', '0a1b2c3d');
		assert.deepEqual((await host.next()).payload, { step: 10, player: '0a1b2c3d' });
		await page.fill('#dialStep', '20');
		assert.deepEqual((await host.next()).payload, { step: 20, player: '0a1b2c3d' });
		await page.selectOption('#player', 'ffee0011');
		assert.deepEqual((await host.next()).payload, { step: 20, player: 'ffee0011' });
	});

	function playerState(state, player) {
		const message = stateMessage(state);
		return player === undefined ? message : { ...message, payload: { ...message.payload, player } };
	}

	function shownState(page) {
		return page.evaluate(() => ({
			status: document.getElementById('status').textContent,
			diagnosis: document.getElementById('diagnosis').hidden ? null : document.getElementById('diagnosis').textContent,
		}));
	}

	// Sends the frames, then global settings as a marker: frames are handled in
	// order, so once the marker shows, the frames before it have been handled.
	async function handled(page, host, frames, settings) {
		for (const frame of frames) {
			await host.send(frame);
		}
		const marker = `marker-${Math.random()}`;
		await host.send({ event: 'didReceiveGlobalSettings', payload: { settings: { ...settings, vlcHost: marker } } });
		await page.waitForFunction((wanted) => document.getElementById('vlcHost').value === wanted, marker);
		return shownState(page);
	}

	const diagnosis = (player) => ({ event: 'sendToPropertyInspector', context: 'KEY-1',
		payload: { event: 'com.brisko.vlc.rpc.diagnosis', case: 'passwordRefused', host: 'h', port: '1', player } });

	const filters = [
		{ name: 'the first player', settings: {}, own: undefined, others: ['0a1b2c3d'] },
		{ name: 'the first player, named by an empty id', settings: { player: '' }, own: '', others: ['ffee0011'] },
		{ name: 'a further player', settings: { player: '0a1b2c3d' }, own: '0a1b2c3d', others: [undefined, '', 'ffee0011', 7] },
		{ name: 'a removed player', settings: { player: 'deadbeef' }, own: undefined, others: ['deadbeef'] },
	];
	for (const { name, settings, own, others } of filters) {
		test(`the status line of a key of ${name} shows only its player's messages`, async (t) => {
			const { page, host } = await openWithSettings(t, WITH_PLAYERS, { settings });
			const connectionError = { status: english['state.connectionError'], diagnosis: null };
			assert.deepEqual(await handled(page, host, [playerState('Error connecting to VLC Server.', own)], WITH_PLAYERS), connectionError);
			const foreign = others.flatMap((other) => [playerState('Connection Successful', other), diagnosis(other)]);
			assert.deepEqual(await handled(page, host, foreign, WITH_PLAYERS), connectionError, 'showed another player\'s state');
			assert.deepEqual(await handled(page, host, [diagnosis(own), playerState('Connection Successful', own)], WITH_PLAYERS),
				{ status: english['state.connected'], diagnosis: english['diagnosis.passwordRefused'] });
		});
	}

	// The messages that come before the global settings, shown once these tell which player the key's is.
	const early = [
		{ name: 'a further player', settings: { player: 'ffee0011' }, own: 'ffee0011', other: undefined },
		{ name: 'a removed player', settings: { player: 'deadbeef' }, own: undefined, other: 'deadbeef' },
	];
	for (const { name, settings, own, other } of early) {
		test(`a key of ${name} shows what its player said before the settings came`, async (t) => {
			const { page, host } = await openPage(t, { settings });
			await host.next();
			await host.next();
			const frames = [playerState('Error connecting to VLC Server.', other), diagnosis(other), playerState('Connection Successful', own)];
			assert.deepEqual(await handled(page, host, frames, WITH_PLAYERS), { status: english['state.connected'], diagnosis: null });
		});
	}

	test('a new choice waits for its player\'s state', async (t) => {
		const { page, host } = await openWithSettings(t, WITH_PLAYERS);
		await handled(page, host, [diagnosis(undefined), playerState('Connection Successful')], WITH_PLAYERS);
		await page.selectOption('#player', 'ffee0011');
		await host.next();
		assert.deepEqual(await page.evaluate(() => ({
			status: document.getElementById('status').textContent,
			classes: document.getElementById('status').className,
			diagnosis: document.getElementById('diagnosis').hidden,
		})), { status: english['Waiting for VLC…'], classes: 'status', diagnosis: true });
		assert.deepEqual(await handled(page, host, [playerState('Connection Successful'),
			playerState('Error connecting to VLC Server.', 'ffee0011')], WITH_PLAYERS),
		{ status: english['state.connectionError'], diagnosis: null });
	});

	// A player without a password gets no requests, so what it last said no longer holds.
	const emptied = [
		{ name: 'a further player', settings: { player: '0a1b2c3d' }, own: '0a1b2c3d',
			without: { ...WITH_PLAYERS, vlcPlayers: WITH_PLAYERS.vlcPlayers.map((entry) =>
				(entry.id === '0a1b2c3d' ? { ...entry, password: '' } : entry)) } },
		{ name: 'the first player', settings: {}, own: undefined, without: { ...WITH_PLAYERS, vlcPassword: '' } },
	];
	for (const { name, settings, own, without } of emptied) {
		test(`the status line of ${name} whose password is emptied says it has none`, async (t) => {
			const { page, host } = await openWithSettings(t, WITH_PLAYERS, { settings });
			assert.deepEqual(await handled(page, host, [playerState('Connection Successful', own)], WITH_PLAYERS),
				{ status: english['state.connected'], diagnosis: null });
			assert.deepEqual(await handled(page, host, [], without), { status: english['state.noPassword'], diagnosis: null });
			assert.equal(await page.getAttribute('#status', 'class'), 'status error');
			// Its last word, a state that comes late, does not bring the old line back.
			assert.deepEqual(await handled(page, host, [playerState('Connection Successful', own)], without),
				{ status: english['state.noPassword'], diagnosis: null });
			assert.deepEqual(await handled(page, host, [playerState('Connection Successful', own)], WITH_PLAYERS),
				{ status: english['state.connected'], diagnosis: null });
		});
	}

	for (const language of LANGUAGES) {
		test(`labels the players and the choice in ${language}`, async (t) => {
			const strings = readJson(path.join(paths.pluginFolder(), `${language}.json`)).Localization;
			const { page } = await openWithSettings(t, { ...STORED, vlcPlayers: PLAYERS }, { language, settings: { player: 'deadbeef' } });
			await page.click('#addPlayer');
			const shown = await page.evaluate(() => ({
				name: document.querySelector('label[for=vlcName]').textContent,
				placeholder: document.getElementById('vlcName').placeholder,
				rowLabels: Array.from(document.querySelectorAll('#players fieldset:first-child label'), (label) => label.textContent),
				toggle: document.querySelector('#players [data-toggle]').textContent,
				remove: document.querySelector('#players [data-remove]').textContent,
				add: document.getElementById('addPlayer').textContent,
				added: document.querySelector('#players fieldset:last-child [data-field=name]').value,
				player: document.querySelector('label[for=player]').textContent,
				first: document.getElementById('player').options[0].textContent,
				removed: document.getElementById('playerRemoved').textContent,
			}));
			assert.deepEqual(shown, {
				name: strings.Name,
				placeholder: strings['player.firstName'],
				rowLabels: [strings.Name, strings.Host, strings.Port, strings.Password],
				toggle: strings.Show,
				remove: strings.removePlayer,
				add: strings.addPlayer,
				added: strings['player.newName'].replace('{n}', '2'),
				player: strings.Player,
				first: strings['player.firstName'],
				removed: strings.playerRemoved.replace('{name}', strings['player.firstName']),
			});
		});
	}
});

// What a person sees at the inspector's width: every text whole, every field inside the
// page, beside its label and wide enough for its choices.
function layoutProblems() {
	const problems = [];
	const width = document.documentElement.clientWidth;
	const shown = (element) => element.offsetParent !== null;
	const nameOf = (element) => element.id || element.dataset.l10n || element.htmlFor || element.textContent.trim();
	const outside = (box) => box.left < 0 || box.right > width + 0.5;
	for (const element of document.querySelectorAll('label, .label, summary, button, .note, .limit, .hint p, .problem')) {
		if (!shown(element)) {
			continue;
		}
		if (element.scrollWidth > element.clientWidth + 1 || element.scrollHeight > element.clientHeight + 1) {
			problems.push(`the text "${element.textContent.trim()}" is cut`);
		}
		if (outside(element.getBoundingClientRect())) {
			problems.push(`the text "${element.textContent.trim()}" runs past the edge`);
		}
	}
	const measure = document.createElement('canvas').getContext('2d');
	for (const field of document.querySelectorAll('input, select')) {
		if (!shown(field)) {
			continue;
		}
		const box = field.getBoundingClientRect();
		if (outside(box) || box.width < 12) {
			problems.push(`the field ${nameOf(field)} is not whole in the page`);
		}
		const label = field.closest('.row') && field.closest('.row').querySelector(':scope > label, :scope > .label');
		if (label && label !== field.closest('label') && label.getBoundingClientRect().right > box.left) {
			problems.push(`the label of ${nameOf(field)} overlaps it`);
		}
		if (field.tagName === 'SELECT') {
			const style = getComputedStyle(field);
			measure.font = `${style.fontSize} ${style.fontFamily}`;
			// The room left of the drop-down arrow.
			const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 16;
			for (const option of field.options) {
				if (measure.measureText(option.textContent).width > room) {
					problems.push(`the choice "${option.textContent}" of ${nameOf(field)} is cut`);
				}
			}
		}
	}
	return problems;
}

test.describe('at the inspector\'s width', () => {
	const ACTIONS = ['com.brisko.vlc.play', 'com.brisko.vlc.seekforward', 'com.brisko.vlc.time', 'com.brisko.vlc.speed',
		'com.brisko.vlc.hotkey', 'com.brisko.vlc.title', 'com.brisko.vlc.volumedial', 'com.brisko.vlc.seekdial',
		'com.brisko.vlc.equalizer', 'com.brisko.vlc.equalizerdial', 'com.brisko.vlc.clearplaylist'];
	for (const language of LANGUAGES) {
		test(`shows every field whole and labelled in full in ${language}`, async (t) => {
			const problems = [];
			for (const action of ACTIONS) {
				// A key of a removed player, with all 16 players.
				const { page, host } = await openPage(t, { language, action, settings: { player: 'deadbeef' } });
				// The diagnosis and the port's and names' problems shown too, with the longest texts.
				await host.send(stateMessage('Received Unknown Error from Server.'));
				await host.send({ event: 'sendToPropertyInspector', context: 'KEY-1',
					payload: { event: 'com.brisko.vlc.rpc.diagnosis', case: 'notVlc', host: '192.168.100.200', port: '65535' } });
				await host.send({ event: 'didReceiveGlobalSettings', payload: { settings: { ...STORED, vlcPlayers: manyPlayers(15) } } });
				await page.waitForFunction(() => document.getElementById('vlcPort').value !== '');
				await page.fill('#vlcPort', 'x');
				await rowField(page, 0, 'name').fill('');
				await rowField(page, 1, 'name').fill('Screen 3');
				await page.waitForFunction(() => !document.getElementById('diagnosis').hidden &&
					!document.getElementById('portProblem').hidden &&
					document.querySelectorAll('#players [data-problem=name]:not([hidden])').length === 3 &&
					!document.getElementById('playerLimit').hidden && !document.getElementById('playerRemoved').hidden);
				problems.push(...(await page.evaluate(layoutProblems)).map((problem) => `${action}: ${problem}`));
			}
			assert.deepEqual(problems, []);
		});
	}

	test('shows the title key\'s options one below the other, with the note on long titles', async (t) => {
		const english = readJson(path.join(paths.pluginFolder(), 'en.json')).Localization;
		const { page } = await openPage(t, { action: 'com.brisko.vlc.title' });
		const options = await page.evaluate(() => ['coverArt', 'scroll', 'artist'].map((id) => {
			const box = document.getElementById(id).closest('label').getBoundingClientRect();
			return { top: box.top, bottom: box.bottom };
		}));
		for (let i = 1; i < options.length; ++i) {
			assert.ok(options[i].top >= options[i - 1].bottom, JSON.stringify(options));
		}
		const note = '.note[data-l10n="title.wholeNote"]';
		assert.equal(await page.textContent(note), english['title.wholeNote']);
		assert.equal(await page.isVisible(note), true);
	});
});

test.describe('the settings of the playlist\'s keys and dial', () => {
	const SECTIONS = [
		{ action: 'com.brisko.vlc.open', fields: ['media', 'name', 'enqueue', 'subtitle'] },
		{ action: 'com.brisko.vlc.playlistitem', fields: ['position', 'match'] },
		{ action: 'com.brisko.vlc.trackdial', fields: ['tracks'] },
		{ action: 'com.brisko.vlc.audiotrack', fields: [] },
		{ action: 'com.brisko.vlc.subtitletrack', fields: [] },
		{ action: 'com.brisko.vlc.playlistdial', fields: [] },
		{ action: 'com.brisko.vlc.title', fields: [] },
	];
	const ALL = ['media', 'name', 'enqueue', 'subtitle', 'position', 'match', 'tracks'];

	function shownFields(page) {
		return page.evaluate((ids) => ids.filter((id) => document.getElementById(id).offsetParent !== null), ALL);
	}

	async function shownValue(page, id) {
		return page.evaluate((name) => {
			const element = document.getElementById(name);
			return element.type === 'checkbox' ? element.checked : element.value;
		}, id);
	}

	// Opens the page for the action and takes its two opening frames.
	async function openFor(t, action, settings) {
		const opened = await openPage(t, { action, settings });
		await opened.host.next();
		await opened.host.next();
		return opened;
	}

	for (const { action, fields } of SECTIONS) {
		test(`shows ${fields.length ? fields.join(', ') : 'none of them'} for ${action}`, async (t) => {
			const { page, pageErrors } = await openPage(t, { action });
			assert.deepEqual(await shownFields(page), fields);
			assert.deepEqual(pageErrors, []);
		});
	}

	test('shows the key\'s settings, and the defaults for what is missing or of another type', async (t) => {
		const cases = [
			{ action: 'com.brisko.vlc.open', settings: {}, field: 'media', value: '' },
			{ action: 'com.brisko.vlc.open', settings: { media: '/music/Été 85.flac' }, field: 'media', value: '/music/Été 85.flac' },
			{ action: 'com.brisko.vlc.open', settings: { media: 3 }, field: 'media', value: '' },
			{ action: 'com.brisko.vlc.open', settings: { name: 'Radio' }, field: 'name', value: 'Radio' },
			{ action: 'com.brisko.vlc.open', settings: { enqueue: true }, field: 'enqueue', value: true },
			{ action: 'com.brisko.vlc.open', settings: { enqueue: 'yes' }, field: 'enqueue', value: false },
			{ action: 'com.brisko.vlc.playlistitem', settings: { position: 3 }, field: 'position', value: '3' },
			{ action: 'com.brisko.vlc.playlistitem', settings: { position: '12' }, field: 'position', value: '12' },
			{ action: 'com.brisko.vlc.playlistitem', settings: { position: 0 }, field: 'position', value: '' },
			{ action: 'com.brisko.vlc.playlistitem', settings: { position: 2.5 }, field: 'position', value: '' },
			{ action: 'com.brisko.vlc.playlistitem', settings: { match: 'Radio' }, field: 'match', value: 'Radio' },
			{ action: 'com.brisko.vlc.trackdial', settings: {}, field: 'tracks', value: 'audio' },
			{ action: 'com.brisko.vlc.trackdial', settings: { tracks: 'subtitles' }, field: 'tracks', value: 'subtitles' },
			{ action: 'com.brisko.vlc.trackdial', settings: { tracks: 'video' }, field: 'tracks', value: 'audio' },
		];
		for (const { action, settings, field, value } of cases) {
			const { page } = await openPage(t, { action, settings });
			assert.deepEqual(await shownValue(page, field), value, `${action} ${JSON.stringify(settings)}`);
		}
	});

	test('stores the media and its name trimmed, leaves out empty ones, keeping the other members', async (t) => {
		const { page, host } = await openFor(t, 'com.brisko.vlc.open', { other: 1 });
		const cases = [
			{ field: '#media', typed: '  C:\\Music\\a b.mp3 ', sent: { other: 1, media: 'C:\\Music\\a b.mp3' } },
			{ field: '#name', typed: 'Radio Été', sent: { other: 1, media: 'C:\\Music\\a b.mp3', name: 'Radio Été' } },
			{ field: '#media', typed: '   ', sent: { other: 1, name: 'Radio Été' } },
		];
		for (const { field, typed, sent } of cases) {
			// Leaving the field changes it, as a person does.
			await page.fill(field, typed);
			await page.locator(field).blur();
			assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: sent }, typed);
		}
		await page.check('#enqueue');
		assert.deepEqual(await host.next(),
			{ event: 'setSettings', context: UUID, payload: { other: 1, name: 'Radio Été', enqueue: true } });
	});

	test('stores a whole position or a text of the name, each clearing the other, and refuses other positions', async (t) => {
		const { page, host } = await openFor(t, 'com.brisko.vlc.playlistitem', { match: 'old', other: 1 });
		const cases = [
			{ field: '#position', typed: '2', sent: { other: 1, position: 2 } },
			{ field: '#position', typed: '0', sent: null },
			{ field: '#position', typed: '100000', sent: null },
			{ field: '#position', typed: '1.5', sent: null },
			{ field: '#match', typed: 'Radio', sent: { other: 1, match: 'Radio' } },
			{ field: '#position', typed: '99999', sent: { other: 1, position: 99999 } },
			{ field: '#position', typed: '', sent: { other: 1 } },
		];
		for (const { field, typed, sent } of cases) {
			// Leaving the field changes it, as a person does.
			await page.fill(field, typed);
			await page.locator(field).blur();
			if (sent === null) {
				assert.deepEqual(await host.drain(300), [], typed);
				assert.equal(await page.isVisible('#positionProblem'), true, typed);
			} else {
				assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: sent }, typed);
				assert.equal(await page.isVisible('#positionProblem'), false, typed);
			}
		}
		assert.equal(await shownValue(page, 'match'), '', 'the position cleared the text');
	});

	test('stores the track dial\'s kind of track', async (t) => {
		const { page, host } = await openFor(t, 'com.brisko.vlc.trackdial', {});
		for (const tracks of ['subtitles', 'audio']) {
			await page.selectOption('#tracks', tracks);
			assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { tracks } });
		}
	});

	for (const language of LANGUAGES) {
		test(`labels the fields in ${language}`, async (t) => {
			const strings = readJson(path.join(paths.pluginFolder(), `${language}.json`)).Localization;
			const { page } = await openPage(t, { language, action: 'com.brisko.vlc.open' });
			for (const key of ['open.media', 'open.name', 'open.enqueue', 'playlistItem.position', 'playlistItem.match',
				'playlistItem.note', 'positionInvalid', 'trackDial.tracks', 'trackDial.audio', 'trackDial.subtitles']) {
				const shown = await page.evaluate((k) => document.querySelector(`[data-l10n="${k}"]`).textContent, key);
				assert.equal(shown, strings[key], `${language} ${key}`);
			}
		});
	}
});

test.describe('the settings of the delay, chapter and aspect ratio keys and dials', () => {
	const SECTIONS = [
		{ action: 'com.brisko.vlc.subtitledelay', fields: ['delayStep', 'reset'] },
		{ action: 'com.brisko.vlc.audiodelay', fields: ['delayStep', 'reset'] },
		{ action: 'com.brisko.vlc.chapter', fields: ['direction', 'browse'] },
		{ action: 'com.brisko.vlc.chapterdial', fields: ['browse'] },
		{ action: 'com.brisko.vlc.aspectratio', fields: ['ratio'] },
		{ action: 'com.brisko.vlc.delaydial', fields: ['delay'] },
		{ action: 'com.brisko.vlc.trackdial', fields: [] },
	];
	const ALL = ['delayStep', 'reset', 'direction', 'browse', 'ratio', 'delay'];

	function shownFields(page) {
		return page.evaluate((ids) => ids.filter((id) => document.getElementById(id).offsetParent !== null), ALL);
	}

	for (const { action, fields } of SECTIONS) {
		test(`shows ${fields.length ? fields.join(', ') : 'none of them'} for ${action}`, async (t) => {
			const { page, pageErrors } = await openPage(t, { action });
			assert.deepEqual(await shownFields(page), fields);
			assert.deepEqual(pageErrors, []);
		});
	}

	test('shows the key\'s settings, and the defaults for what is missing or of no use', async (t) => {
		const cases = [
			{ action: 'com.brisko.vlc.subtitledelay', settings: {}, field: 'delayStep', value: '' },
			{ action: 'com.brisko.vlc.subtitledelay', settings: { delayStep: -250 }, field: 'delayStep', value: '-250' },
			{ action: 'com.brisko.vlc.audiodelay', settings: { delayStep: '40' }, field: 'delayStep', value: '40' },
			{ action: 'com.brisko.vlc.audiodelay', settings: { delayStep: 0 }, field: 'delayStep', value: '' },
			{ action: 'com.brisko.vlc.audiodelay', settings: { reset: true }, field: 'reset', value: true },
			{ action: 'com.brisko.vlc.chapter', settings: {}, field: 'direction', value: 'next' },
			{ action: 'com.brisko.vlc.chapter', settings: { direction: 'previous' }, field: 'direction', value: 'previous' },
			{ action: 'com.brisko.vlc.chapter', settings: { browse: 'titles' }, field: 'browse', value: 'titles' },
			{ action: 'com.brisko.vlc.aspectratio', settings: {}, field: 'ratio', value: 'cycle' },
			{ action: 'com.brisko.vlc.aspectratio', settings: { ratio: '221:100' }, field: 'ratio', value: '221:100' },
			{ action: 'com.brisko.vlc.aspectratio', settings: { ratio: '17:9' }, field: 'ratio', value: 'cycle' },
			{ action: 'com.brisko.vlc.delaydial', settings: { delay: 'audio' }, field: 'delay', value: 'audio' },
		];
		for (const { action, settings, field, value } of cases) {
			const { page } = await openPage(t, { action, settings });
			const shown = await page.evaluate((name) => {
				const element = document.getElementById(name);
				return element.type === 'checkbox' ? element.checked : element.value;
			}, field);
			assert.deepEqual(shown, value, `${action} ${JSON.stringify(settings)}`);
		}
	});

	test('stores a delay key\'s step of either sign, and refuses 0 and what is no whole number in range', async (t) => {
		const { page, host } = await openPage(t, { action: 'com.brisko.vlc.subtitledelay', settings: { other: 1 } });
		await host.next();
		await host.next();
		const cases = [
			{ typed: '-50', sent: { other: 1, delayStep: -50 } },
			{ typed: '0', sent: null },
			{ typed: '10001', sent: null },
			{ typed: '1.5', sent: null },
			{ typed: '+5', sent: null },
			{ typed: '10000', sent: { other: 1, delayStep: 10000 } },
			{ typed: '', sent: { other: 1 } },
		];
		for (const { typed, sent } of cases) {
			await page.fill('#delayStep', typed);
			await page.locator('#delayStep').blur();
			if (sent === null) {
				assert.deepEqual(await host.drain(300), [], typed);
				assert.equal(await page.isVisible('#delayStepProblem'), true, typed);
			} else {
				assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: sent }, typed);
				assert.equal(await page.isVisible('#delayStepProblem'), false, typed);
			}
		}
		await page.check('#reset');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { other: 1, reset: true } });
	});

	test('stores the choices', async (t) => {
		const cases = [
			{ action: 'com.brisko.vlc.chapter', field: '#direction', value: 'previous', sent: { direction: 'previous' } },
			{ action: 'com.brisko.vlc.chapterdial', field: '#browse', value: 'titles', sent: { browse: 'titles' } },
			{ action: 'com.brisko.vlc.aspectratio', field: '#ratio', value: '16:9', sent: { ratio: '16:9' } },
			{ action: 'com.brisko.vlc.delaydial', field: '#delay', value: 'audio', sent: { delay: 'audio' } },
		];
		for (const { action, field, value, sent } of cases) {
			const { page, host } = await openPage(t, { action, settings: {} });
			await host.next();
			await host.next();
			await page.selectOption(field, value);
			assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: sent }, action);
		}
	});

	for (const language of LANGUAGES) {
		test(`labels the delay, chapter and ratio fields in ${language}`, async (t) => {
			const strings = readJson(path.join(paths.pluginFolder(), `${language}.json`)).Localization;
			const { page } = await openPage(t, { language, action: 'com.brisko.vlc.subtitledelay' });
			for (const key of ['delay.step', 'delay.reset', 'delay.note', 'delayStepInvalid', 'chapter.direction',
				'chapter.next', 'chapter.previous', 'chapter.browse', 'chapter.chapters', 'chapter.titles', 'aspect.ratio',
				'aspect.cycle', 'aspect.default', 'delayDial.delay', 'delayDial.subtitles', 'delayDial.audio']) {
				const shown = await page.evaluate((k) => document.querySelector(`[data-l10n="${k}"]`).textContent, key);
				assert.equal(shown, strings[key], `${language} ${key}`);
			}
		});
	}
});

test.describe('the equalizer\'s key and dial', () => {
	test('offers on and off and every preset by its name, and stores the preset\'s id', async (t) => {
		const english = readJson(path.join(paths.pluginFolder(), 'en.json')).Localization;
		const { page, host } = await openPage(t, { action: 'com.brisko.vlc.equalizer', settings: { preset: '13' } });
		await host.next();
		await host.next();
		assert.equal(await page.inputValue('#preset'), '13');
		const options = await page.evaluate(() => Array.from(document.getElementById('preset').options)
			.map((option) => [option.value, option.textContent]));
		assert.equal(options.length, 19);
		assert.deepEqual(options[0], ['onoff', english['equalizer.onoff']]);
		assert.deepEqual(options[18], ['17', english['equalizer.preset.17']]);
		await page.selectOption('#preset', 'onoff');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { preset: 'onoff' } });
	});

	test('lets the dial\'s turns move the preamp', async (t) => {
		const { page, host } = await openPage(t, { action: 'com.brisko.vlc.equalizerdial' });
		await host.next();
		await host.next();
		assert.equal(await page.inputValue('#turns'), 'presets');
		await page.selectOption('#turns', 'preamp');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { turns: 'preamp' } });
	});
});

test.describe('what a key does when held', () => {
	const ALL = ['heldAction', 'editPress', 'repeat'];
	const SECTIONS = [
		{ action: 'com.brisko.vlc.stop', settings: {}, fields: ['heldAction'] },
		{ action: 'com.brisko.vlc.stop', settings: { held: { action: 'com.brisko.vlc.next', settings: {} } },
			fields: ['heldAction', 'editPress'] },
		{ action: 'com.brisko.vlc.volumeup', settings: {}, fields: ['heldAction', 'repeat'] },
		{ action: 'com.brisko.vlc.audiodelay', settings: {}, fields: ['heldAction', 'repeat'] },
		// A hold action takes the place of repeating.
		{ action: 'com.brisko.vlc.seekback', settings: { held: { action: 'com.brisko.vlc.stop' } },
			fields: ['heldAction', 'editPress'] },
		{ action: 'com.brisko.vlc.clearplaylist', settings: {}, fields: [] },
		{ action: 'com.brisko.vlc.title', settings: {}, fields: [] },
		{ action: 'com.brisko.vlc.equalizerdial', settings: {}, fields: [] },
	];

	for (const { action, settings, fields } of SECTIONS) {
		test(`shows ${fields.length ? fields.join(', ') : 'none of them'} for ${action} ${JSON.stringify(settings)}`, async (t) => {
			const { page, pageErrors } = await openPage(t, { action, settings });
			assert.deepEqual(await page.evaluate((ids) => ids.filter((id) => document.getElementById(id).offsetParent !== null), ALL),
				fields);
			assert.deepEqual(pageErrors, []);
		});
	}

	test('says that the Clear Playlist key acts only when held', async (t) => {
		const english = readJson(path.join(paths.pluginFolder(), 'en.json')).Localization;
		const { page } = await openPage(t, { action: 'com.brisko.vlc.clearplaylist' });
		const note = '.note[data-l10n="clearPlaylist.note"]';
		assert.equal(await page.textContent(note), english['clearPlaylist.note']);
		assert.equal(await page.isVisible(note), true);
	});

	test('stores the held action, then its own settings apart from the key\'s', async (t) => {
		const { page, host } = await openPage(t, { action: 'com.brisko.vlc.stop', settings: { other: 1 } });
		await host.next();
		await host.next();
		await page.selectOption('#heldAction', 'com.brisko.vlc.seekforward');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID,
			payload: { other: 1, held: { action: 'com.brisko.vlc.seekforward', settings: {} } } });
		assert.equal(await page.isVisible('#seconds'), false, 'the stop key has no seconds');
		await page.check('#editHold');
		assert.equal(await page.isVisible('#seconds'), true, 'the held seek shows its seconds');
		assert.equal(await page.isVisible('#heldAction'), false);
		await page.fill('#seconds', '30');
		await page.press('#seconds', 'Enter');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID,
			payload: { other: 1, held: { action: 'com.brisko.vlc.seekforward', settings: { seconds: 30 } } } });
		await page.check('#editPress');
		assert.equal(await page.isVisible('#seconds'), false);
		await page.selectOption('#heldAction', '');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { other: 1 } });
		assert.equal(await page.isVisible('#editHold'), false);
	});

	test('shows a held action\'s settings as they come, and the key\'s own player', async (t) => {
		const settings = { player: '', held: { action: 'com.brisko.vlc.hotkey', settings: { hotkey: 'record' } } };
		const { page } = await openPage(t, { action: 'com.brisko.vlc.stop', settings });
		assert.equal(await page.inputValue('#heldAction'), 'com.brisko.vlc.hotkey');
		await page.check('#editHold');
		assert.equal(await page.inputValue('#hotkey'), 'record');
		assert.equal(await page.isVisible('#player'), true);
	});

	test('stores repeat while held', async (t) => {
		const { page, host } = await openPage(t, { action: 'com.brisko.vlc.volumedown', settings: {} });
		await host.next();
		await host.next();
		await page.check('#repeat');
		assert.deepEqual(await host.next(), { event: 'setSettings', context: UUID, payload: { repeat: true } });
	});

	for (const language of LANGUAGES) {
		test(`names the held actions in ${language}`, async (t) => {
			const own = readJson(path.join(paths.pluginFolder(), `${language}.json`));
			const { page } = await openPage(t, { language, action: 'com.brisko.vlc.stop' });
			const named = await page.evaluate(() => Array.from(document.getElementById('heldAction').options)
				.filter((option) => option.value === 'com.brisko.vlc.next').map((option) => option.textContent));
			assert.deepEqual(named, [own['com.brisko.vlc.next'].Name]);
			assert.equal(await page.textContent('label[for=heldAction]'), own.Localization.WhenHeld);
		});
	}
});

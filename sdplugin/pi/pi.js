// The settings page of the VLC actions. The host opens it for a key and calls
// connectElgatoStreamDeckSocket; the page then edits the plugin's global
// settings (VLC's host, port and password) and shows, in the host's language,
// the connection state that the plugin reports after every request to VLC, with
// what to do when the plugin's diagnosis of the connection names a problem.
// Below them it shows the section of the key's own action, if it has settings,
// and stores them as the key's settings (setSettings; didReceiveSettings brings
// them back changed).
//
// The password is only ever put into its field and into setGlobalSettings: it is
// never written to the console.
(function () {
	'use strict';

	const STATE_EVENT = 'com.brisko.vlc.rpc.state';
	const DIAGNOSIS_EVENT = 'com.brisko.vlc.rpc.diagnosis';
	// The diagnosis cases that the page explains; "ok" and anything else hide the text.
	const DIAGNOSIS_TEXTS = {
		unreachable: 'diagnosis.unreachable',
		passwordRefused: 'diagnosis.passwordRefused',
		noPassword: 'diagnosis.noPassword',
		notVlc: 'diagnosis.notVlc',
	};
	const CONNECTED = 'Connection Successful';
	// The state message's texts as the plugin sends them, shown in the host's language;
	// any other text is shown as it came.
	const STATE_TEXTS = {
		[CONNECTED]: 'state.connected',
		'Authentication to VLC Server failed.': 'state.unauthorized',
		'Received Unknown Error from Server.': 'state.unknownError',
		'Error connecting to VLC Server.': 'state.connectionError',
	};
	const SAVE_DELAY_MS = 400;
	// What the plugin uses when nothing is set; an empty field stands for these.
	const DEFAULTS = { vlcHost: '127.0.0.1', vlcPort: '8080', vlcPassword: '' };
	const FIELDS = Object.keys(DEFAULTS);

	const strings = window.vlcStrings || {};
	// The part for the settings of a dial action (dial.js); inert for a key.
	const dialSettings = window.vlcDialSettings || { open() {}, translate() {}, received() {} };
	// The part for the settings of the playlist's keys and dial (playlist.js).
	const playlistSettings = window.vlcPlaylistSettings || { wire() {}, show() {} };
	let language = 'en';
	let socket = null;
	let context = '';
	// The global settings as last received or written; null until the host has
	// answered, so that nothing is written over settings the page has not seen.
	let stored = null;
	let saveTimer = null;
	let savePending = false;
	// The last diagnosis and state received, shown again when the language changes.
	let diagnosis = null;
	let state = null;
	const edited = new Set();

	// The key's own settings, by field: how each is read from its element and stored.
	// A value that equals the default is stored all the same; an empty seconds
	// field leaves "seconds" out, so that the plugin's default applies.
	const KEY_DEFAULTS = { show: 'elapsed', step: 'faster', hotkey: 'snapshot', pressMode: 'toggle' };
	const KEY_CHOICES = ['show', 'step', 'hotkey', 'pressMode'];
	const KEY_FLAGS = ['coverArt', 'scroll', 'artist'];
	const MAX_SECONDS = 3600;
	let keyAction = '';
	let keySettings = {};

	function field(name) {
		return document.getElementById(name);
	}

	// The host's language ("de", "zh_CN", sometimes "pt-BR") matched against the
	// languages this page has; English when there is no match.
	function pickLanguage(requested) {
		const known = (name) => Object.prototype.hasOwnProperty.call(strings, name);
		if (typeof requested !== 'string' || requested === '') {
			return 'en';
		}
		const normal = requested.replace('-', '_');
		if (known(normal)) {
			return normal;
		}
		const base = normal.split('_')[0].toLowerCase();
		if (known(base)) {
			return base;
		}
		const regional = Object.keys(strings).find((name) => name.split('_')[0] === base);
		return regional || 'en';
	}

	function text(key) {
		const own = (strings[language] || {})[key];
		if (typeof own === 'string') {
			return own;
		}
		const english = strings.en && strings.en[key];
		return typeof english === 'string' ? english : key;
	}

	function translatePage() {
		document.documentElement.lang = language.replace('_', '-');
		for (const element of document.querySelectorAll('[data-l10n]')) {
			element.textContent = text(element.dataset.l10n);
		}
		showPasswordToggle();
		showDiagnosis();
		dialSettings.translate(text);
		fillHotkeys();
		field('status').textContent = state === null ? text('Waiting for VLC…') : stateText(state);
	}

	function showPasswordToggle() {
		const shown = field('vlcPassword').type === 'text';
		const toggle = field('togglePassword');
		toggle.textContent = text(shown ? 'Hide' : 'Show');
		toggle.setAttribute('aria-pressed', String(shown));
	}

	function send(message) {
		if (socket && socket.readyState === WebSocket.OPEN) {
			socket.send(JSON.stringify(message));
		}
	}

	// A host typed as a URL or as "host:port" ("http://vlc.local:8080/",
	// "[::1]:8081") split into its host name and its port; the port is empty
	// when the text names none. A plain name or an IPv6 address stays whole.
	function splitHost(text) {
		let rest = text;
		const scheme = rest.indexOf('://');
		if (scheme !== -1) {
			rest = rest.slice(scheme + 3);
		}
		rest = rest.split(/[/?#]/)[0];
		rest = rest.slice(rest.lastIndexOf('@') + 1);
		if (rest.startsWith('[')) {
			const close = rest.indexOf(']');
			if (close !== -1) {
				const after = rest.slice(close + 1);
				return { host: rest.slice(1, close), port: after.startsWith(':') ? after.slice(1) : '' };
			}
			return { host: rest, port: '' };
		}
		const colon = rest.indexOf(':');
		if (colon !== -1 && colon === rest.lastIndexOf(':')) {
			return { host: rest.slice(0, colon), port: rest.slice(colon + 1) };
		}
		return { host: rest, port: '' };
	}

	// A port from 1 to 65535 in decimal digits, without leading zeros; null
	// for anything else.
	function normalPort(text) {
		if (!/^[0-9]{1,5}$/.test(text)) {
			return null;
		}
		const number = Number(text);
		return number >= 1 && number <= 65535 ? String(number) : null;
	}

	// The values to store: host and port without surrounding blanks, the hint
	// value for an empty field, a host typed as a URL as its host name and port;
	// the password exactly as typed. Null while the port is not one.
	function currentValues() {
		const values = {};
		for (const name of FIELDS) {
			const raw = field(name).value;
			const value = name === 'vlcPassword' ? raw : raw.trim();
			values[name] = value === '' ? DEFAULTS[name] : value;
		}
		const address = splitHost(values.vlcHost);
		values.vlcHost = address.host === '' ? DEFAULTS.vlcHost : address.host;
		const port = normalPort(address.port !== '' ? address.port : values.vlcPort);
		showPortProblem(port === null);
		if (port === null) {
			return null;
		}
		values.vlcPort = port;
		return values;
	}

	function showPortProblem(shown) {
		field('portProblem').hidden = !shown;
		field('vlcPort').setAttribute('aria-invalid', String(shown));
	}

	// Once the user leaves the host field, a URL in it becomes its parts: the
	// host name stays in the field and its port goes to the port field.
	function tidyHost() {
		const input = field('vlcHost');
		const address = splitHost(input.value.trim());
		if (address.host === input.value.trim() && address.port === '') {
			return;
		}
		input.value = address.host;
		if (address.port !== '') {
			field('vlcPort').value = address.port;
			edited.add('vlcPort');
		}
	}

	function save() {
		clearTimeout(saveTimer);
		saveTimer = null;
		if (stored === null) {
			savePending = true;
			return;
		}
		const values = currentValues();
		if (values === null) {
			// Kept for the next edit: a port that is no port is never stored.
			return;
		}
		savePending = false;
		edited.clear();
		stored = Object.assign({}, stored, values);
		send({ event: 'setGlobalSettings', context: context, payload: stored });
	}

	function scheduleSave() {
		clearTimeout(saveTimer);
		saveTimer = setTimeout(save, SAVE_DELAY_MS);
	}

	function flushSave() {
		if (saveTimer !== null || savePending) {
			save();
		}
	}

	function applySettings(settings) {
		stored = Object.assign({}, settings);
		for (const name of FIELDS) {
			// A field the user has changed since the last save keeps what the
			// user typed.
			if (edited.has(name)) {
				continue;
			}
			field(name).value = typeof settings[name] === 'string' ? settings[name] : '';
		}
		if (savePending) {
			save();
		}
	}

	function stateText(wireText) {
		return Object.prototype.hasOwnProperty.call(STATE_TEXTS, wireText) ? text(STATE_TEXTS[wireText]) : wireText;
	}

	// The set-up hint folds away once VLC answers and opens again when it stops
	// answering; in between it stays as the user left it.
	function showStatus(newState) {
		const connected = newState === CONNECTED;
		if (state === null || (state === CONNECTED) !== connected) {
			field('setupHint').open = !connected;
		}
		state = newState;
		const status = field('status');
		status.textContent = stateText(newState);
		status.classList.toggle('ok', connected);
		status.classList.toggle('error', !connected);
	}

	function addressText(host, port) {
		return (host.includes(':') ? '[' + host + ']' : host) + ':' + port;
	}

	function showDiagnosis() {
		const shown = field('diagnosis');
		const key = diagnosis && DIAGNOSIS_TEXTS[diagnosis.case];
		shown.hidden = !key;
		shown.textContent = key ? text(key).replace('{address}', addressText(diagnosis.host, diagnosis.port)) : '';
	}

	function onMessage(event) {
		let message;
		try {
			message = JSON.parse(event.data);
		} catch (error) {
			return;
		}
		if (!message || typeof message !== 'object') {
			return;
		}
		const payload = message.payload && typeof message.payload === 'object' ? message.payload : {};
		if (message.event === 'didReceiveSettings') {
			// A dial's step, or the section of the key's own action: only one is shown.
			dialSettings.received(payload);
			applyKeySettings(payload.settings);
		} else if (message.event === 'didReceiveGlobalSettings') {
			const settings = payload.settings && typeof payload.settings === 'object' && !Array.isArray(payload.settings)
				? payload.settings : {};
			applySettings(settings);
		} else if (message.event === 'sendToPropertyInspector') {
			if (payload.event === STATE_EVENT && typeof payload.state === 'string') {
				showStatus(payload.state);
			} else if (payload.event === DIAGNOSIS_EVENT) {
				diagnosis = {
					case: payload.case,
					host: typeof payload.host === 'string' ? payload.host : '',
					port: typeof payload.port === 'string' ? payload.port : '',
				};
				showDiagnosis();
			}
		}
	}

	// The hotkeys in the order of the language files, by VLC's names ("hotkey.snapshot").
	function hotkeyNames() {
		return Object.keys(strings.en || {})
			.filter((key) => key.startsWith('hotkey.'))
			.map((key) => key.slice('hotkey.'.length));
	}

	function fillHotkeys() {
		const select = field('hotkey');
		const chosen = select.value || keyChoice('hotkey');
		select.replaceChildren(...hotkeyNames().map((name) => {
			const option = document.createElement('option');
			option.value = name;
			option.textContent = text('hotkey.' + name);
			return option;
		}));
		select.value = chosen;
	}

	function keyChoice(name) {
		const value = keySettings[name];
		const known = Array.from(field(name).options).some((option) => option.value === value);
		return typeof value === 'string' && known ? value : KEY_DEFAULTS[name];
	}

	// Shows the rows of the key's action; the whole section stays hidden for an
	// action without settings.
	function showKeySection() {
		let any = false;
		for (const row of document.querySelectorAll('#keySettings [data-actions]')) {
			const shown = row.dataset.actions.split(' ').includes(keyAction);
			row.hidden = !shown;
			any = any || shown;
		}
		field('keySettings').hidden = !any;
	}

	function applyKeySettings(settings) {
		keySettings = settings && typeof settings === 'object' && !Array.isArray(settings) ? Object.assign({}, settings) : {};
		const seconds = keySettings.seconds;
		const whole = (typeof seconds === 'number' && Number.isInteger(seconds)) ||
			(typeof seconds === 'string' && /^[0-9]{1,4}$/.test(seconds));
		field('seconds').value = whole ? String(Number(seconds)) : '';
		showSecondsProblem(false);
		for (const name of KEY_CHOICES) {
			field(name).value = keyChoice(name);
		}
		for (const name of KEY_FLAGS) {
			field(name).checked = keySettings[name] === true;
		}
		playlistSettings.show(keySettings);
	}

	function showSecondsProblem(shown) {
		field('secondsProblem').hidden = !shown;
		field('seconds').setAttribute('aria-invalid', String(shown));
	}

	// The field's value as it is stored: undefined leaves it out, null refuses it.
	function keyValue(name) {
		if (name === 'seconds') {
			const raw = field('seconds').value.trim();
			if (raw === '') {
				return undefined;
			}
			const number = Number(raw);
			return /^[0-9]{1,4}$/.test(raw) && number >= 1 && number <= MAX_SECONDS ? number : null;
		}
		if (KEY_FLAGS.includes(name)) {
			return field(name).checked;
		}
		return field(name).value;
	}

	function saveKeySetting(name) {
		const value = keyValue(name);
		if (name === 'seconds') {
			showSecondsProblem(value === null);
		}
		if (value === null) {
			return;
		}
		storeKeySettings({ [name]: value });
	}

	// Keeps the changed settings among the key's own and sends them all; undefined leaves one out.
	function storeKeySettings(changes) {
		const settings = Object.assign({}, keySettings);
		for (const [name, value] of Object.entries(changes)) {
			if (value === undefined) {
				delete settings[name];
			} else {
				settings[name] = value;
			}
		}
		keySettings = settings;
		send({ event: 'setSettings', context: context, payload: settings });
	}

	function wireKeyFields() {
		for (const name of ['seconds', ...KEY_CHOICES, ...KEY_FLAGS]) {
			field(name).addEventListener('change', () => saveKeySetting(name));
		}
		field('keySettings').addEventListener('submit', (event) => {
			event.preventDefault();
			saveKeySetting('seconds');
		});
		playlistSettings.wire(storeKeySettings);
	}

	function parseJson(textValue) {
		try {
			return JSON.parse(textValue);
		} catch (error) {
			return null;
		}
	}

	function wireFields() {
		for (const name of FIELDS) {
			const input = field(name);
			input.addEventListener('input', () => {
				edited.add(name);
				scheduleSave();
			});
			input.addEventListener('change', () => {
				if (name === 'vlcHost') {
					tidyHost();
				}
				flushSave();
			});
		}
		field('togglePassword').addEventListener('click', () => {
			const input = field('vlcPassword');
			input.type = input.type === 'password' ? 'text' : 'password';
			showPasswordToggle();
		});
		field('settings').addEventListener('submit', (event) => {
			event.preventDefault();
			flushSave();
		});
		// The host may close the page right after a keystroke: keep that edit.
		window.addEventListener('pagehide', flushSave);
	}

	// Called by the host once the page has loaded.
	window.connectElgatoStreamDeckSocket = function (port, uuid, registerEvent, info, actionInfo) {
		context = uuid;
		const infoObject = parseJson(info) || {};
		language = pickLanguage(infoObject.application && infoObject.application.language);
		dialSettings.open(parseJson(actionInfo), (event, payload) => send({ event, context: uuid, payload }), text);
		translatePage();
		const actionObject = parseJson(actionInfo) || {};
		keyAction = typeof actionObject.action === 'string' ? actionObject.action : '';
		showKeySection();
		applyKeySettings(actionObject.payload && actionObject.payload.settings);

		if (socket) {
			socket.close();
		}
		socket = new WebSocket('ws://127.0.0.1:' + port);
		socket.addEventListener('open', () => {
			send({ event: registerEvent, uuid: uuid });
			send({ event: 'getGlobalSettings', context: uuid });
		});
		socket.addEventListener('message', onMessage);
	};

	wireFields();
	wireKeyFields();
	translatePage();
}());

// The settings page of the VLC actions. The host opens it for a key and calls
// connectElgatoStreamDeckSocket; the page then edits the plugin's global
// settings and shows, in the host's language, the connection state that the
// plugin reports after every request to VLC, with what to do when the plugin's
// diagnosis of the connection names a problem.
//
// The global settings name the players: the first one in "vlcHost", "vlcPort",
// "vlcPassword" and an optional "vlcName", the further ones (up to 15) in
// "vlcPlayers", each {"id", "name", "host", "port", "password"}, all strings.
// The page makes a player's id when the player is added and never changes it.
//
// Below them it shows the key's own section: its player ("player", a further
// player's id, or '' or nothing for the first) and the settings of its action,
// stored as the key's settings (setSettings; didReceiveSettings brings them back
// changed). A key may have a "When held" action: "held" in its settings holds the
// action and that action's own settings, which the same rows edit while "The hold"
// is chosen; rows that repeat offer "Repeat while held" ("repeat") instead.
// The plugin's state and diagnosis messages carry the id of the player
// they are about in "player" (nothing for the first); the status line shows
// those of the key's own player.
//
// While the first player's address is this computer and the plugin cannot reach
// VLC's web interface there (or VLC has no password), the page offers "Set up VLC
// on this computer": a press saves the fields and asks the plugin (sendToPlugin)
// to turn the web interface on in VLC's own settings; the plugin answers with
// what came of it, and stores a password it made in the global settings.
//
// A password is only ever put into its field and into setGlobalSettings: it is
// never written to the console, nor anywhere else in the page.
(function () {
	'use strict';

	const STATE_EVENT = 'com.brisko.vlc.rpc.state';
	const DIAGNOSIS_EVENT = 'com.brisko.vlc.rpc.diagnosis';
	// The diagnosis cases that the page explains; "ok" and anything else hide the text.
	const DIAGNOSIS_TEXTS = {
		unreachable: 'diagnosis.unreachable',
		nameNotFound: 'diagnosis.nameNotFound',
		hostInvalid: 'hostInvalid',
		passwordTooLong: 'passwordTooLong',
		passwordRefused: 'diagnosis.passwordRefused',
		noPassword: 'diagnosis.noPassword',
		notVlc: 'diagnosis.notVlc',
		otherVersion: 'diagnosis.otherVersion',
		webInterfaceOff: 'diagnosis.webInterfaceOff',
	};
	const SETUP_EVENT = 'com.brisko.vlc.rpc.setUpVlc';
	const SETUP_RESULT_EVENT = 'com.brisko.vlc.rpc.setUpVlcResult';
	// The diagnoses of the first player for which the set-up button is offered: nothing answers,
	// or VLC answers that it has no password.
	const SETUP_CASES = ['unreachable', 'webInterfaceOff', 'noPassword'];
	// How long a press waits for the plugin's answer before the button works again.
	const SETUP_WAIT_MS = 10000;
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
	const DEFAULTS = { vlcHost: '127.0.0.1', vlcPort: '8080' };
	// A player's fields; the first player's are "vlcName", "vlcHost", "vlcPort" and "vlcPassword".
	const PLAYER_FIELDS = ['name', 'host', 'port', 'password'];
	// Up to 16 players in all: the first and 15 further ones in "vlcPlayers".
	const MAX_FURTHER_PLAYERS = 15;
	// The longest password stored, in characters: what the plugin takes, whatever the
	// characters, with room for every player's in one message of the host.
	const MAX_PASSWORD_LENGTH = 256;

	const strings = window.vlcStrings || {};
	// The part for the settings of a dial action (dial.js); inert for a key.
	const dialSettings = window.vlcDialSettings || { open() {}, translate() {}, received() {} };
	// The part for the settings of the playlist's keys and dial (playlist.js).
	const playlistSettings = window.vlcPlaylistSettings || { wire() {}, show() {} };
	const viewingSettings = window.vlcViewingSettings || { wire() {}, show() {} };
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
	// The player whose messages the status line shows: '' for the first player; and
	// its password as stored when the line was last shown, null before the settings.
	let shownPlayer = '';
	let shownPassword = null;
	// The last state and diagnosis heard of each player, by id, so that the key's
	// player's are shown once the global settings tell which player that is.
	const reports = new Map();
	const MAX_REPORTS = MAX_FURTHER_PLAYERS + 2;
	let firstRow = null;
	// The further players' rows, in their order in "vlcPlayers".
	let players = [];
	let rowCount = 0;
	// The plugin's last answer to the set-up button; null before the first.
	let setupAnswer = null;
	let setupTimer = null;

	// The key's own settings, by field: how each is read from its element and stored.
	// A value that equals the default is stored all the same; an empty seconds
	// field leaves "seconds" out, so that the plugin's default applies.
	const KEY_DEFAULTS = { show: 'elapsed', step: 'faster', hotkey: 'snapshot', pressMode: 'toggle', preset: 'onoff', turns: 'presets' };
	const KEY_CHOICES = ['show', 'step', 'hotkey', 'pressMode', 'preset', 'turns'];
	const KEY_FLAGS = ['coverArt', 'scroll', 'artist'];
	const MAX_SECONDS = 3600;
	let keyAction = '';
	let keySettings = {};
	// Which settings the key's rows show and edit: the key's own ('press') or those of its
	// "When held" action ('hold').
	let editing = 'press';
	// The actions of keys (tools/make-pi-strings); the title key's press does nothing, and
	// the Clear Playlist key acts only when held, so it has no action of its own for that.
	const KEY_ACTIONS = window.vlcKeyActions || [];
	const NO_PRESS = ['com.brisko.vlc.title'];
	const HELD_ONLY = ['com.brisko.vlc.clearplaylist'];
	const PRESET_COUNT = 18;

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
		for (const row of [firstRow, ...players]) {
			showPasswordToggle(row);
		}
		field('vlcName').placeholder = text('player.firstName');
		showDiagnosis();
		showSetupAnswer();
		dialSettings.translate(text);
		fillHotkeys();
		fillPresets();
		fillHeldActions();
		showPlayerChoice();
		field('status').textContent = state === null ? text('Waiting for VLC…') : stateText(state);
		showNoPassword();
	}

	function showPasswordToggle(row) {
		const shown = row.inputs.password.type === 'text';
		const toggle = row.toggle;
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

	// Whether a host is one the plugin takes: a name or an IPv4 address (labels of
	// letters, digits, "-" and "_" between dots), or an IPv6 address whose zone id
	// has only letters, digits and "._-". Anything else could write into the
	// plugin's requests, and the plugin refuses it.
	function validHost(host) {
		if (host.includes(':')) {
			return validIpv6(host);
		}
		const name = host.endsWith('.') ? host.slice(0, -1) : host;
		return host.length >= 1 && host.length <= 253 &&
			name.split('.').every((label) => /^[A-Za-z0-9_-]{1,63}$/.test(label));
	}

	function validIpv6(host) {
		const percent = host.indexOf('%');
		if (percent !== -1 && !/^[A-Za-z0-9._-]{1,64}$/.test(host.slice(percent + 1))) {
			return false;
		}
		let address = percent === -1 ? host : host.slice(0, percent);
		let groups = 8;
		const ipv4 = address.match(/:([0-9]+\.[0-9.]+)$/);
		if (ipv4) {
			const quad = ipv4[1].split('.');
			if (quad.length !== 4 || !quad.every((part) => /^[0-9]{1,3}$/.test(part) && Number(part) <= 255)) {
				return false;
			}
			address = address.slice(0, address.length - ipv4[1].length) + '0';
			groups = 7;
		}
		const halves = address.split('::');
		if (halves.length > 2) {
			return false;
		}
		const partsOf = (half) => (half === '' ? [] : half.split(':'));
		const parts = halves.flatMap(partsOf);
		if (!parts.every((part) => /^[0-9A-Fa-f]{1,4}$/.test(part))) {
			return false;
		}
		return halves.length === 2 ? parts.length < groups : parts.length === groups;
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

	// One player's fields: the first player's fixed ones or a further player's copy
	// of the template. "edited" holds the fields changed since the last save.
	function firstPlayerRow() {
		return {
			id: '',
			inputs: { name: field('vlcName'), host: field('vlcHost'), port: field('vlcPort'), password: field('vlcPassword') },
			toggle: field('togglePassword'),
			nameProblem: field('nameProblem'),
			hostProblem: field('hostProblem'),
			portProblem: field('portProblem'),
			passwordProblem: field('passwordProblem'),
			edited: new Set(),
		};
	}

	// The name a row goes by: what is typed, or for the first player the default name.
	function rowName(row) {
		const typed = row.inputs.name.value.trim();
		return typed === '' && row.id === '' ? text('player.firstName') : typed;
	}

	// The host and port to store: without surrounding blanks, the hint value for
	// an empty field, a host typed as a URL as its host name and port. Null while
	// the host or the port is not one, or the password is too long to store.
	function rowAddress(row) {
		const hostText = row.inputs.host.value.trim() || DEFAULTS.vlcHost;
		const portText = row.inputs.port.value.trim() || DEFAULTS.vlcPort;
		const address = splitHost(hostText);
		const host = address.host === '' ? DEFAULTS.vlcHost : address.host;
		const port = normalPort(address.port !== '' ? address.port : portText);
		const hostOk = validHost(host);
		const passwordOk = row.inputs.password.value.length <= MAX_PASSWORD_LENGTH;
		showProblem(row.hostProblem, row.inputs.host, hostOk ? '' : 'hostInvalid');
		showProblem(row.portProblem, row.inputs.port, port === null ? 'portInvalid' : '');
		showProblem(row.passwordProblem, row.inputs.password, passwordOk ? '' : 'passwordTooLong');
		return port === null || !hostOk || !passwordOk ? null : { host, port };
	}

	// Marks every row whose name is empty or also another player's (case and
	// blanks aside); true when there is none.
	function namesValid(rows) {
		const keys = rows.map((row) => rowName(row).toLocaleLowerCase());
		let valid = true;
		rows.forEach((row, index) => {
			const key = keys[index];
			let problem = '';
			if (key === '') {
				problem = 'nameMissing';
			} else if (keys.indexOf(key) !== keys.lastIndexOf(key)) {
				problem = 'nameTaken';
			}
			showProblem(row.nameProblem, row.inputs.name, problem);
			valid = valid && problem === '';
		});
		return valid;
	}

	// The global settings to store from the fields, or null while one of them
	// cannot be stored. Passwords go exactly as typed; an empty first name leaves
	// "vlcName" out, so that the default name applies in every language.
	function currentValues() {
		const rows = [firstRow, ...players];
		const addresses = rows.map(rowAddress);
		if (!namesValid(rows) || addresses.includes(null)) {
			return null;
		}
		const values = Object.assign({}, stored, {
			vlcHost: addresses[0].host,
			vlcPort: addresses[0].port,
			vlcPassword: firstRow.inputs.password.value,
		});
		const firstName = firstRow.inputs.name.value.trim();
		if (firstName === '') {
			delete values.vlcName;
		} else {
			values.vlcName = firstName;
		}
		if (players.length > 0 || Object.prototype.hasOwnProperty.call(stored, 'vlcPlayers')) {
			values.vlcPlayers = players.map((row, index) => ({
				id: row.id,
				name: rowName(row),
				host: addresses[index + 1].host,
				port: addresses[index + 1].port,
				password: row.inputs.password.value,
			}));
		}
		return values;
	}

	// Shows the problem text under a field, or hides it for ''.
	function showProblem(element, input, key) {
		element.hidden = key === '';
		if (key !== '') {
			element.dataset.l10n = key;
			element.textContent = text(key);
		}
		input.setAttribute('aria-invalid', String(key !== ''));
	}

	// Once the user leaves a host field, a URL in it becomes its parts: the
	// host name stays in the field and its port goes to the port field.
	function tidyHost(row) {
		const input = row.inputs.host;
		const address = splitHost(input.value.trim());
		if (address.host === input.value.trim() && address.port === '') {
			return;
		}
		input.value = address.host;
		if (address.port !== '') {
			row.inputs.port.value = address.port;
			row.edited.add('port');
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
			// Kept for the next edit: a port that is no port, or a name that is
			// missing or taken, is never stored.
			return;
		}
		savePending = false;
		for (const row of [firstRow, ...players]) {
			row.edited.clear();
		}
		stored = values;
		send({ event: 'setGlobalSettings', context: context, payload: stored });
		showPlayerChoice();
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

	function stringOf(value) {
		return typeof value === 'string' ? value : '';
	}

	// The further players of the global settings: entries without an id, or with
	// the id of an earlier one, cannot be told apart and are left out.
	function playerEntries(settings) {
		const list = settings && Array.isArray(settings.vlcPlayers) ? settings.vlcPlayers : [];
		const seen = new Set();
		return list.filter((entry) => {
			const usable = entry && typeof entry === 'object' && typeof entry.id === 'string' && entry.id !== '' && !seen.has(entry.id);
			if (usable) {
				seen.add(entry.id);
			}
			return usable;
		});
	}

	// A field the user has changed since the last save keeps what the user typed.
	function fillRow(row, entry) {
		for (const name of PLAYER_FIELDS) {
			if (!row.edited.has(name)) {
				row.inputs[name].value = stringOf(entry[name]);
			}
		}
	}

	function applySettings(settings) {
		stored = Object.assign({}, settings);
		fillRow(firstRow, { name: settings.vlcName, host: settings.vlcHost, port: settings.vlcPort, password: settings.vlcPassword });
		const rowsById = new Map(players.map((row) => [row.id, row]));
		players = playerEntries(settings).map((entry) => {
			const row = rowsById.get(entry.id) || createPlayerRow(entry.id);
			fillRow(row, entry);
			return row;
		});
		const list = field('players');
		// Rows are moved only when the list changed, so that a field being typed in keeps the focus.
		if (players.some((row, index) => list.children[index] !== row.element) || list.children.length !== players.length) {
			list.replaceChildren(...players.map((row) => row.element));
		}
		showAddButton();
		if (savePending) {
			save();
		}
		showPlayerChoice();
		showSetup();
	}

	// A new player's id: 8 hex digits, none of the ids already there.
	function newPlayerId() {
		const taken = new Set(players.map((row) => row.id));
		for (;;) {
			const id = crypto.getRandomValues(new Uint32Array(1))[0].toString(16).padStart(8, '0');
			if (!taken.has(id)) {
				return id;
			}
		}
	}

	// "Player 2", "Player 3", …: the first such name that no player has.
	function proposedName() {
		const taken = new Set([firstRow, ...players].map((row) => rowName(row).toLocaleLowerCase()));
		let number = players.length + 2;
		for (let candidate = 2; candidate < number; ++candidate) {
			if (!taken.has(text('player.newName').replace('{n}', String(candidate)).toLocaleLowerCase())) {
				number = candidate;
			}
		}
		return text('player.newName').replace('{n}', String(number));
	}

	function createPlayerRow(id) {
		const element = field('playerTemplate').content.firstElementChild.cloneNode(true);
		const find = (selector) => element.querySelector(selector);
		const row = {
			id,
			element,
			inputs: {},
			toggle: find('[data-toggle]'),
			nameProblem: find('[data-problem=name]'),
			hostProblem: find('[data-problem=host]'),
			portProblem: find('[data-problem=port]'),
			passwordProblem: find('[data-problem=password]'),
			edited: new Set(),
		};
		++rowCount;
		for (const name of PLAYER_FIELDS) {
			const input = find(`[data-field=${name}]`);
			input.id = `player${rowCount}-${name}`;
			find(`[data-for=${name}]`).htmlFor = input.id;
			row.inputs[name] = input;
		}
		row.toggle.setAttribute('aria-controls', row.inputs.password.id);
		for (const name of PLAYER_FIELDS) {
			const problem = row[name + 'Problem'];
			problem.id = `player${rowCount}-${name}Problem`;
			row.inputs[name].setAttribute('aria-describedby', problem.id);
		}
		for (const part of element.querySelectorAll('[data-l10n]')) {
			part.textContent = text(part.dataset.l10n);
		}
		wireRow(row);
		find('[data-remove]').addEventListener('click', () => removePlayer(row));
		showPasswordToggle(row);
		return row;
	}

	function addPlayer() {
		if (stored === null || players.length >= MAX_FURTHER_PLAYERS) {
			return;
		}
		const row = createPlayerRow(newPlayerId());
		row.inputs.name.value = proposedName();
		players.push(row);
		field('players').append(row.element);
		showAddButton();
		save();
		row.inputs.name.focus();
		row.inputs.name.select();
	}

	function removePlayer(row) {
		players = players.filter((other) => other !== row);
		row.element.remove();
		showAddButton();
		save();
	}

	// The add button works once the stored settings are known, up to the limit.
	function showAddButton() {
		const full = players.length >= MAX_FURTHER_PLAYERS;
		field('addPlayer').disabled = stored === null || full;
		field('playerLimit').hidden = !full;
	}

	// The password of a player as the global settings last stored it.
	function storedPassword(player) {
		if (stored === null) {
			return null;
		}
		if (player === '') {
			return stringOf(stored.vlcPassword);
		}
		const entry = playerEntries(stored).find((candidate) => candidate.id === player);
		return entry ? stringOf(entry.password) : null;
	}

	// A player without a password gets no requests, so whatever it last reported
	// is no longer true: its status line says so instead.
	function showNoPassword() {
		const missing = storedPassword(shownPlayer) === '';
		if (missing) {
			const status = field('status');
			status.textContent = text('state.noPassword');
			status.classList.remove('ok');
			status.classList.add('error');
		}
		return missing;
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
		if (showNoPassword()) {
			return;
		}
		const status = field('status');
		// Connected, with the version of VLC that the last diagnosis named.
		const version = connected && diagnosis ? diagnosis.version : '';
		status.textContent = version ? text('state.connectedVersion').replace('{version}', version) : stateText(newState);
		status.classList.toggle('ok', connected);
		status.classList.toggle('error', !connected);
	}

	// The record of what a player last reported; the oldest is forgotten beyond
	// the number of players there can be.
	function reportOf(player) {
		if (!reports.has(player)) {
			if (reports.size >= MAX_REPORTS) {
				reports.delete(reports.keys().next().value);
			}
			reports.set(player, { state: null, diagnosis: null });
		}
		return reports.get(player);
	}

	// The status line of another player: what it last reported, or the waiting
	// look for a player not heard from yet.
	function showReportOf(player) {
		const report = reports.get(player) || { state: null, diagnosis: null };
		state = null;
		diagnosis = report.diagnosis;
		showDiagnosis();
		if (report.state !== null) {
			showStatus(report.state);
			return;
		}
		if (showNoPassword()) {
			return;
		}
		const status = field('status');
		status.textContent = text('Waiting for VLC…');
		status.classList.remove('ok', 'error');
	}

	function addressText(host, port) {
		return (host.includes(':') ? '[' + host + ']' : host) + ':' + port;
	}

	function showDiagnosis() {
		const shown = field('diagnosis');
		const key = diagnosis && DIAGNOSIS_TEXTS[diagnosis.case];
		shown.hidden = !key;
		shown.textContent = key ? text(key).replace('{address}', addressText(diagnosis.host, diagnosis.port))
			.replace('{host}', diagnosis.host).replace('{version}', diagnosis.version || '?')
			.replace('{apiversion}', String(diagnosis.apiversion)) : '';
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
			// The plugin reports on each player; the page shows only the key's own.
			const player = stringOf(payload.player);
			const shown = player === keyPlayer();
			if (payload.event === STATE_EVENT && typeof payload.state === 'string') {
				reportOf(player).state = payload.state;
				if (shown) {
					showStatus(payload.state);
				}
			} else if (payload.event === DIAGNOSIS_EVENT) {
				reportOf(player).diagnosis = {
					case: payload.case,
					host: typeof payload.host === 'string' ? payload.host : '',
					port: typeof payload.port === 'string' ? payload.port : '',
					version: typeof payload.version === 'string' ? payload.version : '',
					apiversion: Number.isInteger(payload.apiversion) ? payload.apiversion : 0,
				};
				if (shown) {
					diagnosis = reportOf(player).diagnosis;
					showDiagnosis();
					if (state !== null) {
						showStatus(state);
					}
				}
				showSetup();
			} else if (payload.event === SETUP_RESULT_EVENT && typeof payload.result === 'string') {
				setupAnswer = {
					result: payload.result,
					vlcRuns: payload.vlcRuns === true,
					file: stringOf(payload.file),
					version: stringOf(payload.version),
				};
				clearTimeout(setupTimer);
				field('setUpVlc').disabled = false;
				showSetupAnswer();
			}
		}
	}

	// Whether a host is this computer: a loopback address, "localhost", or none.
	function isThisComputer(host) {
		const name = host.toLowerCase().replace(/^\[(.*)\]$/, '$1');
		return name === '' || name === 'localhost' || name === 'localhost.' || name === '::1' ||
			name === '0:0:0:0:0:0:0:1' || /^127\.[0-9.]+$/.test(name);
	}

	// The button shows while the first player's host is this computer and the plugin
	// cannot reach VLC there: without a password it asks VLC nothing, and otherwise its
	// diagnosis says so.
	function showSetup() {
		const report = reports.get('');
		const firstCase = report && report.diagnosis ? report.diagnosis.case : '';
		const host = splitHost(firstRow.inputs.host.value.trim()).host;
		const unreached = firstRow.inputs.password.value === '' || SETUP_CASES.includes(firstCase);
		field('vlcSetup').hidden = stored === null || !isThisComputer(host) || !unreached || firstCase === 'ok';
	}

	function showSetupAnswer() {
		const shown = field('setupResult');
		shown.hidden = setupAnswer === null;
		if (setupAnswer === null) {
			return;
		}
		const done = setupAnswer.result === 'done';
		let message;
		if (done) {
			message = setupAnswer.vlcRuns ? text('setup.doneRestart') + ' ' + text('setup.saveWarning') : text('setup.done');
		} else {
			const key = 'setup.' + setupAnswer.result;
			message = (strings.en && typeof strings.en[key] === 'string' ? text(key) : text('setup.notWritable'))
				.replace('{file}', setupAnswer.file).replace('{version}', setupAnswer.version);
		}
		shown.textContent = message;
		shown.classList.toggle('problem', !done);
		shown.classList.toggle('note', done);
	}

	// A press (and only a press) asks the plugin to set VLC up, with the fields saved first.
	function setUpVlc() {
		if (stored === null) {
			return;
		}
		flushSave();
		setupAnswer = null;
		showSetupAnswer();
		field('setUpVlc').disabled = true;
		clearTimeout(setupTimer);
		setupTimer = setTimeout(() => {
			field('setUpVlc').disabled = false;
		}, SETUP_WAIT_MS);
		send({
			event: 'sendToPlugin',
			action: keyAction,
			context: context,
			payload: { event: SETUP_EVENT, everyAddress: field('everyAddress').checked },
		});
	}

	// The hotkeys in the order of the language files, by VLC's names ("hotkey.snapshot").
	function hotkeyNames() {
		return Object.keys(strings.en || {})
			.filter((key) => key.startsWith('hotkey.'))
			.map((key) => key.slice('hotkey.'.length));
	}

	// Puts the choices, each [value, label], into the select, keeping the one chosen.
	function fillChoices(select, choices, chosen) {
		select.replaceChildren(...choices.map(([value, label]) => {
			const option = document.createElement('option');
			option.value = value;
			option.textContent = label;
			return option;
		}));
		select.value = chosen;
	}

	function fillHotkeys() {
		const select = field('hotkey');
		fillChoices(select, hotkeyNames().map((name) => [name, text('hotkey.' + name)]), select.value || keyChoice('hotkey'));
	}

	// The equalizer key's choices: on and off, or one of VLC's presets by its id.
	function fillPresets() {
		const select = field('preset');
		const choices = [['onoff', text('equalizer.onoff')]];
		for (let id = 0; id < PRESET_COUNT; ++id) {
			choices.push([String(id), text('equalizer.preset.' + id)]);
		}
		fillChoices(select, choices, select.value || keyChoice('preset'));
	}

	// The "When held" choices: nothing, or one of the key actions by its name.
	function fillHeldActions() {
		const actions = KEY_ACTIONS.filter((action) => !NO_PRESS.includes(action));
		fillChoices(field('heldAction'), [['', text('held.none')], ...actions.map((action) => [action, text('action.' + action)])],
			heldAction());
	}

	// The key's "When held" action, or '' for none.
	function heldAction() {
		const held = keySettings.held;
		const action = held && typeof held === 'object' && typeof held.action === 'string' ? held.action : '';
		return KEY_ACTIONS.includes(action) && !NO_PRESS.includes(action) ? action : '';
	}

	function heldSettings() {
		const held = keySettings.held;
		const own = held && typeof held === 'object' ? held.settings : null;
		return own && typeof own === 'object' && !Array.isArray(own) ? own : {};
	}

	function mayHold() {
		return KEY_ACTIONS.includes(keyAction) && !NO_PRESS.includes(keyAction) && !HELD_ONLY.includes(keyAction);
	}

	// The action whose rows show, and the settings they show.
	function shownAction() {
		return editing === 'hold' ? heldAction() : keyAction;
	}

	function shownSettings() {
		return editing === 'hold' ? heldSettings() : keySettings;
	}

	function keyChoice(name) {
		const value = shownSettings()[name];
		const known = Array.from(field(name).options).some((option) => option.value === value);
		return typeof value === 'string' && known ? value : KEY_DEFAULTS[name];
	}

	// Shows the rows of the action below the key's player, which every action has, and what
	// the key does when held.
	function showKeySection() {
		if (editing === 'hold' && heldAction() === '') {
			editing = 'press';
		}
		const action = shownAction();
		for (const row of document.querySelectorAll('#keySettings [data-actions]')) {
			row.hidden = !row.dataset.actions.split(' ').includes(action);
		}
		const held = mayHold() && heldAction() !== '';
		field('heldRow').hidden = !mayHold() || editing === 'hold';
		field('heldNote').hidden = !held || editing === 'hold';
		field('heldEditRow').hidden = !held;
		field('editPress').checked = editing === 'press';
		field('editHold').checked = editing === 'hold';
		field('repeatRow').hidden = editing === 'hold' || held || !field('repeatRow').dataset.repeats.split(' ').includes(keyAction);
		field('keySettings').hidden = false;
	}

	// The player the key's settings name: its id, or '' for the first player.
	function chosenPlayer() {
		return stringOf(keySettings.player);
	}

	// The player the key uses: the one it names while that one is there, else the
	// first. Until the global settings are known, the one it names.
	function keyPlayer() {
		const chosen = chosenPlayer();
		if (chosen === '' || stored === null) {
			return chosen;
		}
		return playerEntries(stored).some((entry) => entry.id === chosen) ? chosen : '';
	}

	function firstPlayerName() {
		const name = stored ? stringOf(stored.vlcName).trim() : '';
		return name === '' ? text('player.firstName') : name;
	}

	// The key's player choice as the global settings last stored name the players,
	// with a word when the key's own player is gone; the status line follows the
	// key's player.
	function showPlayerChoice() {
		const select = field('player');
		const choices = [{ id: '', name: firstPlayerName() }, ...playerEntries(stored).map((entry) =>
			({ id: entry.id, name: stringOf(entry.name) }))];
		select.replaceChildren(...choices.map((choice) => {
			const option = document.createElement('option');
			option.value = choice.id;
			option.textContent = choice.name;
			return option;
		}));
		select.value = keyPlayer();
		const removed = field('playerRemoved');
		removed.hidden = stored === null || chosenPlayer() === keyPlayer();
		removed.textContent = removed.hidden ? '' : text('playerRemoved').replace('{name}', firstPlayerName());
		if (keyPlayer() !== shownPlayer || storedPassword(shownPlayer) !== shownPassword) {
			shownPlayer = keyPlayer();
			shownPassword = storedPassword(shownPlayer);
			showReportOf(shownPlayer);
		}
	}

	function applyKeySettings(settings) {
		keySettings = settings && typeof settings === 'object' && !Array.isArray(settings) ? Object.assign({}, settings) : {};
		field('heldAction').value = heldAction();
		field('repeat').checked = keySettings.repeat === true;
		showKeySection();
		showKeyFields();
		showPlayerChoice();
	}

	// The rows' fields from the settings they show.
	function showKeyFields() {
		const shown = shownSettings();
		const seconds = shown.seconds;
		const whole = (typeof seconds === 'number' && Number.isInteger(seconds)) ||
			(typeof seconds === 'string' && /^[0-9]{1,4}$/.test(seconds));
		field('seconds').value = whole ? String(Number(seconds)) : '';
		showSecondsProblem(false);
		for (const name of KEY_CHOICES) {
			field(name).value = keyChoice(name);
		}
		for (const name of KEY_FLAGS) {
			field(name).checked = shown[name] === true;
		}
		playlistSettings.show(shown);
		viewingSettings.show(shown);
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
		if (value !== null) {
			storeKeySetting(name, value);
		}
	}

	// Stores one member of the key's settings, undefined leaving it out, with the
	// others as they are. The dial's part stores its step through this too.
	function storeKeySetting(name, value) {
		storeKeySettings({ [name]: value });
	}

	// Keeps the changed settings among those the rows show (the key's own, or its held
	// action's) and sends the key's all in one message; undefined leaves one out.
	function storeKeySettings(changes) {
		if (editing !== 'hold') {
			storeOwnSettings(changes);
			return;
		}
		storeOwnSettings({ held: { action: heldAction(), settings: withChanges(heldSettings(), changes) } });
	}

	// Changes the key's own settings, whatever the rows show.
	function storeOwnSettings(changes) {
		keySettings = withChanges(keySettings, changes);
		send({ event: 'setSettings', context: context, payload: keySettings });
	}

	function withChanges(settings, changes) {
		const changed = Object.assign({}, settings);
		for (const [name, value] of Object.entries(changes)) {
			if (value === undefined) {
				delete changed[name];
			} else {
				changed[name] = value;
			}
		}
		return changed;
	}

	function wireKeyFields() {
		for (const name of ['seconds', ...KEY_CHOICES, ...KEY_FLAGS]) {
			field(name).addEventListener('change', () => saveKeySetting(name));
		}
		field('player').addEventListener('change', () => {
			storeOwnSettings({ player: field('player').value });
			showPlayerChoice();
		});
		field('repeat').addEventListener('change', () => storeOwnSettings({ repeat: field('repeat').checked }));
		// A new held action starts from its own defaults; none leaves "held" out.
		field('heldAction').addEventListener('change', () => {
			const action = field('heldAction').value;
			storeOwnSettings({ held: action === '' ? undefined : { action, settings: {} } });
			showKeySection();
		});
		for (const choice of ['editPress', 'editHold']) {
			field(choice).addEventListener('change', () => {
				editing = field('editHold').checked ? 'hold' : 'press';
				showKeySection();
				showKeyFields();
			});
		}
		field('keySettings').addEventListener('submit', (event) => {
			event.preventDefault();
			saveKeySetting('seconds');
		});
		playlistSettings.wire(storeKeySettings);
		viewingSettings.wire(storeKeySettings);
	}

	function parseJson(textValue) {
		try {
			return JSON.parse(textValue);
		} catch (error) {
			return null;
		}
	}

	// The fields of one player: each keystroke saves after a pause, leaving a field at once.
	function wireRow(row) {
		for (const name of PLAYER_FIELDS) {
			const input = row.inputs[name];
			input.addEventListener('input', () => {
				row.edited.add(name);
				scheduleSave();
			});
			input.addEventListener('change', () => {
				if (name === 'host') {
					tidyHost(row);
				}
				flushSave();
			});
		}
		row.toggle.addEventListener('click', () => {
			const input = row.inputs.password;
			input.type = input.type === 'password' ? 'text' : 'password';
			showPasswordToggle(row);
		});
	}

	function wireFields() {
		firstRow = firstPlayerRow();
		wireRow(firstRow);
		field('addPlayer').addEventListener('click', addPlayer);
		field('setUpVlc').addEventListener('click', setUpVlc);
		for (const name of ['host', 'password']) {
			firstRow.inputs[name].addEventListener('input', showSetup);
		}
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
		dialSettings.open(parseJson(actionInfo), storeKeySetting, text);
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

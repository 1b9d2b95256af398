// The virtual deck. The simulator sends the deck's whole state whenever it changes and
// every log line as it arrives; the page sends key presses, selections and changes.
(function () {
	'use strict';

	const deckElement = document.getElementById('deck');
	const statusElement = document.getElementById('plugin-status');
	const logElement = document.getElementById('log');
	const frame = document.getElementById('inspector-frame');
	const assign = document.getElementById('assign');
	let socket = null;
	let deck = null;
	let shownInspector = '';

	function send(message) {
		if (socket && socket.readyState === WebSocket.OPEN) {
			socket.send(JSON.stringify(message));
		}
	}

	function keyElement(key) {
		const slot = document.createElement('div');
		slot.className = 'key-slot';
		const button = document.createElement('button');
		button.type = 'button';
		button.className = 'key';
		button.dataset.index = String(key.index);
		slot.appendChild(button);
		const gear = document.createElement('button');
		gear.type = 'button';
		gear.className = 'gear';
		gear.textContent = '⚙';
		gear.setAttribute('aria-label', 'Settings of key ' + (key.index + 1));
		gear.addEventListener('click', () => send({ type: 'select', key: key.index }));
		slot.appendChild(gear);

		button.addEventListener('pointerdown', (event) => {
			if (event.button !== 0) return;
			if (!deck.keys[key.index].action) {
				// An empty key has nothing to press: choosing it opens its settings.
				send({ type: 'select', key: key.index });
				return;
			}
			button.setPointerCapture(event.pointerId);
			button.classList.add('pressed');
			send({ type: 'keyDown', key: key.index });
		});
		const release = () => {
			if (!button.classList.contains('pressed')) return;
			button.classList.remove('pressed');
			send({ type: 'keyUp', key: key.index });
		};
		button.addEventListener('pointerup', release);
		button.addEventListener('pointercancel', release);
		button.addEventListener('keydown', (event) => {
			if ((event.key === ' ' || event.key === 'Enter') && !event.repeat && deck.keys[key.index].action) {
				button.classList.add('pressed');
				send({ type: 'keyDown', key: key.index });
			}
		});
		button.addEventListener('keyup', (event) => {
			if (event.key === ' ' || event.key === 'Enter') release();
		});
		return slot;
	}

	function drawKey(slot, key, selected) {
		const button = slot.querySelector('.key');
		button.dataset.action = key.action;
		button.dataset.state = key.action ? String(key.state) : '';
		button.classList.toggle('empty', !key.action);
		button.classList.toggle('selected', selected);
		button.title = key.action ? key.name + (key.tooltip ? ': ' + key.tooltip : '') : 'Empty key';
		button.setAttribute('aria-label', key.action ? key.name + (key.title ? ', ' + key.title : '') : 'Empty key ' + (key.index + 1));
		let image = button.querySelector('img');
		let title = button.querySelector('.title');
		if (!key.action) {
			button.replaceChildren();
			return;
		}
		if (!image) {
			image = document.createElement('img');
			image.alt = '';
			title = document.createElement('span');
			title.className = 'title';
			button.replaceChildren(image, title);
		}
		if (image.getAttribute('src') !== key.image) image.setAttribute('src', key.image);
		title.textContent = key.showTitle ? key.title : '';
		title.className = 'title ' + (key.titleAlignment || 'bottom');
	}

	function drawDeck() {
		deckElement.style.gridTemplateColumns = 'repeat(' + deck.columns + ', 96px)';
		if (deckElement.children.length !== deck.keys.length) {
			deckElement.replaceChildren(...deck.keys.map(keyElement));
		}
		const selected = deck.inspector ? deck.inspector.key : -1;
		deck.keys.forEach((key, i) => drawKey(deckElement.children[i], key, i === selected));
	}

	function drawStatus() {
		const plugin = deck.plugin;
		const stopped = !plugin.running;
		statusElement.classList.toggle('stopped', stopped);
		if (stopped) {
			statusElement.textContent = 'The plugin ' + plugin.status + '. Restart it with the button.';
		} else if (plugin.registered) {
			statusElement.textContent = 'The plugin is running and registered.';
		} else {
			statusElement.textContent = 'The plugin is starting…';
		}
		const settings = deck.settings || {};
		const parts = Object.keys(settings).map((name) => name + ' ' + JSON.stringify(settings[name]));
		document.getElementById('settings').textContent = 'Global settings: ' + (parts.length ? parts.join(', ') : 'none yet') +
			(deck.settingsFile ? ' (kept in ' + deck.settingsFile + ')' : ' (kept in memory)');
	}

	function drawInspector() {
		const inspector = deck.inspector;
		const heading = document.getElementById('inspector-heading');
		const note = document.getElementById('inspector-note');
		const row = document.getElementById('assign-row');
		if (!inspector) {
			heading.textContent = 'No key selected';
			row.hidden = true;
			note.hidden = false;
			note.textContent = 'Choose ⚙ on a key to see its settings here.';
			frame.hidden = true;
			if (shownInspector) frame.removeAttribute('src');
			shownInspector = '';
			return;
		}
		const key = deck.keys[inspector.key];
		heading.textContent = 'Key ' + (inspector.key + 1) + (key.action ? ': ' + key.name : ' (empty)');
		row.hidden = false;
		const options = [{ uuid: '', name: '(no action)' }].concat(deck.actions);
		if (assign.options.length !== options.length) {
			assign.replaceChildren(...options.map((action) => new Option(action.name, action.uuid)));
		}
		assign.value = key.action;
		assign.dataset.key = String(inspector.key);
		if (shownInspector === inspector.uuid) return;
		shownInspector = inspector.uuid;
		if (!key.action || !inspector.url) {
			note.hidden = false;
			note.textContent = key.action ? 'This action has no settings page.' : 'Choose an action for this key.';
			frame.hidden = true;
			frame.removeAttribute('src');
			return;
		}
		note.hidden = true;
		frame.hidden = false;
		// The page is connected as the application connects a property inspector: once
		// loaded, its connectElgatoStreamDeckSocket is called with port, UUID, event and infos.
		frame.onload = () => {
			if (shownInspector !== inspector.uuid) return;
			const connect = frame.contentWindow && frame.contentWindow.connectElgatoStreamDeckSocket;
			if (typeof connect === 'function') {
				connect(inspector.port, inspector.uuid, inspector.registerEvent, inspector.info, inspector.actionInfo);
			} else {
				addLog({ level: 'error', text: 'the property inspector page has no connectElgatoStreamDeckSocket function' });
			}
		};
		frame.src = inspector.url;
	}

	function addLog(entry) {
		const item = document.createElement('li');
		item.className = entry.level;
		const level = document.createElement('span');
		level.className = 'level';
		level.textContent = entry.level;
		item.append(level, document.createTextNode(entry.text));
		const atEnd = logElement.scrollTop + logElement.clientHeight >= logElement.scrollHeight - 4;
		logElement.appendChild(item);
		while (logElement.children.length > 500) logElement.firstChild.remove();
		if (atEnd) logElement.scrollTop = logElement.scrollHeight;
	}

	function flash(message) {
		const slot = deckElement.children[message.key];
		if (!slot) return;
		const button = slot.querySelector('.key');
		button.classList.add(message.kind);
		setTimeout(() => button.classList.remove(message.kind), 1200);
	}

	function onMessage(event) {
		let message;
		try {
			message = JSON.parse(event.data);
		} catch (error) {
			return;
		}
		if (message.type === 'deck') {
			deck = message;
			drawDeck();
			drawStatus();
			drawInspector();
		} else if (message.type === 'log') {
			addLog(message);
		} else if (message.type === 'flash') {
			flash(message);
		}
	}

	function connect() {
		socket = new WebSocket('ws://' + location.host + '/deck-page');
		socket.addEventListener('message', onMessage);
		socket.addEventListener('close', () => {
			statusElement.textContent = 'The simulator has stopped. Start it again and reload this page.';
			statusElement.classList.add('stopped');
		});
	}

	document.getElementById('restart').addEventListener('click', () => send({ type: 'restart' }));
	assign.addEventListener('change', () => send({ type: 'assign', key: Number(assign.dataset.key), action: assign.value }));
	connect();
}());

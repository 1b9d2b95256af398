// The virtual deck. The simulator sends the deck's whole state whenever it changes and
// every log line as it arrives; the page sends key presses, selections and changes.
(function () {
	'use strict';

	const deckElement = document.getElementById('deck');
	const dialsElement = document.getElementById('dials');
	const statusElement = document.getElementById('plugin-status');
	const logElement = document.getElementById('log');
	const frame = document.getElementById('inspector-frame');
	const assign = document.getElementById('assign');
	let socket = null;
	let deck = null;
	let shownInspector = '';
	const turned = {};  // ticks each dial has been turned, for the look of its knob
	const kDragPixelsPerTick = 12;
	const kLongTouchMs = 500;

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

	// The deck entry of index i: a key, or a dial (dials follow the keys).
	function entryOf(index) {
		return index < deck.keys.length ? deck.keys[index] : deck.dials[index - deck.keys.length];
	}

	function rotate(dial, ticks) {
		if (!ticks || !entryOf(dial).action) return;
		turned[dial] = (turned[dial] || 0) + ticks;
		const face = dialsElement.querySelector('.dial[data-index="' + dial + '"] .face');
		if (face) face.style.transform = 'rotate(' + (turned[dial] * 15) + 'deg)';
		send({ type: 'dialRotate', key: dial, ticks });
	}

	function pressDial(knob, dial, down) {
		if (knob.classList.contains('pressed') === down) return;
		knob.classList.toggle('pressed', down);
		send({ type: down ? 'dialDown' : 'dialUp', key: dial });
	}

	// A dial turns by the wheel, a sideways drag or the arrow keys, and is pressed by a
	// click (or held with Space or Enter); its part of the strip takes taps.
	function dialElement(dial) {
		const index = dial.index;
		const slot = document.createElement('div');
		slot.className = 'dial-slot';
		const strip = document.createElement('div');
		strip.className = 'strip';
		strip.dataset.index = String(index);
		const knob = document.createElement('button');
		knob.type = 'button';
		knob.className = 'dial';
		knob.dataset.index = String(index);
		const face = document.createElement('span');
		face.className = 'face';
		const marker = document.createElement('span');
		marker.className = 'marker';
		face.appendChild(marker);
		knob.appendChild(face);
		const gear = document.createElement('button');
		gear.type = 'button';
		gear.className = 'gear';
		gear.textContent = '⚙';
		gear.setAttribute('aria-label', 'Settings of dial ' + (dial.column + 1));
		gear.addEventListener('click', () => send({ type: 'select', key: index }));
		slot.append(strip, knob, gear);

		const hasAction = () => Boolean(entryOf(index).action);
		// A press of the main button on an element of the dial: on an empty dial it opens the
		// dial's settings, else the element follows the pointer until it is let go.
		const onGrab = (element, grabbed) => element.addEventListener('pointerdown', (event) => {
			if (event.button !== 0) return;
			if (!hasAction()) {
				send({ type: 'select', key: index });
				return;
			}
			element.setPointerCapture(event.pointerId);
			grabbed(event);
		});
		knob.addEventListener('wheel', (event) => {
			event.preventDefault();
			if (event.deltaY) rotate(index, event.deltaY < 0 ? 1 : -1);
		}, { passive: false });
		let drag = null;
		onGrab(knob, (event) => { drag = { x: event.clientX, ticks: 0 }; });
		knob.addEventListener('pointermove', (event) => {
			if (!drag) return;
			const ticks = Math.trunc((event.clientX - drag.x) / kDragPixelsPerTick);
			rotate(index, ticks - drag.ticks);
			drag.ticks = ticks;
		});
		knob.addEventListener('pointerup', (event) => {
			if (!drag) return;
			const click = drag.ticks === 0 && Math.abs(event.clientX - drag.x) < kDragPixelsPerTick / 2;
			drag = null;
			if (click) {
				pressDial(knob, index, true);
				pressDial(knob, index, false);
			}
		});
		knob.addEventListener('pointercancel', () => { drag = null; });
		knob.addEventListener('keydown', (event) => {
			const turns = { ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1 };
			if (turns[event.key]) {
				event.preventDefault();
				rotate(index, turns[event.key]);
			} else if ((event.key === ' ' || event.key === 'Enter') && !event.repeat && hasAction()) {
				event.preventDefault();
				pressDial(knob, index, true);
			}
		});
		knob.addEventListener('keyup', (event) => {
			if (event.key === ' ' || event.key === 'Enter') pressDial(knob, index, false);
		});
		knob.addEventListener('click', (event) => event.preventDefault());

		let touch = null;
		onGrab(strip, () => { touch = { at: Date.now() }; });
		strip.addEventListener('pointerup', (event) => {
			if (!touch) return;
			const box = strip.getBoundingClientRect();
			const hold = Date.now() - touch.at >= kLongTouchMs;
			touch = null;
			send({ type: 'touchTap', key: index, x: Math.round(event.clientX - box.left), y: Math.round(event.clientY - box.top), hold });
		});
		strip.addEventListener('pointercancel', () => { touch = null; });
		return slot;
	}

	// One item of a strip layout, placed where the layout puts it.
	function stripItem(item) {
		const element = document.createElement('div');
		element.className = 'item ' + item.type + (item.key === 'value' ? ' value' : '');
		element.dataset.item = item.key;
		if (item.rect) {
			const [x, y, width, height] = item.rect;
			Object.assign(element.style, { left: x + 'px', top: y + 'px', width: width + 'px', height: height + 'px' });
		} else {
			element.classList.add('plain');
		}
		if (item.enabled === false) element.hidden = true;
		if (typeof item.opacity === 'number') element.style.opacity = String(item.opacity);
		if (typeof item.background === 'string') element.style.background = item.background;
		if (item.type === 'pixmap') {
			if (item.value) {
				const image = document.createElement('img');
				image.alt = '';
				image.src = item.value;
				element.appendChild(image);
			}
		} else if (item.type === 'bar' || item.type === 'gbar') {
			const range = item.range || { min: 0, max: 100 };
			const span = range.max - range.min || 1;
			const share = Math.min(1, Math.max(0, ((Number(item.value) || 0) - range.min) / span));
			const track = document.createElement('div');
			track.className = 'bar-track';
			const fill = document.createElement('div');
			fill.className = 'bar-fill';
			fill.style.width = (share * 100) + '%';
			if (item.type === 'bar' && typeof item.bar_fill_c === 'string') fill.style.background = item.bar_fill_c;
			track.appendChild(fill);
			element.appendChild(track);
			element.dataset.value = String(item.value);
		} else {
			element.textContent = item.rect ? String(item.value === undefined ? '' : item.value) : item.key + ': ' + JSON.stringify(item.value);
			if (typeof item.color === 'string') element.style.color = item.color;
			if (typeof item.alignment === 'string') element.style.textAlign = item.alignment;
			if (item.font && typeof item.font.size === 'number') element.style.fontSize = item.font.size + 'px';
			if (item.font && item.font.weight) element.style.fontWeight = String(item.font.weight);
		}
		return element;
	}

	function drawDial(slot, dial, selected) {
		const strip = slot.querySelector('.strip');
		const knob = slot.querySelector('.dial');
		for (const element of [strip, knob]) {
			element.dataset.action = dial.action;
			element.classList.toggle('empty', !dial.action);
			element.classList.toggle('selected', selected);
		}
		strip.dataset.layout = dial.layout || '';
		knob.title = dial.action ? dial.name + (dial.tooltip ? ': ' + dial.tooltip : '') : 'Empty dial';
		knob.setAttribute('aria-label', dial.action ? dial.name + ' dial' : 'Empty dial ' + (dial.column + 1));
		strip.replaceChildren(...(dial.items || []).map(stripItem));
	}

	function drawDials() {
		const dials = deck.dials || [];
		dialsElement.hidden = dials.length === 0;
		document.getElementById('dial-hint').hidden = dials.length === 0;
		if (dialsElement.children.length !== dials.length) {
			dialsElement.replaceChildren(...dials.map(dialElement));
		}
		const selected = deck.inspector ? deck.inspector.key : -1;
		dials.forEach((dial, i) => drawDial(dialsElement.children[i], dial, dial.index === selected));
	}

	function drawDeck() {
		deckElement.style.gridTemplateColumns = 'repeat(' + deck.columns + ', 96px)';
		if (deckElement.children.length !== deck.keys.length) {
			deckElement.replaceChildren(...deck.keys.map(keyElement));
		}
		const selected = deck.inspector ? deck.inspector.key : -1;
		deck.keys.forEach((key, i) => drawKey(deckElement.children[i], key, i === selected));
		drawDials();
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
		const key = entryOf(inspector.key);
		const isDial = inspector.key >= deck.keys.length;
		const label = isDial ? 'Dial ' + (key.column + 1) : 'Key ' + (inspector.key + 1);
		heading.textContent = label + (key.action ? ': ' + key.name : ' (empty)');
		row.hidden = false;
		const controller = isDial ? 'Encoder' : 'Keypad';
		const fitting = deck.actions.filter((action) => !action.controllers || action.controllers.includes(controller));
		const options = [{ uuid: '', name: '(no action)' }].concat(fitting);
		if (Array.from(assign.options).map((option) => option.value).join(' ') !== options.map((action) => action.uuid).join(' ')) {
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
			fitFrameToPage();
			const connect = frame.contentWindow && frame.contentWindow.connectElgatoStreamDeckSocket;
			if (typeof connect === 'function') {
				connect(inspector.port, inspector.uuid, inspector.registerEvent, inspector.info, inspector.actionInfo);
			} else {
				addLog({ level: 'error', text: 'the property inspector page has no connectElgatoStreamDeckSocket function' });
			}
		};
		frame.src = inspector.url;
	}

	// The frame grows with the page in it, so that none of its settings hides below the
	// frame's edge (the application's inspector scrolls instead).
	let frameObserver = null;
	function fitFrameToPage() {
		if (frameObserver) frameObserver.disconnect();
		const body = frame.contentDocument && frame.contentDocument.body;
		if (!body) return;
		frameObserver = new ResizeObserver(() => {
			frame.style.height = Math.ceil(body.getBoundingClientRect().height) + 'px';
		});
		frameObserver.observe(body);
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
		const button = document.querySelector('.key[data-index="' + message.key + '"], .strip[data-index="' + message.key + '"]');
		if (!button) return;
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

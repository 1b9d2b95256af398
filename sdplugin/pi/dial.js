// The settings of a dial action, on the settings page when the host opens it for a
// dial: what one tick of the dial is worth. The page's own script hands over the
// action, the way to store one member of the dial's own settings, and its
// strings; the page merges that member into the settings it sends.
(function () {
	'use strict';

	// The setting of each dial action, its default and its range, as the plugin reads them.
	const DIALS = {
		'com.brisko.vlc.volumedial': { setting: 'step', label: 'dialStep.volume', fallback: 5, max: 100 },
		'com.brisko.vlc.seekdial': { setting: 'seconds', label: 'dialStep.seek', fallback: 5, max: 3600 },
		'com.brisko.vlc.delaydial': { setting: 'delayStep', label: 'dialStep.delay', fallback: 100, max: 10000 },
	};
	const SAVE_DELAY_MS = 400;

	let dial = null;
	let settings = {};
	let store = () => {};
	let saveTimer = null;

	function field(name) {
		return document.getElementById(name);
	}

	// A whole number in the dial's range, or null.
	function stepOf(text) {
		if (!/^[0-9]{1,5}$/.test(text.trim())) {
			return null;
		}
		const number = Number(text.trim());
		return number >= 1 && number <= dial.max ? number : null;
	}

	function show() {
		const value = settings[dial.setting];
		field('dialStep').value = value === undefined || value === null ? '' : String(value);
	}

	function save() {
		clearTimeout(saveTimer);
		saveTimer = null;
		const text = field('dialStep').value;
		const step = text.trim() === '' ? dial.fallback : stepOf(text);
		field('dialStep').setAttribute('aria-invalid', String(step === null));
		if (step === null) {
			return;
		}
		settings = Object.assign({}, settings, { [dial.setting]: step });
		store(dial.setting, step);
	}

	window.vlcDialSettings = {
		// actionInfo as the host gives it; storeSetting(name, value) stores one member
		// of the dial's settings.
		open(actionInfo, storeSetting, text) {
			dial = actionInfo && DIALS[actionInfo.action] ? DIALS[actionInfo.action] : null;
			field('dialStepRow').hidden = !dial;
			if (!dial) {
				return;
			}
			store = storeSetting;
			const payload = actionInfo.payload && typeof actionInfo.payload === 'object' ? actionInfo.payload : {};
			settings = payload.settings && typeof payload.settings === 'object' && !Array.isArray(payload.settings)
				? Object.assign({}, payload.settings) : {};
			const input = field('dialStep');
			input.max = String(dial.max);
			input.placeholder = String(dial.fallback);
			this.translate(text);
			show();
		},
		translate(text) {
			if (dial) {
				field('dialStepLabel').textContent = text(dial.label);
			}
		},
		// The dial's settings as the host sends them after a change elsewhere.
		received(payload) {
			if (!dial || saveTimer !== null || !payload || typeof payload.settings !== 'object' || !payload.settings) {
				return;
			}
			settings = Object.assign({}, payload.settings);
			show();
		},
		wire() {
			const input = field('dialStep');
			input.addEventListener('input', () => {
				clearTimeout(saveTimer);
				saveTimer = setTimeout(save, SAVE_DELAY_MS);
			});
			input.addEventListener('change', () => {
				if (saveTimer !== null) {
					save();
				}
			});
			window.addEventListener('pagehide', () => {
				if (saveTimer !== null) {
					save();
				}
			});
		},
	};
	window.vlcDialSettings.wire();
}());

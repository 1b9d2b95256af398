// The step of a dial action or a volume key, on the settings page when the host opens
// it for one: what one tick of the dial, or one press, is worth. The page's own script hands over the
// action, the way to store one member of the dial's own settings, and its
// strings; the page merges that member into the settings it sends.
(function () {
	'use strict';

	// The step setting of each action that has one, its default and its range, as the
	// plugin reads them: a volume key's in VLC's units, the volume dial's in percent.
	const DIALS = {
		'com.brisko.vlc.volumedial': { setting: 'step', label: 'dialStep.volume', fallback: 5, max: 100 },
		'com.brisko.vlc.seekdial': { setting: 'seconds', label: 'dialStep.seek', fallback: 5, max: 3600 },
		'com.brisko.vlc.volumeup': { setting: 'step', label: 'volumeKey.step', fallback: 10, max: 256 },
		'com.brisko.vlc.volumedown': { setting: 'step', label: 'volumeKey.step', fallback: 10, max: 256 },
		'com.brisko.vlc.delaydial': { setting: 'delayStep', label: 'dialStep.delay', fallback: 100, max: 10000 },
	};
	const SAVE_DELAY_MS = 400;

	let dial = null;
	let settings = {};
	let store = () => {};
	let saveTimer = null;
	let translated = (key) => key;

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
		showProblem(false);
	}

	function save() {
		clearTimeout(saveTimer);
		saveTimer = null;
		const text = field('dialStep').value;
		const step = text.trim() === '' ? dial.fallback : stepOf(text);
		showProblem(step === null);
		if (step === null) {
			return;
		}
		settings = Object.assign({}, settings, { [dial.setting]: step });
		store(dial.setting, step);
	}

	// The range the step must lie in, under the field, while what is typed is none.
	function showProblem(shown) {
		field('dialStep').setAttribute('aria-invalid', String(shown));
		const problem = field('dialStepProblem');
		problem.hidden = !shown;
		problem.textContent = shown ? translated('stepInvalid').replace('{max}', String(dial.max)) : '';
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
			translated = text;
			if (dial) {
				field('dialStepLabel').textContent = text(dial.label);
				if (!field('dialStepProblem').hidden) {
					showProblem(true);
				}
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

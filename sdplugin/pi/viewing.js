// The settings of the delay, chapter and aspect ratio keys and of the delay and chapter dials
// on the settings page: a delay key's step in milliseconds (negative for earlier) or "reset";
// a chapter key's way and what it moves through (chapters, or a disc's titles); an aspect
// ratio key's ratio; a delay dial's delay and a chapter dial's chapters or titles. Their rows
// sit in the key's own section, which the page's script shows by action; this part reads and
// checks them, and hands each change to the page's script, which keeps the key's settings:
//
//     window.vlcViewingSettings.wire((changes) => ...);   // { delayStep: -50 }
//     window.vlcViewingSettings.show(settings);            // the key's settings as received
(function () {
	'use strict';

	const MAX_DELAY_STEP = 10000;
	const FLAGS = ['reset'];
	// The choices, with the value the plugin takes when the setting is missing.
	const CHOICES = { direction: 'next', browse: 'chapters', ratio: 'cycle', delay: 'subtitles' };

	function field(name) {
		return document.getElementById(name);
	}

	function showStepProblem(shown) {
		field('delayStepProblem').hidden = !shown;
		field('delayStep').setAttribute('aria-invalid', String(shown));
	}

	// A whole number of milliseconds as the plugin reads it (a number, or digits with a
	// minus sign or none), else ''.
	function stepText(value) {
		const text = typeof value === 'number' ? String(value) : value;
		return typeof text === 'string' && /^-?[0-9]{1,5}$/.test(text) && Number(text) !== 0 &&
			Math.abs(Number(text)) <= MAX_DELAY_STEP ? String(Number(text)) : '';
	}

	// The field's value as it is stored: undefined leaves it out, null refuses it.
	function valueOf(name) {
		if (name === 'delayStep') {
			const raw = field('delayStep').value.trim();
			if (raw === '') {
				return undefined;
			}
			return stepText(raw) === '' ? null : Number(raw);
		}
		if (FLAGS.includes(name)) {
			return field(name).checked;
		}
		return field(name).value;
	}

	window.vlcViewingSettings = {
		// store(changes) keeps the changed settings (undefined: left out) among the key's own.
		wire(store) {
			for (const name of ['delayStep', ...FLAGS, ...Object.keys(CHOICES)]) {
				field(name).addEventListener('change', () => {
					const value = valueOf(name);
					if (name === 'delayStep') {
						showStepProblem(value === null);
					}
					if (value !== null) {
						store({ [name]: value });
					}
				});
			}
		},
		show(settings) {
			field('delayStep').value = stepText(settings.delayStep);
			showStepProblem(false);
			for (const name of FLAGS) {
				field(name).checked = settings[name] === true;
			}
			for (const [name, fallback] of Object.entries(CHOICES)) {
				const known = Array.from(field(name).options).some((option) => option.value === settings[name]);
				field(name).value = known ? settings[name] : fallback;
			}
		},
	};
}());

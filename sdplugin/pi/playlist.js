// The settings of the playlist's keys and dial on the settings page: the open key's media,
// name, "add to playlist" and "add as subtitle"; the playlist item key's position or text of its name; the
// track dial's kind of track. Their rows sit in the key's own section, which the page's
// script shows by action; this part reads and checks them, and hands each change to the
// page's script, which keeps the key's settings:
//
//     window.vlcPlaylistSettings.wire((changes) => ...);   // { position: 3, match: undefined }
//     window.vlcPlaylistSettings.show(settings);            // the key's settings as received
(function () {
	'use strict';

	const MAX_POSITION = 99999;
	const TEXTS = ['media', 'name', 'match'];
	const FLAGS = ['enqueue', 'subtitle'];
	const CHOICES = { tracks: 'audio' };
	// A position and a text of the name exclude each other: setting one clears the other.
	const EXCLUDES = { position: 'match', match: 'position' };

	function field(name) {
		return document.getElementById(name);
	}

	function showPositionProblem(shown) {
		field('positionProblem').hidden = !shown;
		field('position').setAttribute('aria-invalid', String(shown));
	}

	// A whole number as the plugin reads it (a number, or digits alone), else ''.
	function positionText(value) {
		const whole = (typeof value === 'number' && Number.isInteger(value) && value >= 1) ||
			(typeof value === 'string' && /^[0-9]{1,5}$/.test(value) && Number(value) >= 1);
		return whole ? String(Number(value)) : '';
	}

	// The field's value as it is stored: undefined leaves it out, null refuses it.
	function valueOf(name) {
		if (name === 'position') {
			const raw = field('position').value.trim();
			if (raw === '') {
				return undefined;
			}
			const number = Number(raw);
			return /^[0-9]{1,5}$/.test(raw) && number >= 1 && number <= MAX_POSITION ? number : null;
		}
		if (FLAGS.includes(name)) {
			return field(name).checked;
		}
		const value = name in CHOICES ? field(name).value : field(name).value.trim();
		return value === '' ? undefined : value;
	}

	function changesFor(name) {
		const value = valueOf(name);
		if (name === 'position') {
			showPositionProblem(value === null);
		}
		if (value === null) {
			return null;
		}
		const changes = { [name]: value };
		if (EXCLUDES[name] && value !== undefined) {
			changes[EXCLUDES[name]] = undefined;
			field(EXCLUDES[name]).value = '';
			showPositionProblem(false);
		}
		return changes;
	}

	window.vlcPlaylistSettings = {
		// store(changes) keeps the changed settings (undefined: left out) among the key's own.
		wire(store) {
			for (const name of [...TEXTS, ...FLAGS, ...Object.keys(CHOICES), 'position']) {
				field(name).addEventListener('change', () => {
					const changes = changesFor(name);
					if (changes) {
						store(changes);
					}
				});
			}
		},
		show(settings) {
			for (const name of TEXTS) {
				field(name).value = typeof settings[name] === 'string' ? settings[name] : '';
			}
			for (const name of FLAGS) {
				field(name).checked = settings[name] === true;
			}
			for (const [name, fallback] of Object.entries(CHOICES)) {
				const known = Array.from(field(name).options).some((option) => option.value === settings[name]);
				field(name).value = known ? settings[name] : fallback;
			}
			field('position').value = positionText(settings.position);
			showPositionProblem(false);
		},
	};
}());

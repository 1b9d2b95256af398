// Debian's Chromium, driven by playwright-core. The browser is the one found on
// PATH: these tests never download one.
'use strict';
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

function chromiumOnPath() {
	for (const dir of (process.env.PATH || '').split(path.delimiter)) {
		for (const name of ['chromium', 'chromium-browser']) {
			const candidate = path.join(dir, name);
			try {
				fs.accessSync(candidate, fs.constants.X_OK);
				return candidate;
			} catch (error) {
				// not in this folder
			}
		}
	}
	throw new Error('no chromium on PATH (tools/install-deps installs Debian\'s)');
}

function launch() {
	return chromium.launch({ executablePath: chromiumOnPath(), headless: true, timeout: 60000 });
}

module.exports = { launch, chromiumOnPath };

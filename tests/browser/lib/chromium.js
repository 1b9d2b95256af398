// Debian's Chromium, driven by playwright-core; these tests never download a browser.
// The browser is the one that VSD_CHROMIUM names, else the first chromium on PATH. Its
// sandbox stays on, except for root, whom Chromium refuses to run sandboxed.
//
//   const { launch } = require('./lib/chromium');
//   const browser = await launch();
//   const page = await browser.newPage();
'use strict';
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

const NAMES = ['chromium', 'chromium-browser'];

function isExecutable(file) {
	try {
		fs.accessSync(file, fs.constants.X_OK);
		return fs.statSync(file).isFile();
	} catch (error) {
		return false; // missing, or not for us to run
	}
}

function chromiumPath() {
	const named = process.env.VSD_CHROMIUM;
	if (named) {
		if (!isExecutable(named)) {
			throw new Error(`VSD_CHROMIUM names ${named}, which is no executable file`);
		}
		return named;
	}
	for (const dir of (process.env.PATH || '').split(path.delimiter)) {
		for (const name of NAMES) {
			const candidate = path.join(dir, name);
			if (dir && isExecutable(candidate)) {
				return candidate;
			}
		}
	}
	throw new Error('no chromium on PATH and no VSD_CHROMIUM (tools/install-deps installs Debian\'s)');
}

function runsAsRoot() {
	return typeof process.getuid === 'function' && process.getuid() === 0;
}

function launch(options = {}) {
	return chromium.launch({
		executablePath: chromiumPath(),
		headless: true,
		timeout: 60000,
		chromiumSandbox: !runsAsRoot(),
		...options,
	});
}

module.exports = { launch, chromiumPath, runsAsRoot };

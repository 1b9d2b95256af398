// Runs Elgato's own plugin validator (npm package @elgato/cli) on a folder,
// offline: no update check, and a home folder of its own so that neither a
// cached schema nor a config file of the machine's user takes part.
'use strict';
const { spawnSync } = require('child_process');
const paths = require('./paths');
const { withTemporaryFolder } = require('./temporary-folder');

function validate(folder) {
	return withTemporaryFolder('vsd-validator-home', (home) => {
		const run = spawnSync(paths.validator(), ['validate', '--no-update-check', folder], {
			env: { ...process.env, HOME: home, NO_COLOR: '1', FORCE_COLOR: '0', CI: 'true' },
			encoding: 'utf8',
			timeout: 120000,
		});
		return { status: run.status, output: `${run.stdout || ''}${run.stderr || ''}${run.error || ''}` };
	});
}

module.exports = { validate };

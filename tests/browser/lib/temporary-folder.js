// Fresh folders in the system's temporary folder, removed with everything in them.
//
//   const { temporaryFolder } = require('./lib/temporary-folder');
//   test('unpacks', (t) => {
//     const folder = temporaryFolder(t, 'vsd-package');   // gone when the test ends
//   });
//   const output = withTemporaryFolder('vsd-home', (home) => run(home));
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

function makeFolder(prefix) {
	return fs.mkdtempSync(path.join(os.tmpdir(), `${prefix}-`));
}

function remove(folder) {
	fs.rmSync(folder, { recursive: true, force: true });
}

// A folder that lives until the test context `t` ends.
function temporaryFolder(t, prefix) {
	const folder = makeFolder(prefix);
	t.after(() => remove(folder));
	return folder;
}

// Calls use(folder) and removes the folder when it returns or throws; gives what use gave.
function withTemporaryFolder(prefix, use) {
	const folder = makeFolder(prefix);
	try {
		return use(folder);
	} finally {
		remove(folder);
	}
}

module.exports = { temporaryFolder, withTemporaryFolder };

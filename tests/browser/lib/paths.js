// Where the build put what these tests check. Every node test gets the same VSD_*
// variables from vsd_node_test (cmake/NodeTests.cmake); outside ctest they are unset and
// each lookup says so.
//
//   const paths = require('./lib/paths');
//   const manifest = path.join(paths.pluginFolder(), 'manifest.json');
'use strict';
const path = require('path');

function required(name) {
	const value = process.env[name];
	if (!value) {
		throw new Error(`${name} is not set: run these tests through ctest`);
	}
	return value;
}

module.exports = {
	pluginFolder: () => required('VSD_PLUGIN_FOLDER'),
	pluginPackage: () => required('VSD_PLUGIN_PACKAGE'),
	sourceDir: () => required('VSD_SOURCE_DIR'),
	binaryDir: () => required('VSD_BINARY_DIR'),
	artifactsDir: () => required('VSD_ARTIFACTS_DIR'),
	cmake: () => required('VSD_CMAKE'),
	// The executables the folder holds: the build's own and cross-built Windows and macOS ones.
	executables: () => ['streamdeck-vlc', process.env.VSD_WINDOWS_EXECUTABLE_NAME, process.env.VSD_MAC_EXECUTABLE_NAME]
		.filter(Boolean),
	windowsExecutable: () => process.env.VSD_WINDOWS_EXECUTABLE_NAME || '',
	macExecutable: () => process.env.VSD_MAC_EXECUTABLE_NAME || '',
	validator: () => path.join(__dirname, '..', 'node_modules', '.bin', 'streamdeck'),
};

// THIRD-PARTY-NOTICES against what the builds compiled and linked into the plugin executable
// (tools/notices): this build's, the Windows build's beside it, and small build folders made
// here that hold a library without a notice, or lack one that has a notice.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const notices = require('../../tools/notices');

const binaryDir = process.env.VSD_BINARY_DIR;
const windowsBuild = process.env.VSD_WINDOWS_BUILD || '';

// A build folder as tools/notices reads one: the system CMake configured for, the
// executable's link line naming one library, the linker's map, and that library's one
// dependency file.
//
//     const build = fakeBuild(t, 'Linux', ['/usr/include/nlohmann/json.hpp']);
function fakeBuild(t, system, headers) {
	const build = fs.mkdtempSync(path.join(os.tmpdir(), 'vsd-notices-'));
	t.after(() => fs.rmSync(build, { recursive: true, force: true }));
	const write = (file, text) => {
		fs.mkdirSync(path.dirname(path.join(build, file)), { recursive: true });
		fs.writeFileSync(path.join(build, file), text);
	};
	write('CMakeFiles/3.25.1/CMakeSystem.cmake', `set(CMAKE_SYSTEM_NAME "${system}")\n`);
	write('host/CMakeFiles/plugin_executable.dir/link.txt', '/usr/bin/c++ -O3 main.cpp.o -o streamdeck-vlc libvsd_host.a\n');
	write('host/CMakeFiles/plugin_executable.dir/main.cpp.o.d', 'main.cpp.o: main.cpp\n');
	write('plugin_executable.map', 'Archive member included to satisfy reference by file (symbol)\n\n'
		+ 'libvsd_host.a(unity_0_cxx.cxx.o)\n                              main.cpp.o (main)\n\n'
		+ 'Memory Configuration\n\nLinker script and memory map\n\nLOAD main.cpp.o\nLOAD libvsd_host.a\n');
	write('host/CMakeFiles/vsd_host.dir/Unity/unity_0_cxx.cxx.o.d',
		'host/CMakeFiles/vsd_host.dir/Unity/unity_0_cxx.cxx.o: \\\n ' + headers.join(' \\\n ') + '\n');
	return build;
}

// The headers of every notice of the Linux executable but the GCC runtime, whose headers
// every C++ source includes anyway.
const LINUX_HEADERS = [
	'/usr/include/boost/asio.hpp', '/usr/include/nlohmann/json.hpp', '/usr/include/stb/stb_image.h',
	'/usr/include/c++/12/vector', '/usr/include/stdlib.h',
];
const WEBSOCKETPP = '/usr/include/websocketpp/client.hpp';

test('THIRD-PARTY-NOTICES covers what this build\'s executables hold, and is what the table gives', () => {
	const builds = [binaryDir, ...(windowsBuild ? [windowsBuild] : [])];
	assert.deepEqual(notices.check(builds), []);
});

test('the plugin folder carries the notices', () => {
	assert.deepEqual(
		fs.readFileSync(path.join(process.env.VSD_PLUGIN_FOLDER, 'THIRD-PARTY-NOTICES')),
		fs.readFileSync(path.join(process.env.VSD_SOURCE_DIR, 'THIRD-PARTY-NOTICES')));
});

test.describe('a build folder', () => {
	// WebSocket++ while the table has its notice and the machine its headers (the
	// executables link it while they do).
	const hasWebsocketpp = fs.existsSync(WEBSOCKETPP)
		&& notices.NOTICES.some((notice) => notice.covers.some((pattern) => pattern.test('libwebsocketpp-dev ' + WEBSOCKETPP)));
	const held = hasWebsocketpp ? [...LINUX_HEADERS, WEBSOCKETPP] : LINUX_HEADERS;
	const faultsOf = (build) => notices.check([build]).filter((fault) => fault.startsWith(build));

	test('that holds each notice\'s library has no fault', (t) => {
		assert.deepEqual(faultsOf(fakeBuild(t, 'Linux', held)), []);
	});

	test('that holds a library without a notice is refused, by its package', (t) => {
		const build = fakeBuild(t, 'Linux', [...held, '/usr/include/gtest/gtest.h']);
		assert.deepEqual(faultsOf(build), [build + ': no notice covers libgtest-dev /usr/include/gtest/gtest.h']);
	});

	test('that holds a file no package owns is refused', (t) => {
		const build = fakeBuild(t, 'Linux', [...held, '/opt/vendored/include/thing.h']);
		assert.deepEqual(faultsOf(build), [build + ': no package owns /opt/vendored/include/thing.h']);
	});

	test('that no longer holds a library of its platform says which notice is left over', (t) => {
		const build = fakeBuild(t, 'Linux', held.filter((header) => !header.includes('/stb/')));
		assert.deepEqual(faultsOf(build),
			[build + ': holds nothing of stb (stb_image): run tools/notices write ' + build + ' to leave its notice out']);
	});

	// What `tools/notices write BUILD...` writes: the notices of what the builds hold, and
	// those of the platforms that no given build is for, as the file has them.
	test('gives the notices of what it holds, and keeps those of other platforms', (t) => {
		const build = fakeBuild(t, 'Linux', held.filter((header) => !header.includes('/stb/')));
		const titles = notices.noticesFor([build]).map((notice) => notice.title);
		assert.deepEqual(titles, notices.NOTICES.map((notice) => notice.title).filter((title) => !title.startsWith('stb')));
	});

	test('of another platform is held to that platform\'s notices', (t) => {
		const build = fakeBuild(t, 'Windows', held);
		const faults = faultsOf(build);
		assert.ok(faults.some((fault) => fault.includes('holds nothing of MinGW-w64')), faults.join('\n'));
	});
});

test('a build without the linker\'s map is refused: what it linked would go unseen', (t) => {
	const build = fakeBuild(t, 'Linux', LINUX_HEADERS);
	fs.rmSync(path.join(build, 'plugin_executable.map'));
	assert.throws(() => notices.check([build]), /has no plugin_executable\.map/);
});

test('dependency files are read with escaped spaces and continued lines', (t) => {
	const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vsd-depfile-'));
	t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
	const depfile = path.join(folder, 'a.o.d');
	fs.writeFileSync(depfile, 'a.o: /src/a.cpp /usr/include/x.h \\\n /home/some\\ one/y.h\n/usr/include/x.h:\n');
	assert.deepEqual(notices.dependencies(depfile), ['/src/a.cpp', '/usr/include/x.h', '/home/some one/y.h']);
});

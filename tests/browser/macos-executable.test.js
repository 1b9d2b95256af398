// The universal macOS executable, cross-built with Zig, checked as far as a machine that
// cannot run it can check it: what macOS reads before it starts a program. VSD_MACOS_EXECUTABLE
// names the file (tools/build-macos runs this on its output; a build with
// -DVSD_MACOS_EXECUTABLE runs it on the plugin folder's copy).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const { slices, codeSignatureProblem, isAdHoc, definedSymbols, MH_EXECUTE } = require('./lib/macho');

const MINIMUM_MACOS = [12, 0];  // the oldest macOS that the Stream Deck application runs on

function executable() {
	const file = process.env.VSD_MACOS_EXECUTABLE;
	if (!file) {
		throw new Error('VSD_MACOS_EXECUTABLE names no file: run this through tools/build-macos or ctest');
	}
	return fs.readFileSync(file);
}

function versionAtMost(text, [major, minor]) {
	const [hasMajor, hasMinor] = text.split('.').map(Number);
	return hasMajor < major || (hasMajor === major && hasMinor <= minor);
}

test.describe('the universal macOS executable', () => {
	const file = executable();
	const bySlice = Object.fromEntries(slices(file).map((slice) => [slice.arch, slice]));

	test('holds an Apple silicon and an Intel executable', () => {
		assert.deepEqual(Object.keys(bySlice).sort(), ['arm64', 'x86_64']);
		for (const slice of Object.values(bySlice)) {
			assert.equal(slice.fileType, MH_EXECUTE, slice.arch);
		}
	});

	for (const arch of ['arm64', 'x86_64']) {
		test(`${arch}: runs on macOS 12`, () => {
			const { minimumMacos } = bySlice[arch];
			assert.ok(minimumMacos && versionAtMost(minimumMacos, MINIMUM_MACOS), `minimum macOS ${minimumMacos}`);
		});

		test(`${arch}: loads the system library alone, with libc++ linked in`, () => {
			assert.deepEqual(bySlice[arch].dylibs, ['/usr/lib/libSystem.B.dylib']);
			// libc++'s own code (namespace std::__1) is defined inside.
			assert.ok(definedSymbols(bySlice[arch]).some((name) => name.startsWith('__ZNSt3__1')), 'no libc++ inside');
		});
	}

	test('arm64: carries a valid ad-hoc signature, which Apple silicon requires', () => {
		const slice = bySlice.arm64;
		assert.equal(codeSignatureProblem(slice), null);
		assert.ok(isAdHoc(slice));
	});

	test('x86_64: carries no signature, or a valid one', () => {
		const slice = bySlice.x86_64;
		if (slice.signature) {
			assert.equal(codeSignatureProblem(slice), null);
		}
	});

	// The debug map of a Mach-O file names each object by the path it was built at; its
	// local symbols go with it when stripped (-x), which the package's bytes need to be the
	// same from any folder.
	test('names no object file of the build', () => {
		assert.equal(file.indexOf('CMakeFiles/'), -1);
		assert.equal(file.indexOf('.cxx.o\0'), -1);
	});

	test('a changed byte of the code breaks the arm64 signature', () => {
		const slice = bySlice.arm64;
		const image = Buffer.from(slice.image);
		const at = slice.signature.offset - 1;
		image[at] ^= 0xff;
		const changed = slices(image)[0];
		assert.match(codeSignatureProblem(changed), /^page \d+ .* does not match its hash$/);
	});
});

test('a thin executable is one slice, and a file that is no Mach-O is refused', () => {
	const arm64 = slices(executable()).find((slice) => slice.arch === 'arm64');
	const thin = slices(Buffer.from(arm64.image));
	assert.deepEqual(thin.map((slice) => slice.arch), ['arm64']);
	assert.throws(() => slices(Buffer.from('\x7fELF this is no Mach-O file at all', 'latin1')), /not a 64-bit Mach-O image/);
});

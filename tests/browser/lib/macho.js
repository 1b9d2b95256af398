// Reads what macOS would check of a Mach-O executable before running it, so that a
// cross build can be checked on a machine that cannot run it: the slices of a universal
// file, each slice's minimum macOS, the libraries it loads, and its code signature with
// every page's hash.
//
//   const { slices, codeSignatureProblem } = require('./lib/macho');
//   for (const slice of slices(fs.readFileSync(file))) {
//     slice.arch;                  // 'arm64' or 'x86_64'
//     slice.minimumMacos;          // '12.0'
//     slice.dylibs;                // ['/usr/lib/libSystem.B.dylib']
//     codeSignatureProblem(slice); // null when the signature holds, else what is wrong
//     definedSymbols(slice);       // the names of the functions and data defined inside
//   }
'use strict';
const crypto = require('crypto');

const FAT_MAGIC = 0xcafebabe;
const MH_MAGIC_64 = 0xfeedfacf;
const ARCHES = { 0x01000007: 'x86_64', 0x0100000c: 'arm64' };
const LC_SYMTAB = 0x02;
const LC_CODE_SIGNATURE = 0x1d;
const LC_BUILD_VERSION = 0x32;
const LC_VERSION_MIN_MACOSX = 0x24;
const PLATFORM_MACOS = 1;
// The commands that make the loader open a library (LC_LOAD_DYLIB, weak, re-exported,
// lazy, upward).
const DYLIB_COMMANDS = new Set([0x0c, 0x80000018, 0x8000001f, 0x20, 0x80000023]);
const CSMAGIC_EMBEDDED_SIGNATURE = 0xfade0cc0;
const CSMAGIC_CODEDIRECTORY = 0xfade0c02;
const CSSLOT_CODEDIRECTORY = 0;
const CS_ADHOC = 0x2;
const HASHES = { 1: { name: 'sha1', size: 20 }, 2: { name: 'sha256', size: 32 } };

// A version packed as xxxx.yy.zz, written as macOS names it.
function versionText(packed) {
	const patch = packed & 0xff;
	return `${packed >>> 16}.${(packed >>> 8) & 0xff}${patch ? `.${patch}` : ''}`;
}

function cString(buffer, start) {
	const end = buffer.indexOf(0, start);
	return buffer.toString('utf8', start, end < 0 ? buffer.length : end);
}

// One thin 64-bit Mach-O image and what its load commands say.
function thinSlice(image) {
	if (image.length < 32 || image.readUInt32LE(0) !== MH_MAGIC_64) {
		throw new Error('not a 64-bit Mach-O image');
	}
	const slice = {
		image,
		arch: ARCHES[image.readUInt32LE(4)] || `cputype 0x${image.readUInt32LE(4).toString(16)}`,
		fileType: image.readUInt32LE(12),
		minimumMacos: null,
		dylibs: [],
		signature: null,
		symbolTable: null,
	};
	const count = image.readUInt32LE(16);
	let offset = 32;
	for (let index = 0; index < count; ++index) {
		const command = image.readUInt32LE(offset);
		const size = image.readUInt32LE(offset + 4);
		if (size < 8 || offset + size > image.length) {
			throw new Error(`load command ${index} runs past the image`);
		}
		if (command === LC_BUILD_VERSION && image.readUInt32LE(offset + 8) === PLATFORM_MACOS) {
			slice.minimumMacos = versionText(image.readUInt32LE(offset + 12));
		} else if (command === LC_VERSION_MIN_MACOSX) {
			slice.minimumMacos = versionText(image.readUInt32LE(offset + 8));
		} else if (DYLIB_COMMANDS.has(command)) {
			slice.dylibs.push(cString(image, offset + image.readUInt32LE(offset + 8)));
		} else if (command === LC_SYMTAB) {
			slice.symbolTable = {
				offset: image.readUInt32LE(offset + 8), count: image.readUInt32LE(offset + 12),
				strings: image.readUInt32LE(offset + 16),
			};
		} else if (command === LC_CODE_SIGNATURE) {
			slice.signature = { offset: image.readUInt32LE(offset + 8), size: image.readUInt32LE(offset + 12) };
		}
		offset += size;
	}
	return slice;
}

// The slices of a universal file, or the one of a thin image.
function slices(file) {
	if (file.length < 8 || file.readUInt32BE(0) !== FAT_MAGIC) {
		return [thinSlice(file)];
	}
	const count = file.readUInt32BE(4);
	const found = [];
	for (let index = 0; index < count; ++index) {
		const entry = 8 + index * 20;
		const offset = file.readUInt32BE(entry + 8);
		const size = file.readUInt32BE(entry + 12);
		if (offset + size > file.length) {
			throw new Error(`slice ${index} runs past the file`);
		}
		const slice = thinSlice(file.subarray(offset, offset + size));
		if (ARCHES[file.readUInt32BE(entry)] !== slice.arch) {
			throw new Error(`slice ${index}: the universal header and the image name different architectures`);
		}
		found.push(slice);
	}
	return found;
}

// The code directory of the embedded signature, as macOS reads it (big-endian).
function codeDirectory(slice) {
	const { offset, size } = slice.signature;
	const image = slice.image;
	if (offset + size > image.length || image.readUInt32BE(offset) !== CSMAGIC_EMBEDDED_SIGNATURE) {
		return { problem: 'the signature is no embedded signature blob' };
	}
	const blobs = image.readUInt32BE(offset + 8);
	for (let index = 0; index < blobs; ++index) {
		const entry = offset + 12 + index * 8;
		if (image.readUInt32BE(entry) !== CSSLOT_CODEDIRECTORY) {
			continue;
		}
		const start = offset + image.readUInt32BE(entry + 4);
		if (image.readUInt32BE(start) !== CSMAGIC_CODEDIRECTORY) {
			return { problem: 'the code directory slot holds no code directory' };
		}
		return {
			start,
			flags: image.readUInt32BE(start + 12),
			hashOffset: image.readUInt32BE(start + 16),
			identifier: cString(image, start + image.readUInt32BE(start + 20)),
			codeSlots: image.readUInt32BE(start + 28),
			codeLimit: image.readUInt32BE(start + 32),
			hashSize: image.readUInt8(start + 36),
			hashType: image.readUInt8(start + 37),
			pageSize: 2 ** image.readUInt8(start + 39),
		};
	}
	return { problem: 'the signature has no code directory' };
}

// Null when the slice's signature covers all of its code and every page's hash holds,
// else what is wrong. The signature may be ad hoc (no certificate), as a linker's is.
function codeSignatureProblem(slice) {
	if (!slice.signature) {
		return 'no LC_CODE_SIGNATURE';
	}
	const directory = codeDirectory(slice);
	if (directory.problem) {
		return directory.problem;
	}
	const hash = HASHES[directory.hashType];
	if (!hash || hash.size !== directory.hashSize) {
		return `hash type ${directory.hashType} of ${directory.hashSize} bytes is none macOS knows`;
	}
	if (directory.codeLimit !== slice.signature.offset) {
		return `the signature covers ${directory.codeLimit} bytes, but the code ends at ${slice.signature.offset}`;
	}
	if (directory.codeSlots !== Math.ceil(directory.codeLimit / directory.pageSize)) {
		return `${directory.codeSlots} page hashes for ${directory.codeLimit} bytes`;
	}
	for (let page = 0; page < directory.codeSlots; ++page) {
		const from = page * directory.pageSize;
		const to = Math.min(from + directory.pageSize, directory.codeLimit);
		const expected = slice.image.subarray(
			directory.start + directory.hashOffset + page * hash.size,
			directory.start + directory.hashOffset + (page + 1) * hash.size);
		const actual = crypto.createHash(hash.name).update(slice.image.subarray(from, to)).digest();
		if (!actual.equals(expected)) {
			return `page ${page} (bytes ${from}-${to}) does not match its hash`;
		}
	}
	return null;
}

// The names of the symbols that the slice defines in one of its sections (nlist_64
// entries of type N_SECT), not those it takes from a library.
function definedSymbols(slice) {
	const names = [];
	if (!slice.symbolTable) {
		return names;
	}
	const { offset, count, strings } = slice.symbolTable;
	for (let index = 0; index < count; ++index) {
		const entry = offset + index * 16;
		if ((slice.image.readUInt8(entry + 4) & 0x0e) === 0x0e) {
			names.push(cString(slice.image, strings + slice.image.readUInt32LE(entry)));
		}
	}
	return names;
}

function isAdHoc(slice) {
	const directory = codeDirectory(slice);
	return !directory.problem && (directory.flags & CS_ADHOC) !== 0;
}

module.exports = { slices, codeSignatureProblem, isAdHoc, definedSymbols, MH_EXECUTE: 2 };

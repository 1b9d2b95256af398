// The pixel size of a PNG file, read from its IHDR chunk.
'use strict';
const fs = require('fs');

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function pngSize(file) {
	const header = Buffer.alloc(24);
	const fd = fs.openSync(file, 'r');
	try {
		fs.readSync(fd, header, 0, header.length, 0);
	} finally {
		fs.closeSync(fd);
	}
	if (!header.subarray(0, 8).equals(SIGNATURE) || header.toString('latin1', 12, 16) !== 'IHDR') {
		throw new Error(`${file} is not a PNG file`);
	}
	return { width: header.readUInt32BE(16), height: header.readUInt32BE(20) };
}

module.exports = { pngSize };

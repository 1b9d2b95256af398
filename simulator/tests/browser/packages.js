'use strict';
// The npm packages of these tests are those of tests/browser, whose package-lock.json
// pins them (tools/install-deps runs `npm ci` there). Usage:
//   const requirePackage = require('./packages');
//   const WebSocket = requirePackage('ws');

const { createRequire } = require('node:module');
const path = require('node:path');

module.exports = createRequire(path.join(__dirname, '../../../tests/browser/package.json'));

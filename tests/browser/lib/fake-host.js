// A WebSocket server on the loopback address that plays the Stream Deck
// application for one client: it records every text frame the client sends and
// sends the frames a test gives it.
'use strict';
const { WebSocketServer } = require('ws');

const WAIT_MS = 10000;

class FakeHost {
	constructor() {
		this.frames = [];
		this.waiters = [];
		this.client = null;
		this.clientWaiters = [];
	}

	async start() {
		this.server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
		await new Promise((resolve, reject) => {
			this.server.once('listening', resolve);
			this.server.once('error', reject);
		});
		this.server.on('connection', (socket) => {
			this.client = socket;
			socket.on('message', (data, isBinary) => this.receive(isBinary ? null : data.toString('utf8')));
			this.clientWaiters.splice(0).forEach((resolve) => resolve(socket));
		});
		return this;
	}

	get port() {
		return this.server.address().port;
	}

	receive(text) {
		this.frames.push(text === null ? { binary: true } : JSON.parse(text));
		this.waiters.splice(0).forEach((wake) => wake());
	}

	// The next frame the client sent that the test has not taken yet.
	async next(timeoutMs = WAIT_MS) {
		const deadline = Date.now() + timeoutMs;
		while (this.frames.length === 0) {
			const left = deadline - Date.now();
			if (left <= 0) {
				throw new Error(`no frame from the client within ${timeoutMs} ms`);
			}
			await new Promise((resolve) => {
				const timer = setTimeout(resolve, left);
				this.waiters.push(() => {
					clearTimeout(timer);
					resolve();
				});
			});
		}
		return this.frames.shift();
	}

	// The frames the client sends within quietMs (for checks that nothing is sent).
	async drain(quietMs) {
		await new Promise((resolve) => setTimeout(resolve, quietMs));
		return this.frames.splice(0);
	}

	async connected(timeoutMs = WAIT_MS) {
		if (this.client) {
			return this.client;
		}
		return new Promise((resolve, reject) => {
			const timer = setTimeout(() => reject(new Error('the client did not connect')), timeoutMs);
			this.clientWaiters.push((socket) => {
				clearTimeout(timer);
				resolve(socket);
			});
		});
	}

	async send(message) {
		const socket = await this.connected();
		await new Promise((resolve, reject) => socket.send(JSON.stringify(message), (error) => (error ? reject(error) : resolve())));
	}

	async stop() {
		for (const socket of this.server.clients) {
			socket.terminate();
		}
		await new Promise((resolve) => this.server.close(resolve));
	}
}

module.exports = { FakeHost };

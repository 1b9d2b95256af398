'use strict';
// A misbehaving plugin for the simulator's conformance checks: it registers like a real
// one, then sends frames the Stream Deck application would reject, and ends with exit
// status 3 when its next key is pressed.

const WebSocket = require('./packages')('ws');

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i]] = process.argv[i + 1];

const socket = new WebSocket('ws://127.0.0.1:' + options['-port']);
socket.on('open', () => socket.send(JSON.stringify({ event: options['-registerEvent'], uuid: options['-pluginUUID'] })));
socket.on('message', (data) => {
	const message = JSON.parse(data.toString());
	if (message.event === 'willAppear' && message.action === 'com.brisko.vlc.next') {
		socket.send('{"event":"setTitle","context":');
		socket.send(JSON.stringify({ event: 'setTitel', context: message.context, payload: { title: 'x' } }));
		socket.send(JSON.stringify({ event: 'setState', context: message.context, payload: { state: 1 } }));
		socket.send(JSON.stringify({ event: 'logMessage', payload: { message: 'fake plugin ready' } }));
	}
	if (message.event === 'willAppear' || message.event === 'willDisappear') {
		socket.send(JSON.stringify({ event: 'logMessage', payload: { message: message.event + ' ' + message.action + ' at ' +
			message.payload.coordinates.column + ',' + message.payload.coordinates.row } }));
	}
	if (message.event === 'keyDown' && message.action === 'com.brisko.vlc.next') process.exit(3);
});
socket.on('close', () => process.exit(0));

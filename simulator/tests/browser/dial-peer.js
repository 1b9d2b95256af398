'use strict';
// A plugin with dials for the simulator's Stream Deck +: it registers like a real one,
// tells in the log what the application sends about its dials, answers each turn with a
// level on the strip, and sends a few strip frames the application would reject.

const WebSocket = require('./packages')('ws');

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i]] = process.argv[i + 1];

const socket = new WebSocket('ws://127.0.0.1:' + options['-port']);
const levels = {};
const send = (message) => socket.send(JSON.stringify(message));
const log = (message) => send({ event: 'logMessage', payload: { message } });

socket.on('open', () => send({ event: options['-registerEvent'], uuid: options['-pluginUUID'] }));
socket.on('message', (data) => {
	const message = JSON.parse(data.toString());
	const { event, context, payload } = message;
	if (event === 'deviceDidConnect') log('deviceDidConnect ' + JSON.stringify(message.deviceInfo));
	if (event === 'willAppear') {
		log('willAppear ' + message.action + ' ' + payload.controller + ' at ' + payload.coordinates.column + ',' + payload.coordinates.row);
	}
	if (event === 'willAppear' && message.action === 'com.example.key') {
		send({ event: 'setFeedback', context, payload: { value: 'not a dial' } });
	}
	if (event === 'willAppear' && message.action === 'com.example.volume') {
		send({ event: 'setFeedback', context, payload: { valu: '50 %' } });
		send({ event: 'setFeedback', context, payload: { indicator: 'full' } });
		send({ event: 'setFeedbackLayout', context, payload: { layout: '$Z9' } });
		log('dial peer ready');
	}
	if (['dialRotate', 'dialDown', 'dialUp', 'touchTap'].includes(event)) log(event + ' ' + JSON.stringify(payload));
	if (event === 'dialRotate') {
		const level = Math.min(100, Math.max(0, (levels[context] === undefined ? 50 : levels[context]) + 10 * payload.ticks));
		levels[context] = level;
		send({ event: 'setFeedback', context, payload: { value: level + ' %', indicator: { value: level } } });
	}
	if (event === 'touchTap') {
		send({ event: 'setFeedbackLayout', context, payload: { layout: '$A1' } });
		send({ event: 'setFeedback', context, payload: { value: payload.hold ? 'held' : 'tapped' } });
	}
});
socket.on('close', () => process.exit(0));

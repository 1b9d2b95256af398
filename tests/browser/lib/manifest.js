// Reading the plugin folder's manifest the way its hosts do.
'use strict';
const fs = require('fs');
const path = require('path');

function readJson(file) {
	return JSON.parse(fs.readFileSync(file, 'utf8'));
}

// RFC 7386 JSON merge patch: how OpenDeck lays manifest.<os>.json over
// manifest.json. Objects merge member by member, null removes, anything else
// (arrays included) replaces.
function mergePatch(target, patch) {
	if (patch === null || typeof patch !== 'object' || Array.isArray(patch)) {
		return patch;
	}
	const result = target !== null && typeof target === 'object' && !Array.isArray(target) ? { ...target } : {};
	for (const [key, value] of Object.entries(patch)) {
		if (value === null) {
			delete result[key];
		} else {
			result[key] = mergePatch(result[key], value);
		}
	}
	return result;
}

function manifests(folder) {
	const base = readJson(path.join(folder, 'manifest.json'));
	const overlay = readJson(path.join(folder, 'manifest.linux.json'));
	return { base, overlay, linux: mergePatch(base, overlay) };
}

// Every image a manifest names, with its size at 1x as the manifest schema
// gives it (the path has no extension; the files are <path>.png and <path>@2x.png).
function namedImages(manifest) {
	const images = [{ where: 'Icon', path: manifest.Icon, size: 256 }];
	if (manifest.CategoryIcon !== undefined) {
		images.push({ where: 'CategoryIcon', path: manifest.CategoryIcon, size: 28 });
	}
	for (const action of manifest.Actions) {
		images.push({ where: `${action.UUID} Icon`, path: action.Icon, size: 20 });
		if (action.Encoder && action.Encoder.Icon !== undefined) {
			images.push({ where: `${action.UUID} Encoder Icon`, path: action.Encoder.Icon, size: 72 });
		}
		action.States.forEach((state, index) => {
			images.push({ where: `${action.UUID} state ${index}`, path: state.Image, size: 72 });
			if (state.MultiActionImage !== undefined) {
				images.push({ where: `${action.UUID} state ${index} multi-action`, path: state.MultiActionImage, size: 72 });
			}
		});
	}
	return images;
}

module.exports = { readJson, mergePatch, manifests, namedImages };

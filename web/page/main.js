// The page's glue: settings in the form and the address, the pictures,
// Start (full screen), and the saver's rule that a mouse move of more than
// the threshold between two consecutive positions ends the run.

import {loadMelter} from './melt.js';
import {PictureError, blobPicture, captureScreen, fetchPicture} from './pictures.js';
import {EFFECT_NAMES, readAddress, sameOriginUrl, writeAddress} from './settings.js';

const $ = (id) => document.getElementById(id);
const form = {effect: $('effect'), threshold: $('threshold'), cycles: $('cycles'), full: $('full')};
const stage = $('stage');
const canvas = $('melt');

let melter = null;
let settings = null;
let frameLimit = null;
let pointer = null;  // the last mouse position of a run, in screen pixels

function showMessage(text) {
  const message = $('message');
  message.textContent = text;
  message.hidden = text === '';
}

function setStatus(text) {
  $('status').textContent = text;
}

function showSettings() {
  form.effect.value = String(settings.effect);
  form.threshold.value = String(settings.threshold);
  form.cycles.value = String(settings.cycles);
  form.full.checked = settings.full;
}

// The form's values where they are valid; the address follows them.
function takeSettings() {
  const number = (input, fallback) => (input.validity.valid && input.value !== '' ? Number(input.value) : fallback);
  settings = {
    effect: Number(form.effect.value),
    threshold: number(form.threshold, settings.threshold),
    cycles: number(form.cycles, settings.cycles),
    full: form.full.checked,
  };
  history.replaceState(null, '', writeAddress(location.search, settings) + location.hash);
}

function pictureName(picture) {
  return `${picture.width} × ${picture.height}`;
}

// Shows a picture got by `getPicture`; on failure the one shown stays.
async function usePicture(getPicture, what) {
  if (melter.running) melter.stop();
  setStatus(`Reading ${what}…`);
  try {
    const picture = await getPicture((width, height) => melter.refusal(width, height));
    if (!melter.show(picture)) {
      throw new PictureError(`This picture (${pictureName(picture)}) is too large: there is no memory for it.`);
    }
    showMessage('');
    setStatus(`${what}, ${pictureName(picture)}.`);
    return true;
  } catch (error) {
    showMessage(error instanceof PictureError ? error.message : `Something went wrong: ${error}`);
    setStatus('');
    return false;
  }
}

function showSampleDesktop() {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.round(screen.width * ratio);
  const height = Math.round(screen.height * ratio);
  if (!melter.showSampleDesktop(width, height)) {
    showMessage('There is no memory for a picture of this screen\'s size.');
    return;
  }
  setStatus(`The made-up desktop, ${width} × ${height}.`);
}

function melt() {
  pointer = null;
  document.body.dataset.run = 'running';
  const started = melter.start(settings, frameLimit,
      (frame) => setStatus(`Frame ${frame}.`),
      (reason, frames) => {
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        setStatus(`${reason === 'done' ? 'Done' : 'Stopped'} after ${frames} frames.`);
        document.body.dataset.run = reason;
        if (reason === 'done') document.title = 'done';
      });
  if (!started) {
    document.body.dataset.run = '';
    showMessage('There is no memory to melt this picture.');
  }
  return started;
}

async function start(event) {
  takeSettings();
  document.title = 'Vitrascope';
  let fullScreen = true;
  try {
    await stage.requestFullscreen({navigationUI: 'hide'});
  } catch (error) {
    fullScreen = false;
    showMessage(`Full screen was refused (${error.name}); the melt runs in the page.`);
  }
  if (!melt()) return;
  // The saver takes the pointer's position when its window opens. In the
  // page that is the click's (a key has none); once full screen, positions
  // may be counted from elsewhere (a window's corner), so the first move
  // there is taken as it is.
  const clicked = event.detail > 0;
  pointer = fullScreen || !clicked ? null : {x: event.screenX, y: event.screenY};
}

function onMouseMove(event) {
  if (!melter || !melter.running) return;
  const position = {x: event.screenX, y: event.screenY};
  if (pointer !== null) {
    const dx = Math.abs(position.x - pointer.x);
    const dy = Math.abs(position.y - pointer.y);
    if (dx > settings.threshold || dy > settings.threshold) {
      melter.stop();
      return;
    }
  }
  pointer = position;
}

function onKeyDown(event) {
  // Browsers leave full screen on Escape themselves; a page run ends on it too.
  if (event.key === 'Escape' && melter.running) melter.stop();
}

function onFullscreenChange() {
  // Escape (or anything else) that leaves full screen ends the run.
  if (!document.fullscreenElement && melter.running) melter.stop();
}

function wireDrops() {
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    const file = event.dataTransfer.files[0];
    if (file) usePicture((refusal) => blobPicture(file, refusal), file.name);
  });
}

async function main() {
  for (const [index, name] of EFFECT_NAMES.entries()) form.effect.add(new Option(name, String(index)));
  const address = readAddress(location.search);
  settings = address.settings;
  frameLimit = address.frames;
  showSettings();
  if (address.ignored.length > 0) {
    showMessage(`Out of range in the address, left at the default: ${address.ignored.join(', ')}.`);
  }
  try {
    melter = await loadMelter(canvas);
  } catch (error) {
    showMessage(`The melt could not be loaded: ${error}`);
    return;
  }
  let shown = false;
  if (address.picture !== null) {
    const url = sameOriginUrl(address.picture, location.href);
    if (url === null) {
      showMessage(`The picture ${address.picture} is not of this page's site: only pictures from ${location.origin} are read.`);
    } else {
      shown = await usePicture((refusal) => fetchPicture(url.href, refusal), url.pathname.split('/').pop());
    }
  }
  if (!shown && melter.picture === null) showSampleDesktop();

  for (const input of Object.values(form)) input.addEventListener('change', takeSettings);
  $('start').addEventListener('click', start);
  $('capture').addEventListener('click', () => usePicture(captureScreen, 'Your screen'));
  $('file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (file) usePicture((refusal) => blobPicture(file, refusal), file.name);
    event.target.value = '';
  });
  wireDrops();
  document.addEventListener('mousemove', onMouseMove);
  document.addEventListener('fullscreenchange', onFullscreenChange);
  document.addEventListener('keydown', onKeyDown);
  for (const id of ['start', 'capture', 'file']) $(id).disabled = false;
  document.body.dataset.ready = '1';
  // A link with frames=N melts at once, in the page: full screen needs a click.
  if (frameLimit !== null && (shown || address.picture === null)) melt();
}

main();

// The page's glue: settings in the form and the address, the pictures,
// Start (full screen) and Stop, and the saver's rule that a mouse move (or
// a touch's) of more than the threshold between two consecutive positions
// ends the run; the melted picture's download and the page's link.

import {loadMelter} from './melt.js';
import {PictureError, blobPicture, canCaptureScreen, captureScreen, fetchPicture} from './pictures.js';
import {EFFECT_ABOUT, EFFECT_NAMES, readAddress, sameOriginUrl, siteOf, writeAddress} from './settings.js';
import {shortText} from './short-text.js';

const $ = (id) => document.getElementById(id);
const form = {effect: $('effect'), threshold: $('threshold'), cycles: $('cycles'), full: $('full')};
const stage = $('stage');
const canvas = $('melt');

let melter = null;
let settings = null;
let frameLimit = null;
let pictureAddress = null;  // the shown picture's picture= value; null: it has none
let pointer = null;  // the last mouse position of a run, in screen pixels
let framesShown = 0;
let sampleShown = false;  // the made-up desktop, not a picture
let byHand = false;  // the run was started with Start, not by the link

function showMessage(text) {
  const message = $('message');
  message.textContent = text;
  message.hidden = text === '';
}

// What a screen reader announces: a picture read, a run's start and end.
function setStatus(text) {
  $('status').textContent = text;
}

// The frame count: shown, not announced.
function setProgress(text) {
  $('progress').textContent = text;
}

function showAddress() {
  history.replaceState(null, '', writeAddress(location.search, settings, {picture: pictureAddress, frames: frameLimit}) +
      location.hash);
}

function showEffectAbout() {
  $('effect-about').textContent = EFFECT_ABOUT[Number(form.effect.value)];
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
  showEffectAbout();
  showAddress();
}

function pictureName(picture) {
  return `${picture.width} × ${picture.height}`;
}

// Shows a picture got by `getPicture`; on failure the one shown stays.
// `address` is the picture's picture= value, null for one that has none.
async function usePicture(getPicture, what, address = null) {
  if (melter.running) melter.stop();
  setStatus(`Reading ${what}…`);
  try {
    const picture = await getPicture((width, height) => melter.refusal(width, height));
    if (!(await melter.show(picture))) {
      throw new PictureError(`This picture (${pictureName(picture)}) is too large: there is no memory for it.`);
    }
    showMessage('');
    setStatus(`${what}, ${pictureName(picture)}.`);
    canvas.setAttribute('aria-label', `The picture to melt: ${what}, ${pictureName(picture)}`);
    setProgress('');
    // A link's frames go with its picture.
    if (address === null) frameLimit = null;
    pictureAddress = address;
    sampleShown = false;
    showAddress();
    return true;
  } catch (error) {
    showMessage(error instanceof PictureError ? error.message : `Something went wrong: ${shortText(error)}`);
    setStatus('');
    return false;
  }
}

async function showSampleDesktop() {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.round(screen.width * ratio);
  const height = Math.round(screen.height * ratio);
  if (!(await melter.showSampleDesktop(width, height))) {
    showMessage('There is no memory for a picture of this screen\'s size.');
    return;
  }
  sampleShown = true;
  setStatus(`The made-up desktop, ${width} × ${height}.`);
  canvas.setAttribute('aria-label', `The picture to melt: the made-up desktop, ${width} × ${height}`);
}

function running(yes) {
  $('stop').disabled = !yes;
}

function endRun(reason, frames) {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  running(false);
  setStatus(`${reason === 'done' ? 'Done' : 'Stopped'} after ${frames} frames.`);
  document.body.dataset.run = reason;
  if (byHand) backToStart();
  if (reason === 'done') document.title = 'done';
}

async function melt() {
  pointer = null;
  framesShown = 0;
  document.body.dataset.run = 'running';
  running(true);
  setStatus(`Melting, ${settings.cycles} steps a frame${frameLimit === null ? '' : `, ${frameLimit} frames`}.`);
  setProgress('');
  const started = await melter.start(settings, frameLimit, (frame) => {
    framesShown = frame;
    setProgress(`Frame ${frame}.`);
  }, endRun);
  if (!started) {
    document.body.dataset.run = '';
    running(false);
    setStatus('');
    showMessage('There is no memory to melt this picture.');
  }
  return started;
}

async function start(event) {
  byHand = true;
  takeSettings();
  document.title = 'Vitrascope';
  let fullScreen = true;
  try {
    await stage.requestFullscreen({navigationUI: 'hide'});
  } catch (error) {
    fullScreen = false;
    showMessage(`Full screen was refused (${error.name}); the melt runs in the page.`);
  }
  if (!(await melt())) return;
  // The saver takes the pointer's position when its window opens. In the
  // page that is the click's (a key has none); once full screen, positions
  // may be counted from elsewhere (a window's corner), so the first move
  // there is taken as it is.
  const clicked = event.detail > 0;
  pointer = fullScreen || !clicked ? null : {x: event.screenX, y: event.screenY};
}

// A position of the mouse or of a touch during a run, in screen pixels.
function onPosition(x, y) {
  if (!melter || !melter.running) return;
  if (pointer !== null) {
    const dx = Math.abs(x - pointer.x);
    const dy = Math.abs(y - pointer.y);
    if (dx > settings.threshold || dy > settings.threshold) {
      melter.stop();
      return;
    }
  }
  pointer = {x, y};
}

function onMouseMove(event) {
  onPosition(event.screenX, event.screenY);
}

function onTouch(event) {
  const touch = event.changedTouches[0];
  if (touch) onPosition(touch.screenX, touch.screenY);
}

function onKeyDown(event) {
  // Browsers leave full screen on Escape themselves; a page run ends on it too.
  if (event.key === 'Escape' && melter.running) melter.stop();
}

// Leaving full screen, or Stop that goes disabled, leaves focus nowhere.
function backToStart() {
  if (document.activeElement === null || document.activeElement === document.body ||
      document.activeElement.id === 'stop') {
    $('start').focus();
  }
}

function onFullscreenChange() {
  // Escape (or anything else) that leaves full screen ends the run.
  if (document.fullscreenElement) return;
  if (melter.running) melter.stop();
  backToStart();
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
    if (file) usePicture((refusal) => blobPicture(file, refusal), shortText(file.name));
  });
}

// The canvas's own bytes as a PNG file.
function download() {
  canvas.toBlob((blob) => {
    if (blob === null) {
      showMessage('The picture could not be made into a PNG file.');
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = `vitrascope-effect-${settings.effect}-frame-${framesShown}.png`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }, 'image/png');
}

async function copyLink() {
  const link = location.href;
  try {
    await navigator.clipboard.writeText(link);
    setStatus(pictureAddress === null && !sampleShown
      ? 'Link copied: it has the settings; a chosen picture has no address, so it shows the made-up desktop.'
      : 'Link copied, with the settings.');
  } catch (error) {
    // Not the link itself: its text is the address's, whoever wrote it.
    showMessage(`The link could not be copied (${shortText(error.name)}): copy it from the address bar.`);
  }
}

// The last part of a picture's address, as a visitor would read it.
function fileName(url) {
  const last = url.pathname.split('/').pop();
  try {
    return shortText(decodeURIComponent(last));
  } catch {
    return shortText(last);
  }
}

// Where the saver itself is to be had, when the site offers it.
async function showDownloads() {
  let files;
  try {
    const response = await fetch('downloads.json');
    if (!response.ok) return;
    files = await response.json();
  } catch {
    return;
  }
  if (!Array.isArray(files) || files.length === 0) return;
  const paragraph = $('downloads');
  paragraph.textContent = 'Install it on your own computer: ';
  for (const [index, {name, about}] of files.entries()) {
    const link = document.createElement('a');
    link.href = `download/${encodeURIComponent(name)}`;
    link.textContent = name;
    if (index > 0) paragraph.append('; ');
    paragraph.append(link, ` (${about})`);
  }
  paragraph.append('.');
}

async function main() {
  for (const [index, name] of EFFECT_NAMES.entries()) form.effect.add(new Option(name, String(index)));
  const address = readAddress(location.search);
  settings = address.settings;
  frameLimit = address.frames;
  showSettings();
  showEffectAbout();
  showDownloads();
  if (address.ignored.length > 0) {
    showMessage(`Out of range in the address, left at the default: ${address.ignored.join(', ')}.`);
  }
  try {
    melter = await loadMelter(canvas);
  } catch (error) {
    showMessage(`The melt could not be loaded: ${shortText(error)}`);
    return;
  }
  let shown = false;
  if (address.picture !== null) {
    const url = sameOriginUrl(address.picture, location.href);
    if (url === null) {
      // Only the site is named: the rest of a foreign address is its own text.
      const site = siteOf(address.picture);
      showMessage(`The picture ${site === null ? 'in the address' : `from ${shortText(site)}`} is not of this ` +
          `page's site: only pictures from ${location.origin} are read.`);
    } else {
      shown = await usePicture((refusal) => fetchPicture(url.href, refusal), fileName(url), address.picture);
    }
  }
  if (!shown) {
    // What is shown then is the made-up desktop, and the address says so.
    frameLimit = address.picture === null ? frameLimit : null;
    pictureAddress = null;
    await showSampleDesktop();
  }
  showAddress();

  for (const input of Object.values(form)) input.addEventListener('change', takeSettings);
  $('start').addEventListener('click', start);
  $('stop').addEventListener('click', () => melter.stop());
  $('capture').hidden = !canCaptureScreen();
  $('capture').addEventListener('click', () => usePicture(captureScreen, 'Your screen'));
  $('file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) usePicture((refusal) => blobPicture(file, refusal), shortText(file.name));
  });
  $('download').addEventListener('click', download);
  $('copy-link').addEventListener('click', copyLink);
  wireDrops();
  document.addEventListener('mousemove', onMouseMove);
  document.addEventListener('touchstart', onTouch, {passive: true});
  document.addEventListener('touchmove', onTouch, {passive: true});
  document.addEventListener('fullscreenchange', onFullscreenChange);
  document.addEventListener('keydown', onKeyDown);
  for (const id of ['start', 'capture', 'file', 'download', 'copy-link']) $(id).disabled = false;
  document.body.dataset.ready = '1';
  // A link with frames=N melts at once, in the page: full screen needs a click.
  if (frameLimit !== null && (shown || address.picture === null)) {
    byHand = false;
    melt();
  }
}

main();

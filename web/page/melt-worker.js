// The melt, off the page's main thread: this worker owns the module and
// the picture, runs the steps frame after frame as fast as they go, and
// hands each whole frame to the page in one of the buffers the page gives
// back once it has drawn it. The page's thread so only draws and listens.

import createVitrascope from './vitrascope.js';

// Steps between two looks at the clock.
const STEPS_PER_BLOCK = 1 << 16;
// Longest stretch of steps before the worker reads its messages (a stop).
const SLICE_MS = 20;
// Frames under way between the worker and the page.
const BUFFERS = 3;

const module = await createVitrascope();
warmUp();
let picture = null;  // {width, height, pixels}: what a run starts from
let screen = null;   // {width, height, bytes}: the module's screen
let run = null;

// A pass to the event loop that is not clamped as nested timers are; a
// pass that finds another run than its own ends there.
const channel = new MessageChannel();
channel.port1.onmessage = ({data}) => {
  if (run !== null && run.id === data) work();
};
const later = () => channel.port2.postMessage(run.id);

function text(address) {
  const bytes = module.HEAPU8;
  let end = address;
  while (bytes[end] !== 0) end++;
  return new TextDecoder().decode(bytes.subarray(address, end));
}

// The engine first runs the steps unoptimized and optimizes them once it
// sees them called often, in the background: on a busy machine that took
// seconds of a run at a fraction of the speed. So every effect and brush
// is called often on a small screen at once, while the page still loads.
function warmUp() {
  module._vs_screen(64, 64);
  for (let effect = 0; effect < 8; effect++) {
    for (const full of [0, 1]) {
      module._vs_begin(effect, 0, full);
      for (let i = 0; i < 64; i++) module._vs_steps(1024);
      module._vs_present();
    }
  }
  module._vs_screen(1, 1);
}

function refusal(width, height) {
  const reason = module._vs_picture_refusal(width, height);
  return reason === 0 ? null : text(reason);
}

// The module's screen at width x height; false, the screen as it was, when
// there is no memory for it.
function makeScreen(width, height) {
  if (screen !== null && screen.width === width && screen.height === height) return true;
  const bytes = module._vs_screen(width, height);
  if (bytes === 0) return false;
  screen = {width, height, bytes};
  return true;
}

const screenView = () => module.HEAPU8.subarray(screen.bytes, screen.bytes + screen.width * screen.height * 4);

function show({width, height, pixels}) {
  stop();
  if (!makeScreen(width, height)) return {shown: false};
  picture = {width, height, pixels};
  return {shown: true};
}

function showSampleDesktop({width, height}) {
  stop();
  if (!makeScreen(width, height)) return {shown: false};
  module._vs_draw_sample_desktop();
  picture = {width, height, pixels: screenView().slice()};
  return {shown: true, pixels: picture.pixels.slice()};
}

function start({id, settings, frames}) {
  stop();
  if (picture === null || !makeScreen(picture.width, picture.height)) return {started: false};
  screenView().set(picture.pixels);
  if (module._vs_begin(settings.effect, settings.cycles, settings.full ? 1 : 0) === 0) return {started: false};
  const size = picture.width * picture.height * 4;
  run = {id, cycles: settings.cycles, frames, done: 0, left: settings.cycles, waiting: false,
    free: Array.from({length: BUFFERS}, () => new ArrayBuffer(size))};
  if (frames !== 0) later();
  return {started: true};
}

function stop() {
  run = null;
}

// Hands the screen of the frame just presented to the page, when it has a
// buffer back. False when the worker is to wait: for a buffer, or for
// nothing more when that was the run's last frame.
function hand() {
  const buffer = run.free.pop();
  if (buffer === undefined) {
    run.waiting = true;
    return false;
  }
  new Uint8Array(buffer).set(screenView());
  self.postMessage({frame: {id: run.id, done: run.done, buffer}}, [buffer]);
  if (run.frames !== null && run.done >= run.frames) {
    run = null;
    return false;
  }
  return true;
}

function work() {
  if (run === null || run.waiting) return;
  const deadline = performance.now() + SLICE_MS;
  do {
    const block = Math.min(run.left, STEPS_PER_BLOCK);
    if (block > 0) module._vs_steps(block);
    run.left -= block;
    if (run.left === 0) {
      module._vs_present();
      run.done++;
      run.left = run.cycles;
      if (!hand()) return;
    }
  } while (performance.now() < deadline);
  later();
}

// A buffer the page has drawn: the next frame may go.
function drawn({id, buffer}) {
  if (run === null || run.id !== id) return;
  run.free.push(buffer);
  if (run.waiting) {
    run.waiting = false;
    if (hand()) later();
  }
}

const calls = {refusal: ({width, height}) => ({reason: refusal(width, height)}), show, showSampleDesktop, start,
  stop: () => { stop(); return {}; }};

self.onmessage = ({data}) => {
  if (data.drawn) {
    drawn(data.drawn);
    return;
  }
  const answer = calls[data.call](data.args);
  const transfer = answer.pixels ? [answer.pixels.buffer] : [];
  self.postMessage({answer: {serial: data.serial, ...answer}}, transfer);
};
self.postMessage({ready: true});

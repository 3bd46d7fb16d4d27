// The melt on the page: the picture goes into the module's screen, the
// module runs the steps and presents, and the page draws each completed
// frame into the canvas, 1:1 at the picture's size. The steps of a frame
// run in blocks within a time budget per animation frame, so that a frame
// of any length never blocks the page; only whole frames are drawn.

import createVitrascope from './vitrascope.js';

// Steps between two looks at the clock (the saver's loop looks as often).
const STEPS_PER_BLOCK = 1 << 16;
// Time given to the melt in each animation frame.
const BUDGET_MS = 10;

export async function loadMelter(canvas) {
  return new Melter(await createVitrascope(), canvas);
}

class Melter {
  constructor(module, canvas) {
    this.module = module;
    this.canvas = canvas;
    this.picture = null;
    this.run = null;
  }

  // Why a width x height picture cannot be melted, or null.
  refusal(width, height) {
    const reason = this.module._vs_picture_refusal(width, height);
    return reason === 0 ? null : this.text(reason);
  }

  text(address) {
    const bytes = this.module.HEAPU8;
    let end = address;
    while (bytes[end] !== 0) end++;
    return new TextDecoder().decode(bytes.subarray(address, end));
  }

  // Makes `picture` the one to melt and shows it. False, with the canvas
  // left as it was, when the module has no memory for it.
  show(picture) {
    this.stop();
    if (this.screen(picture.width, picture.height) === 0) return false;
    this.picture = picture;
    this.fillScreen();
    this.draw();
    return true;
  }

  // The made-up desktop of vitrascope-sample, width x height.
  showSampleDesktop(width, height) {
    this.stop();
    const bytes = this.screen(width, height);
    if (bytes === 0) return false;
    this.module._vs_draw_sample_desktop();
    const pixels = this.module.HEAPU8.slice(bytes, bytes + width * height * 4);
    this.picture = {width, height, pixels};
    this.draw();
    return true;
  }

  screen(width, height) {
    this.bytes = this.module._vs_screen(width, height);
    return this.bytes;
  }

  fillScreen() {
    this.module.HEAPU8.set(this.picture.pixels, this.bytes);
  }

  draw() {
    const {width, height} = this.picture;
    const view = new Uint8ClampedArray(this.module.HEAPU8.buffer, this.bytes, width * height * 4);
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    this.canvas.getContext('2d').putImageData(new ImageData(view, width, height), 0, 0);
  }

  // Melts the picture from its start with `settings`; after `frames` frames
  // (null: no end) `onEnd` is called with 'done'. False when the module
  // has no memory for the melt.
  start(settings, frames, onFrame, onEnd) {
    this.stop();
    if (this.picture === null) return false;
    this.fillScreen();
    if (this.module._vs_begin(settings.effect, settings.cycles, settings.full ? 1 : 0) === 0) {
      return false;
    }
    const run = {settings, frames, onFrame, onEnd, done: 0, left: settings.cycles, request: 0};
    this.run = run;
    if (frames === 0) {
      this.finish('done');
      return true;
    }
    run.request = requestAnimationFrame(() => this.tick(run));
    return true;
  }

  tick(run) {
    if (this.run !== run) return;
    const deadline = performance.now() + BUDGET_MS;
    let drawn = run.done;
    do {
      const block = Math.min(run.left, STEPS_PER_BLOCK);
      if (block > 0) this.module._vs_steps(block);
      run.left -= block;
      if (run.left === 0) {
        this.module._vs_present();
        run.done++;
        run.left = run.settings.cycles;
        if (run.frames !== null && run.done >= run.frames) {
          this.draw();
          run.onFrame(run.done);
          this.finish('done');
          return;
        }
      }
    } while (performance.now() < deadline);
    if (run.done !== drawn) {
      this.draw();
      run.onFrame(run.done);
    }
    run.request = requestAnimationFrame(() => this.tick(run));
  }

  get running() {
    return this.run !== null;
  }

  // Ends a run where it is; the canvas keeps its last whole frame.
  stop(reason = 'stopped') {
    if (this.run === null) return;
    this.finish(reason);
  }

  finish(reason) {
    const run = this.run;
    this.run = null;
    cancelAnimationFrame(run.request);
    run.onEnd(reason, run.done);
  }
}

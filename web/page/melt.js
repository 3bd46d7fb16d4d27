// The melt on the page: a worker (melt-worker.js) owns the module and runs
// the steps; the page draws each whole frame it hands over into the
// canvas, 1:1 at the picture's size, and gives the buffer back. A stop
// takes effect on the page at once: frames of an ended run are not drawn.

export async function loadMelter(canvas) {
  const worker = new Worker(new URL('./melt-worker.js', import.meta.url), {type: 'module'});
  await new Promise((resolve, reject) => {
    worker.onmessage = ({data}) => (data.ready ? resolve() : undefined);
    worker.onerror = (event) => reject(new Error(event.message || 'the melt\'s worker did not start'));
  });
  return new Melter(worker, canvas);
}

class Melter {
  constructor(worker, canvas) {
    this.worker = worker;
    this.canvas = canvas;
    this.picture = null;  // {width, height, pixels} shown when no run has drawn
    this.run = null;
    this.serial = 0;
    this.answers = new Map();
    this.runs = 0;
    worker.onmessage = ({data}) => this.receive(data);
  }

  receive(data) {
    if (data.answer) {
      const resolve = this.answers.get(data.answer.serial);
      this.answers.delete(data.answer.serial);
      resolve?.(data.answer);
    } else if (data.frame) {
      this.frame(data.frame);
    }
  }

  call(name, args, transfer = []) {
    const serial = ++this.serial;
    return new Promise((resolve) => {
      this.answers.set(serial, resolve);
      this.worker.postMessage({call: name, serial, args}, transfer);
    });
  }

  // Why a width x height picture cannot be melted, or null.
  async refusal(width, height) {
    return (await this.call('refusal', {width, height})).reason;
  }

  // Makes `picture` the one to melt and shows it. False, with the canvas
  // and the picture left as they were, when there is no memory for it.
  async show(picture) {
    this.stop();
    const {shown} = await this.call('show', picture);
    if (!shown) return false;
    this.picture = picture;
    this.draw(picture.pixels);
    return true;
  }

  // The made-up desktop of vitrascope-sample, width x height.
  async showSampleDesktop(width, height) {
    this.stop();
    const {shown, pixels} = await this.call('showSampleDesktop', {width, height});
    if (!shown) return false;
    this.picture = {width, height, pixels: new Uint8ClampedArray(pixels.buffer)};
    this.draw(this.picture.pixels);
    return true;
  }

  draw(pixels) {
    const {width, height} = this.picture;
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    const data = new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, width * height * 4),
        width, height);
    this.canvas.getContext('2d').putImageData(data, 0, 0);
  }

  // Melts the picture from its start with `settings`; after `frames` frames
  // (null: no end) `onEnd` is called with 'done'. `onFrame(n)` follows each
  // frame drawn. False when there is no memory for the melt.
  async start(settings, frames, onFrame, onEnd) {
    this.stop();
    if (this.picture === null) return false;
    const id = ++this.runs;
    const run = {id, frames, onFrame, onEnd, done: 0};
    this.run = run;
    const {started} = await this.call('start', {id, settings, frames});
    if (this.run !== run) return started;
    if (!started) {
      this.run = null;
      return false;
    }
    if (frames === 0) {
      this.draw(this.picture.pixels);
      this.finish('done');
    }
    return true;
  }

  frame({id, done, buffer}) {
    const run = this.run;
    if (run === null || run.id !== id) return;
    this.draw(new Uint8ClampedArray(buffer));
    run.done = done;
    run.onFrame(done);
    if (run.frames !== null && done >= run.frames) {
      this.finish('done');
      return;
    }
    this.worker.postMessage({drawn: {id, buffer}}, [buffer]);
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
    this.worker.postMessage({call: 'stop', serial: 0, args: {}});
    run.onEnd(reason, run.done);
  }
}

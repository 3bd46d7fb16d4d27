// Steps per second of the web build in headless Chromium against the native
// vitrascope-render, on the same picture (the made-up desktop) with the same
// settings, as ratios measured in one run. Both sides time whole frames
// (steps, then the present into the screen's bytes) after the first: the
// native side as the difference of a run of F frames and a run of 1 (which
// takes out reading and writing the files), the web side by the page's
// clock around frames 2 ... F of the module's own calls. The ratio is the
// median of those of runs taken in pairs, one of each, back to back.
//
//   node bench/web_figures.mjs   (bench/web_figures.sh sets it up)
//
// The full-HD picture's 6 MB do not stay in the caches, and the steps' reads
// then wait for memory: the native steps prefetch their rows, which
// WebAssembly cannot, so the ratio there follows how busy the machine's
// memory is. The small picture's row shows the steps' own speed.
//
// VITRASCOPE_BUILD and VITRASCOPE_WEB_DIR as for web/tests; VITRASCOPE_WEB_BENCH_REPETITIONS
// (5) and VITRASCOPE_WEB_BENCH_MELTS (instead of the table below:
// "WxH:EFFECT:CYCLES:FULL:FRAMES ...").

import {execFileSync} from 'node:child_process';
import {join} from 'node:path';

import {openPage, openSession, renderTool, runTool, sampleTool} from '../web/tests/harness.js';

const repetitions = Number(process.env.VITRASCOPE_WEB_BENCH_REPETITIONS || 5);

// The saver's default frame, and frames long enough for the steps alone to count.
const defaultMelts = [
  {size: '1920x1080', effect: 0, cycles: 5000, full: false, frames: 400},
  {size: '1920x1080', effect: 0, cycles: 1000000, full: false, frames: 30},
  {size: '1920x1080', effect: 7, cycles: 1000000, full: true, frames: 30},
  {size: '320x200', effect: 0, cycles: 1000000, full: false, frames: 30},
];
const melts = process.env.VITRASCOPE_WEB_BENCH_MELTS
  ? process.env.VITRASCOPE_WEB_BENCH_MELTS.trim().split(/\s+/).map((text) => {
    const [size, ...numbers] = text.split(':');
    const [effect, cycles, full, frames] = numbers.map(Number);
    return {size, effect, cycles, full: full === 1, frames};
  })
  : defaultMelts;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function nativeSeconds(session, melt, frames) {
  const args = ['--effect', String(melt.effect), '--cycles', String(melt.cycles), ...(melt.full ? ['--full'] : []),
    '--frames', String(frames), join(session.fixtures, `${melt.size}.ppm`), join(session.fixtures, 'out.ppm')];
  const start = process.hrtime.bigint();
  runTool(renderTool, args);
  return Number(process.hrtime.bigint() - start) / 1e9;
}

// Seconds of frames 2 ... F in the page, through the module's calls.
function webSeconds(page, melt) {
  return page.evaluate(async ({size, effect, cycles, full, frames}) => {
    const {default: create} = await import('/vitrascope.js');
    const module = window.benchModule ??= await create();
    const bitmap = await createImageBitmap(await (await fetch(`/fixtures/${size}.png`)).blob(),
        {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const bytes = module._vs_screen(bitmap.width, bitmap.height);
    module.HEAPU8.set(pixels, bytes);
    module._vs_begin(effect, cycles, full ? 1 : 0);
    const frame = () => {
      for (let left = cycles; left > 0; left -= 65536) module._vs_steps(Math.min(left, 65536));
      module._vs_present();
    };
    frame();
    const start = performance.now();
    for (let i = 1; i < frames; i++) frame();
    return (performance.now() - start) / 1000;
  }, melt);
}

const session = await openSession();
try {
  for (const size of new Set(melts.map((melt) => melt.size))) {
    for (const type of ['png', 'ppm']) runTool(sampleTool, ['--size', size, join(session.fixtures, `${size}.${type}`)]);
  }
  const page = await openPage(session);
  const chromium = execFileSync(session.browser.process().spawnfile, ['--version']).toString().trim();
  console.log(`web figures: the made-up desktop; ${chromium}; medians of ${repetitions}`);
  console.log('| picture | melt | native steps/s | web steps/s | web / native |');
  console.log('|---|---|---|---|---|');
  const ratios = [];
  for (const melt of melts) {
    await webSeconds(page, {...melt, frames: Math.max(2, melt.frames / 4)});  // the compiler's warm-up
    const native = [];
    const web = [];
    const pairs = [];
    const steps = (melt.frames - 1) * melt.cycles;
    for (let i = 0; i < repetitions; i++) {
      native.push(steps / (nativeSeconds(session, melt, melt.frames) - nativeSeconds(session, melt, 1)));
      web.push(steps / await webSeconds(page, melt));
      pairs.push(web.at(-1) / native.at(-1));
    }
    // Each ratio from a native and a web run back to back, which share
    // whatever load the machine has then.
    const ratio = median(pairs);
    ratios.push(ratio);
    const millions = (rate) => `${(median(rate) / 1e6).toFixed(1)} M`;
    const name = `effect ${melt.effect}${melt.full ? ', full' : ''}, ${melt.cycles} steps a frame`;
    console.log(`| ${melt.size} | ${name} | ${millions(native)} | ${millions(web)} | ${ratio.toFixed(2)} |`);
  }
  console.log(`lowest ratio: ${Math.min(...ratios).toFixed(2)} (goal: at least 0.70)`);
} finally {
  await session.close();
}

// The page's speed as a visitor gets it, against the native
// vitrascope-render in the same run, on the same picture (the made-up
// desktop) with the same settings: frames per second, and how long the
// page takes to react to input while it melts.
//
// - native: frames per second of vitrascope-render, from a run of F frames
//   less a run of 1 (which takes out reading and writing the files);
// - page: frames the page's own loop shows per second over a fixed time,
//   counted in the page as each frame is drawn into its canvas, in a run
//   of a link with frames= (as a visitor opens it): over the first seconds
//   after its first frame, and over as many once it has run a while (the
//   first seconds of a large picture have run slower here, at a rate that
//   followed the machine's load);
// - move: from a mouse move's time stamp to the page's handler, for moves
//   under the threshold during the run (the median);
// - Escape: from the key's time stamp to the run's end on the page.
// The ratio is the median of those of runs taken in pairs, one of each,
// back to back, which share whatever load the machine has then.
//
//   node bench/web_figures.mjs   (bench/web_figures.sh sets it up)
//
// VITRASCOPE_BUILD and VITRASCOPE_WEB_DIR as for web/tests;
// VITRASCOPE_WEB_BENCH_REPETITIONS (3), VITRASCOPE_WEB_BENCH_SECONDS (4),
// VITRASCOPE_WEB_BENCH_SETTLE (the while, 6 seconds) and
// VITRASCOPE_WEB_BENCH_MELTS (instead of the table below:
// "WxH:EFFECT:CYCLES:FULL:FRAMES ...", FRAMES those of the native run).

import {execFileSync} from 'node:child_process';
import {join} from 'node:path';

import {openPage, openSession, renderTool, runTool, sampleTool} from '../web/tests/harness.js';

const repetitions = Number(process.env.VITRASCOPE_WEB_BENCH_REPETITIONS || 3);
const seconds = Number(process.env.VITRASCOPE_WEB_BENCH_SECONDS || 4);
const settle = Number(process.env.VITRASCOPE_WEB_BENCH_SETTLE || 6);

// Frames long enough for the steps to count, and the saver's default frame.
// The goal holds for a large picture's long frames (1920x1080, 10^6 steps
// a frame), where the steps are the cost; the other rows stand beside them.
const defaultMelts = [
  {size: '1920x1080', effect: 0, cycles: 1000000, full: false, frames: 200},
  {size: '1920x1080', effect: 7, cycles: 1000000, full: true, frames: 150},
  {size: '1920x1080', effect: 0, cycles: 5000, full: false, frames: 400},
  {size: '320x200', effect: 0, cycles: 1000000, full: false, frames: 200},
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

function nativeFps(session, melt) {
  return (melt.frames - 1) / (nativeSeconds(session, melt, melt.frames) - nativeSeconds(session, melt, 1));
}

// The page at the melt's link, melting; its frames counted as they are drawn.
async function openMelt(session, melt) {
  const query = `?picture=/fixtures/${melt.size}.png&effect=${melt.effect}&cycles=${melt.cycles}` +
      `&full=${melt.full ? 1 : 0}&threshold=1000&frames=1000000000`;
  const page = await openPage(session, query, () => {
    window.benchFrames = [];
    document.addEventListener('DOMContentLoaded', () => {
      const progress = document.getElementById('progress');
      new MutationObserver(() => window.benchFrames.push(performance.now()))
          .observe(progress, {childList: true, characterData: true, subtree: true});
    });
  });
  await page.waitForFunction(() => window.benchFrames.length >= 2, {timeout: 120000});
  return page;
}

// Frames shown per second over `seconds`: right after the first frame, and
// from `settle` seconds after it.
async function pageFps(page) {
  await new Promise((done) => setTimeout(done, (settle + seconds) * 1000));
  return page.evaluate((seconds, settle) => {
    const times = window.benchFrames;
    const rate = (from) => {
      const inside = times.filter((time) => time >= from && time <= from + seconds * 1000);
      return (inside.length - 1) / ((inside.at(-1) - inside[0]) / 1000);
    };
    return {first: rate(times[1]), later: rate(times[1] + settle * 1000)};
  }, seconds, settle);
}

// Milliseconds from each of a few small moves to the page's handler of them.
async function moveLatency(page) {
  await page.evaluate(() => {
    window.benchMoves = [];
    document.addEventListener('mousemove', (event) => window.benchMoves.push(performance.now() - event.timeStamp));
  });
  for (let i = 0; i < 10; i++) {
    await page.mouse.move(400 + (i % 2) * 5, 300);
    await new Promise((done) => setTimeout(done, 50));
  }
  return median(await page.evaluate(() => window.benchMoves));
}

// Milliseconds from Escape to the run's end on the page.
async function escapeLatency(page) {
  await page.evaluate(() => {
    window.benchStop = new Promise((resolve) => {
      document.addEventListener('keydown', (event) => {
        const pressed = event.timeStamp;
        new MutationObserver(() => {
          if (document.body.dataset.run === 'stopped') resolve(performance.now() - pressed);
        }).observe(document.body, {attributes: true, attributeFilter: ['data-run']});
      }, {capture: true, once: true});
    });
  });
  await page.keyboard.press('Escape');
  return page.evaluate(() => window.benchStop);
}

const session = await openSession(['--window-size=1920,1080']);
try {
  for (const size of new Set(melts.map((melt) => melt.size))) {
    for (const type of ['png', 'ppm']) runTool(sampleTool, ['--size', size, join(session.fixtures, `${size}.${type}`)]);
  }
  const chromium = execFileSync(session.browser.process().spawnfile, ['--version']).toString().trim();
  console.log(`web figures: the page as a visitor gets it; the made-up desktop; ${chromium}; ` +
      `medians of ${repetitions}; the page's first ${seconds} s, and ${seconds} s from ${settle} s on`);
  console.log('| picture | melt | native frames/s | page frames/s, first | page / native, first | ' +
      'page frames/s, later | page / native, later | move (ms) | Escape (ms) |');
  console.log('|---|---|---|---|---|---|---|---|---|');
  const ratios = [];
  const latencies = [];
  const goalCase = (melt) => melt.size === '1920x1080' && melt.cycles === 1000000;
  for (const melt of melts) {
    const native = [];
    const shown = [];
    const pairs = [];
    const early = [];
    const earlyPairs = [];
    const moves = [];
    const escapes = [];
    for (let i = 0; i < repetitions; i++) {
      native.push(nativeFps(session, melt));
      const page = await openMelt(session, melt);
      await page.setViewport({width: 1920, height: 1080, deviceScaleFactor: 1});
      const rates = await pageFps(page);
      shown.push(rates.later);
      early.push(rates.first);
      moves.push(await moveLatency(page));
      escapes.push(await escapeLatency(page));
      await page.close();
      pairs.push(shown.at(-1) / native.at(-1));
      earlyPairs.push(early.at(-1) / native.at(-1));
    }
    const ratio = median(pairs);
    if (goalCase(melt)) ratios.push(ratio);
    latencies.push(median(moves), median(escapes));
    const name = `effect ${melt.effect}${melt.full ? ', full' : ''}, ${melt.cycles} steps a frame`;
    console.log(`| ${melt.size} | ${name} | ${median(native).toFixed(1)} | ${median(early).toFixed(1)} | ` +
        `${median(earlyPairs).toFixed(2)} | ${median(shown).toFixed(1)} | ${ratio.toFixed(2)} | ` +
        `${median(moves).toFixed(1)} | ${median(escapes).toFixed(1)} |`);
  }
  const lowest = ratios.length > 0 ? Math.min(...ratios).toFixed(2) : 'none measured';
  console.log(`lowest ratio, later, at 1920x1080 and 10^6 steps a frame: ${lowest} (goal: at least 0.80); ` +
      `longest latency: ${Math.max(...latencies).toFixed(1)} ms (goal: under 50)`);
} finally {
  await session.close();
}

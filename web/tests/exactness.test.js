// The canvas after N frames equals vitrascope-render's picture of the same
// melt, to the byte: every effect, both brushes, a picture with an odd
// width (its 24-bit rows are padded, the canvas's are not), pictures of a
// few pixels (nearly every step at an edge), a picture that carries colour
// chunks, and the made-up desktop the page draws itself.

import assert from 'node:assert/strict';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, it} from 'node:test';

import {canvasPicture, firstDifference, message, openPage, openSession, readPpm, renderTool, runTool,
  sampleTool, waitForTitle} from './harness.js';
import {colourChunks, encodePng, withChunks} from './png.js';

let session;

function reference(picture, {effect, cycles, full, frames}) {
  const output = join(session.fixtures, `reference-${effect}-${cycles}-${full}-${frames}.ppm`);
  runTool(renderTool, ['--effect', String(effect), '--cycles', String(cycles), ...(full ? ['--full'] : []),
    '--frames', String(frames), join(session.fixtures, picture), output]);
  return readPpm(output);
}

async function meltInPage(query) {
  const page = await openPage(session, query);
  await waitForTitle(page, 'done');
  const picture = await canvasPicture(page);
  assert.deepEqual(page.errors, []);
  await page.close();
  return picture;
}

before(async () => {
  session = await openSession();
  runTool(sampleTool, ['--size', '97x61', join(session.fixtures, 'odd.png')]);
  runTool(sampleTool, ['--size', '128x72', join(session.fixtures, 'even.png')]);
  const plain = readFileSync(join(session.fixtures, 'even.png'));
  writeFileSync(join(session.fixtures, 'coloured.png'), withChunks(plain, colourChunks()));
  // Transparency of every degree, 0 among them: the melt takes the colours
  // as stored, whatever the alpha.
  writeFileSync(join(session.fixtures, 'alpha.png'),
      encodePng(45, 31, 4, 8, (x, y) => [x * 5, y * 8, (x * y) & 255, (x * 37 + y * 11) & 255]));
  writeFileSync(join(session.fixtures, 'grey.png'), encodePng(33, 20, 2, 8, (x, y) => [x * 7, (x + y) * 9]));
  // Wider than the largest texture WebGL takes here, and not opaque.
  writeFileSync(join(session.fixtures, 'wide.png'),
      encodePng(9000, 60, 4, 8, (x, y) => [x & 255, (x >> 8) * 7 + y, (x * y) & 255, (x + y * 3) & 255]));
  // Pictures where most steps fall at an edge, or wholly outside.
  for (const [width, height] of [[1, 1], [2, 2], [2, 7], [7, 2], [3, 3]]) {
    writeFileSync(join(session.fixtures, `tiny-${width}x${height}.png`),
        encodePng(width, height, 3, 8, (x, y) => [x * 90 + 20, y * 40 + 30, (x + y) * 60]));
  }
  writeFileSync(join(session.fixtures, 'deep.png'),
      encodePng(30, 20, 3, 16, (x, y) => [x * 2100 + 77, y * 3200 + 255, 65535 - x * y * 90]));
});
after(() => session?.close());

describe('the melt of a picture equals vitrascope-render\'s', () => {
  // Cycles high enough for every effect to reach most of the picture in the
  // frames run, a frame longer than one block of the page's loop, and none.
  const cases = [
    {picture: 'odd.png', effect: 0, cycles: 300, full: false, frames: 40},
    {picture: 'odd.png', effect: 1, cycles: 300, full: true, frames: 40},
    {picture: 'odd.png', effect: 2, cycles: 300, full: false, frames: 30},
    {picture: 'odd.png', effect: 3, cycles: 300, full: true, frames: 30},
    {picture: 'odd.png', effect: 4, cycles: 300, full: false, frames: 30},
    {picture: 'odd.png', effect: 5, cycles: 300, full: true, frames: 30},
    {picture: 'odd.png', effect: 6, cycles: 300, full: false, frames: 30},
    {picture: 'odd.png', effect: 7, cycles: 300, full: true, frames: 30},
    {picture: 'even.png', effect: 3, cycles: 150000, full: false, frames: 3},
    {picture: 'even.png', effect: 7, cycles: 0, full: true, frames: 5},
    {picture: 'coloured.png', effect: 0, cycles: 500, full: true, frames: 20},
    {picture: 'alpha.png', effect: 0, cycles: 0, full: false, frames: 1},
    {picture: 'alpha.png', effect: 4, cycles: 200, full: false, frames: 20},
    {picture: 'grey.png', effect: 1, cycles: 100, full: true, frames: 10},
    {picture: 'deep.png', effect: 0, cycles: 0, full: false, frames: 1},
    {picture: 'wide.png', effect: 0, cycles: 0, full: false, frames: 1},
    {picture: 'wide.png', effect: 5, cycles: 20000, full: true, frames: 3},
    {picture: 'tiny-1x1.png', effect: 0, cycles: 40, full: true, frames: 5},
    {picture: 'tiny-2x2.png', effect: 4, cycles: 40, full: false, frames: 5},
    {picture: 'tiny-2x7.png', effect: 5, cycles: 40, full: true, frames: 5},
    {picture: 'tiny-7x2.png', effect: 7, cycles: 40, full: true, frames: 5},
    {picture: 'tiny-3x3.png', effect: 6, cycles: 40, full: false, frames: 5},
  ];
  for (const melt of cases) {
    const {picture, effect, cycles, full, frames} = melt;
    it(`${picture}, effect ${effect}, ${cycles} steps a frame, full=${full}, ${frames} frames`, async () => {
      const canvas = await meltInPage(
          `?picture=/fixtures/${picture}&effect=${effect}&cycles=${cycles}&full=${full ? 1 : 0}&frames=${frames}`);
      assert.equal(firstDifference(canvas, reference(picture, melt)), null);
    });
  }

  it('the colour chunks are there to be ignored: the picture as drawn differs from its samples', async () => {
    // Without the decoding the page uses, the browser converts the colours.
    const page = await openPage(session);
    const changed = await page.evaluate(async () => {
      const load = async (options) => {
        const blob = await (await fetch('/fixtures/coloured.png')).blob();
        const bitmap = await createImageBitmap(blob, options);
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      };
      const raw = await load({colorSpaceConversion: 'none'});
      const converted = await load({});
      let differing = 0;
      for (let i = 0; i < raw.length; i++) differing += raw[i] !== converted[i];
      return differing / raw.length;
    });
    await page.close();
    assert.ok(changed > 0.5, `only ${changed} of the bytes changed`);
  });

  it('the made-up desktop the page draws is vitrascope-sample\'s, melted alike', async () => {
    const canvas = await meltInPage('?effect=5&cycles=2000&frames=10');
    runTool(sampleTool, ['--size', `${canvas.width}x${canvas.height}`, join(session.fixtures, 'sample.png')]);
    assert.equal(firstDifference(canvas, reference('sample.png', {effect: 5, cycles: 2000, full: false, frames: 10})),
        null);
  });
});

describe('without WebGL', () => {
  let bare;
  before(async () => {
    bare = await openSession(['--disable-software-rasterizer']);
    writeFileSync(join(bare.fixtures, 'alpha.png'), readFileSync(join(session.fixtures, 'alpha.png')));
    writeFileSync(join(bare.fixtures, 'even.png'), readFileSync(join(session.fixtures, 'even.png')));
  });
  after(() => bare?.close());

  it('a picture that is not opaque is refused, saying why, rather than melted inexactly', async () => {
    const page = await openPage(bare, '?picture=/fixtures/alpha.png&frames=1&cycles=0');
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    assert.equal(await page.evaluate(() => Boolean(new OffscreenCanvas(1, 1).getContext('webgl2'))), false);
    assert.match(await message(page), /^This picture has pixels that are not opaque, and without WebGL/);
    assert.notEqual(await page.title(), 'done');
    await page.close();
  });

  it('an opaque picture melts exactly all the same', async () => {
    const melt = {picture: 'even.png', effect: 2, cycles: 300, full: false, frames: 10};
    const page = await openPage(bare, '?picture=/fixtures/even.png&effect=2&cycles=300&frames=10');
    await waitForTitle(page, 'done');
    const canvas = await canvasPicture(page);
    await page.close();
    assert.equal(firstDifference(canvas, reference('even.png', melt)), null);
  });
});

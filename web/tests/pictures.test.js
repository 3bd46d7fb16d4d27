// Where the picture comes from: a file chosen or dropped, a same-origin
// address, the screen through the browser's capture (Chromium's fake capture
// stands in for the prompt and the screen), and the clear messages when one
// cannot be had; a refused picture leaves the one shown as it was.

import assert from 'node:assert/strict';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, it} from 'node:test';

import {canvasPicture, firstDifference, message, openPage, openSession, readPpm, renderTool, runTool,
  sampleTool, waitForTitle, writePpm} from './harness.js';
import {chunk, encodeRgb} from './png.js';

let session;
let sample;  // 61 x 33, as a PPM reference of its own pixels

before(async () => {
  session = await openSession(['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
    '--auto-select-desktop-capture-source=Entire screen']);
  const at = (name) => join(session.fixtures, name);
  runTool(sampleTool, ['--size', '61x33', at('small.png')]);
  runTool(sampleTool, ['--size', '61x33', at('small.ppm')]);
  sample = readPpm(at('small.ppm'));
  writeFileSync(at('text.png'), 'not a picture\n');
  writeFileSync(at('truncated.png'), readFileSync(at('small.png')).subarray(0, 120));
  writeFileSync(at('wide.png'), encodeRgb(16385, 1, (x) => [x & 255, 0, 0]));
  // A few bytes that claim 16000 x 16000 pixels: refused from the header.
  const header = Buffer.alloc(13);
  header.writeUInt32BE(16000, 0);
  header.writeUInt32BE(16000, 4);
  header.set([8, 2, 0, 0, 0], 8);
  writeFileSync(at('huge.png'), Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', Buffer.alloc(64)), chunk('IEND', Buffer.alloc(0))]));
});
after(() => session?.close());

const shown = (page) => page.evaluate(() => document.getElementById('melt').width + 'x' +
    document.getElementById('melt').height);

// The made-up desktop's size on this page (the screen's).
const desktopSize = (page) => page.evaluate(() => `${screen.width * devicePixelRatio}x${screen.height * devicePixelRatio}`);

describe('a picture', () => {
  const refusals = [
    {picture: '/fixtures/text.png', says: /^This picture cannot be read: it is not a PNG, JPEG, GIF, WebP or BMP picture\.$/},
    {picture: '/fixtures/truncated.png', says: /^This picture cannot be read/},
    {picture: '/fixtures/missing.png', says: /^The picture .*missing\.png cannot be fetched \(HTTP 404\)\.$/},
    {picture: '/fixtures/wide.png', says: /^This picture \(16385 × 1\) cannot be melted: picture too large \(limit: 16384 pixels a side, 67108864 pixels in all\)\.$/},
    {picture: 'http://example.invalid/desktop.png', says: /^The picture from http:\/\/example\.invalid is not of this page's site: only pictures from http:\/\/127\.0\.0\.1:\d+ are read\.$/},
  ];
  for (const {picture, says} of refusals) {
    it(`refused with a message, the made-up desktop left whole: ${picture}`, async () => {
      const page = await openPage(session, `?picture=${encodeURIComponent(picture)}&frames=3`);
      await page.waitForFunction(() => document.body.dataset.ready === '1');
      assert.match(await message(page), says);
      assert.equal(await shown(page), await desktopSize(page));
      assert.notEqual(await page.title(), 'done');  // nothing melts what was not asked for
      await page.close();
    });
  }

  it('too large by its header is refused without being decoded', async () => {
    const page = await openPage(session, '?picture=/fixtures/huge.png', () => {
      const decode = window.createImageBitmap;
      window.createImageBitmap = (...args) => {
        document.documentElement.dataset.decoded = '1';
        return decode(...args);
      };
    });
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    assert.match(await message(page), /^This picture \(16000 × 16000\) cannot be melted: picture too large/);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.decoded), undefined);
    await page.close();
  });

  it('redirected to another site is not fetched there', async () => {
    const elsewhere = `${session.otherOrigin}/fixtures/small.png`;
    const page = await openPage(session, `?picture=${encodeURIComponent(`/redirect?to=${elsewhere}`)}`);
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    assert.match(await message(page), /^The picture .*redirect.* cannot be fetched from this page's site\.$/);
    assert.equal(await shown(page), await desktopSize(page));
    assert.deepEqual(session.requests.filter(({host}) => host.startsWith('localhost')), []);
    await page.close();
  });

  // Text of the address comes back only cut short and plain: a link cannot
  // write a message of its own into the page.
  const spoofs = [
    'http://example.invalid/ Your browser is out of date. Call 0800 000 000 now to have it mended',
    'http:// Your browser is out of date. Call 0800 000 000 now to have it mended',
    `/${'Your browser is out of date. '.repeat(20)}`,
  ];
  for (const picture of spoofs) {
    it(`named in the address is echoed short and plain: ${picture.slice(0, 40)}…`, async () => {
      const page = await openPage(session, `?picture=${encodeURIComponent(picture)}`);
      await page.waitForFunction(() => document.body.dataset.ready === '1');
      const text = await message(page);
      assert.ok(text.length > 0 && text.length < 160, text);
      assert.doesNotMatch(text, /out of date/, text);
      await page.close();
    });
  }

  it('chosen as a file is shown as it is, and a bad one then leaves it shown', async () => {
    const page = await openPage(session);
    const input = await page.$('#file');
    await input.uploadFile(join(session.fixtures, 'small.png'));
    await page.waitForFunction(() => document.getElementById('melt').width === 61);
    assert.equal(firstDifference(await canvasPicture(page), sample), null);
    assert.equal(await message(page), '');
    await input.uploadFile(join(session.fixtures, 'text.png'));
    await page.waitForFunction(() => !document.getElementById('message').hidden);
    assert.match(await message(page), /cannot be read/);
    assert.equal(firstDifference(await canvasPicture(page), sample), null);
    await page.close();
  });

  it('dropped on the page is shown as it is', async () => {
    const page = await openPage(session);
    await page.evaluate(async () => {
      const blob = await (await fetch('/fixtures/small.png')).blob();
      const transfer = new DataTransfer();
      transfer.items.add(new File([blob], 'small.png', {type: 'image/png'}));
      document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    });
    await page.waitForFunction(() => document.getElementById('melt').width === 61);
    assert.equal(firstDifference(await canvasPicture(page), sample), null);
    await page.close();
  });
});

describe('the screen', () => {
  it('captured through the prompt is shown, and Start melts it as vitrascope-render does', async () => {
    const page = await openPage(session, '?effect=6&cycles=3000&full=1&frames=6');
    await waitForTitle(page, 'done');
    const before = await shown(page);
    await page.click('#capture');
    await page.waitForFunction((size) => document.getElementById('melt').width + 'x' +
        document.getElementById('melt').height !== size, {}, before);
    assert.equal(await message(page), '');
    const captured = await canvasPicture(page);
    const colours = new Set();
    for (let i = 0; i < captured.rgba.length; i += 4) colours.add(captured.rgba.readUInt32BE(i));
    assert.ok(colours.size > 1, 'the captured screen has one colour only');
    const input = join(session.fixtures, 'captured.ppm');
    writePpm(input, captured);
    // A link's frames went with its picture: the address now shows this one, unmelted.
    const search = new URLSearchParams(await page.evaluate(() => location.search));
    assert.deepEqual([search.get('picture'), search.get('frames')], [null, null]);
    await page.click('#start');
    await page.waitForFunction(() => /^Frame ([3-9]|\d\d)/.test(document.getElementById('progress').textContent));
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.body.dataset.run === 'stopped');
    const frames = (await page.$eval('#status', (status) => status.textContent)).match(/^Stopped after (\d+) frames\.$/)[1];
    const output = join(session.fixtures, 'captured-melted.ppm');
    runTool(renderTool, ['--effect', '6', '--cycles', '3000', '--full', '--frames', frames, input, output]);
    assert.equal(firstDifference(await canvasPicture(page), readPpm(output)), null);
    await page.close();
  });

  it('is offered only where the browser can capture it', async () => {
    const hidden = async (before) => {
      const page = await openPage(session, '', before);
      const answer = await page.$eval('#capture', (button) => button.hidden && getComputedStyle(button).display === 'none');
      await page.close();
      return answer;
    };
    assert.equal(await hidden(null), false);
    assert.equal(await hidden(() => { delete MediaDevices.prototype.getDisplayMedia; }), true);
  });

  const refusals = [
    {why: 'the prompt answered no',
      before: () => {
        MediaDevices.prototype.getDisplayMedia = () => Promise.reject(new DOMException('denied', 'NotAllowedError'));
      },
      says: /^The screen capture was refused \(NotAllowedError\)\.$/},
  ];
  for (const {why, before, says} of refusals) {
    it(`refused with a message, the picture left shown: ${why}`, async () => {
      const page = await openPage(session, '?picture=/fixtures/small.png', before);
      await page.waitForFunction(() => document.getElementById('melt').width === 61);
      await page.click('#capture');
      await page.waitForFunction(() => !document.getElementById('message').hidden);
      assert.match(await message(page), says);
      assert.equal(firstDifference(await canvasPicture(page), sample), null);
      await page.close();
    });
  }
});

describe('a picture there is no memory for', () => {
  // The module's memory held to 128 MB: a picture of 128 MB cannot be had.
  let small;
  before(async () => {
    small = await openSession(['--js-flags=--wasm-max-mem-pages=2048']);
    const at = (name) => join(small.fixtures, name);
    runTool(sampleTool, ['--size', '61x33', at('small.png')]);
    runTool(sampleTool, ['--size', '40x30', at('other.png')]);
    writeFileSync(at('large.png'), encodeRgb(16384, 2048, (x, y) => [x & 255, y & 255, 9]));
  });
  after(() => small?.close());

  it('leaves the page working with the picture it had', async () => {
    const page = await openPage(small, '?picture=/fixtures/small.png&effect=1&cycles=400');
    await page.waitForFunction(() => document.getElementById('melt').width === 61);
    const input = await page.$('#file');
    await input.uploadFile(join(small.fixtures, 'large.png'));
    await page.waitForFunction(() => !document.getElementById('message').hidden, {timeout: 120000});
    assert.equal(await message(page), 'This picture (16384 × 2048) is too large: there is no memory for it.');
    assert.equal(firstDifference(await canvasPicture(page), sample), null);
    // It still melts, as vitrascope-render does.
    await page.click('#start');
    await page.waitForFunction(() => /^Frame ([3-9]|\d\d)/.test(document.getElementById('progress').textContent));
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.body.dataset.run === 'stopped');
    const frames = (await page.$eval('#status', (status) => status.textContent)).match(/(\d+) frames/)[1];
    const output = join(small.fixtures, 'melted.ppm');
    runTool(renderTool, ['--effect', '1', '--cycles', '400', '--frames', frames, join(small.fixtures, 'small.png'), output]);
    assert.equal(firstDifference(await canvasPicture(page), readPpm(output)), null);
    // And the next picture is taken.
    await input.uploadFile(join(small.fixtures, 'other.png'));
    await page.waitForFunction(() => document.getElementById('melt').width === 40);
    assert.equal(await message(page), '');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

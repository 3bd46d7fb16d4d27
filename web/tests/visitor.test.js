// What a visitor does besides melting: downloads the melted picture (the
// canvas's very bytes), copies the page's link, stops a run in the page,
// ends one with a swipe on a phone, reads what each effect does, sees the
// page in the scheme they prefer, and opens it as a file by mistake.

import assert from 'node:assert/strict';
import {existsSync, mkdtempSync, readdirSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, it} from 'node:test';

import {message, openPage, openSession, readPpm, renderTool, runTool, sampleTool, webDir} from './harness.js';

let session;
before(async () => {
  session = await openSession();
  runTool(sampleTool, ['--size', '97x61', join(session.fixtures, 'odd.png')]);
});
after(() => session?.close());

const run = (page) => page.evaluate(() => document.body.dataset.run);

describe('a visitor', () => {
  it('downloads the melted picture as the PNG vitrascope-render makes of it', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'vitrascope-download-'));
    try {
      const page = await openPage(session, '?picture=/fixtures/odd.png&effect=3&cycles=500&full=1&frames=12');
      const cdp = await page.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
      await page.waitForFunction(() => document.title === 'done');
      await page.click('#download');
      const file = join(folder, 'vitrascope-effect-3-frame-12.png');
      for (let i = 0; i < 300 && !existsSync(file); i++) await new Promise((done) => setTimeout(done, 100));
      assert.deepEqual(readdirSync(folder), ['vitrascope-effect-3-frame-12.png']);
      // The tool reads the download back (0 frames: as it is) and melts the original.
      runTool(renderTool, ['--frames', '0', file, join(folder, 'downloaded.ppm')]);
      runTool(renderTool, ['--effect', '3', '--cycles', '500', '--full', '--frames', '12',
        join(session.fixtures, 'odd.png'), join(folder, 'melted.ppm')]);
      const downloaded = readPpm(join(folder, 'downloaded.ppm'));
      const melted = readPpm(join(folder, 'melted.ppm'));
      assert.deepEqual([downloaded.width, downloaded.height], [97, 61]);
      assert.ok(downloaded.rgb.equals(melted.rgb), 'the download differs from the tool\'s picture');
      await page.close();
    } finally {
      rmSync(folder, {recursive: true, force: true});
    }
  });

  it('copies a link with the settings and the picture shown', async () => {
    await session.browser.defaultBrowserContext().overridePermissions(session.origin,
        ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const page = await openPage(session, '?picture=/fixtures/odd.png');
    await page.select('#effect', '6');
    await page.click('#copy-link');
    await page.waitForFunction(() => /^Link copied/.test(document.getElementById('status').textContent));
    const link = new URL(await page.evaluate(() => navigator.clipboard.readText()));
    assert.equal(link.origin, session.origin);
    assert.deepEqual(Object.fromEntries(link.searchParams),
        {picture: '/fixtures/odd.png', effect: '6', cycles: '5000', full: '0', threshold: '20'});
    await page.close();
  });

  it('stops a run in the page with Stop, the last whole frame kept', async () => {
    const page = await openPage(session, '?cycles=300&frames=1000000');
    await page.waitForFunction(() => /^Frame ([3-9]|\d\d)/.test(document.getElementById('progress').textContent));
    assert.equal(await page.$eval('#stop', (button) => button.disabled), false);
    await page.click('#stop');
    assert.equal(await run(page), 'stopped');
    const {status, progress, disabled} = await page.evaluate(() => ({
      status: document.getElementById('status').textContent,
      progress: document.getElementById('progress').textContent,
      disabled: document.getElementById('stop').disabled,
    }));
    assert.equal(status, `Stopped after ${progress.match(/\d+/)[0]} frames.`);
    assert.equal(disabled, true);
    await page.close();
  });

  it('ends a full-screen run with a swipe of more than the threshold, not a smaller one', async () => {
    const page = await openPage(session, '?cycles=200&threshold=20');
    // Touch comes with a reload of the page.
    await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    await page.tap('#start');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage' &&
        /^Frame ([3-9]|\d\d)/.test(document.getElementById('progress').textContent));
    await page.touchscreen.touchStart(200, 300);
    await page.touchscreen.touchMove(215, 310);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
    assert.equal(await run(page), 'running');
    await page.touchscreen.touchMove(240, 310);
    await page.waitForFunction(() => document.body.dataset.run === 'stopped', {timeout: 5000});
    await page.touchscreen.touchEnd();
    await page.close();
  });

  it('reads a line on what the chosen effect does, tied to the list', async () => {
    const page = await openPage(session);
    const lines = [];
    for (let effect = 0; effect < 8; effect++) {
      await page.select('#effect', String(effect));
      lines.push(await page.$eval('#effect-about', (line) => line.textContent));
    }
    assert.equal(new Set(lines).size, 8);
    assert.ok(lines.every((line) => /^[A-Z].{10,80}\.$/.test(line)), lines.join(' | '));
    assert.equal(await page.$eval('#effect', (select) => select.getAttribute('aria-describedby')), 'effect-about');
    assert.deepEqual([page.errors, page.consoleErrors], [[], []]);
    await page.close();
  });

  it('sees the page, its controls too, in the scheme they prefer', async () => {
    const page = await openPage(session);
    const look = () => page.evaluate(() => ({
      scheme: getComputedStyle(document.documentElement).colorScheme,
      page: getComputedStyle(document.body).backgroundColor,
      field: getComputedStyle(document.getElementById('cycles')).backgroundColor,
    }));
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
    const dark = await look();
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'light'}]);
    const light = await look();
    assert.deepEqual([dark.scheme, light.scheme], ['dark', 'light']);
    assert.notEqual(dark.page, light.page);
    assert.notEqual(dark.field, light.field);
    await page.close();
  });

  it('opening the page as a file is told to serve it', async () => {
    const page = await session.browser.newPage();
    await page.goto(`file://${join(webDir, 'index.html')}`);
    assert.match(await message(page), /must be served.*scripts\/web\.sh --serve/);
    await page.close();
  });
});

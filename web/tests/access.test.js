// The page without a mouse and with a screen reader: every control in
// reach of the keyboard, focus kept after a run, a name for the picture,
// and a status that announces a run's start and end, not its frames.

import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {openPage, openSession} from './harness.js';

let session;
before(async () => {
  session = await openSession();
});
after(() => session?.close());

describe('the page', () => {
  it('reaches every control with Tab, "Melt a picture…" among them', async () => {
    const page = await openPage(session);
    const reached = new Set();
    for (let i = 0; i < 20; i++) {
      await page.keyboard.press('Tab');
      reached.add(await page.evaluate(() => document.activeElement.id));
    }
    for (const id of ['effect', 'threshold', 'cycles', 'full', 'start', 'file', 'download', 'copy-link']) {
      assert.ok(reached.has(id), `${id} not reached: ${[...reached]}`);
    }
    await page.close();
  });

  it('gives focus back to Start when a run ends on Escape', async () => {
    const page = await openPage(session, '?cycles=200');
    await page.focus('#start');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage' &&
        /^Frame ([3-9]|\d\d)/.test(document.getElementById('progress').textContent));
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.body.dataset.run === 'stopped' && document.fullscreenElement === null);
    // Focus moves on the fullscreenchange event, which comes a frame after
    // full screen is left.
    await page.waitForFunction(() => document.activeElement?.id === 'start', {timeout: 5000})
        .catch(() => {});
    assert.equal(await page.evaluate(() => document.activeElement.id), 'start');
    await page.close();
  });

  it('names the picture for a screen reader', async () => {
    const page = await openPage(session);
    const canvas = await page.$('#melt');
    const node = await page.accessibility.snapshot({root: canvas, interestingOnly: false});
    assert.equal(node.role, 'image');
    assert.match(node.name, /^The picture to melt: the made-up desktop, \d+ × \d+$/);
    await page.close();
  });

  it('announces a run\'s start and end, not each frame', async () => {
    // The link's own run first; then one by hand, listened to.
    const page = await openPage(session, '?cycles=100&frames=60');
    await page.waitForFunction(() => document.title === 'done');
    await page.evaluate(() => {
      window.announced = [];
      const live = document.getElementById('status');
      new MutationObserver(() => window.announced.push(live.textContent))
          .observe(live, {childList: true, characterData: true, subtree: true});
    });
    await page.evaluate(() => { document.title = ''; });
    await page.click('#start');
    await page.waitForFunction(() => document.title === 'done');
    const {announced, live, progressLive} = await page.evaluate(() => ({
      announced: window.announced,
      live: document.getElementById('status').getAttribute('role'),
      progressLive: document.getElementById('progress').closest('[aria-live], [role=status], [role=alert], [role=log]') !== null,
    }));
    assert.equal(live, 'status');
    assert.equal(progressLive, false);
    assert.deepEqual(announced, ['Melting, 100 steps a frame, 60 frames.', 'Done after 60 frames.']);
    assert.equal(await page.$eval('#progress', (element) => element.textContent), 'Frame 60.');
    await page.close();
  });
});

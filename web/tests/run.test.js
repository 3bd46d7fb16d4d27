// Start: full screen, frame after frame, until a mouse move of more than the
// threshold between two consecutive positions (as the saver's window
// procedure has it), or until full screen is left.

import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {message, openPage, openSession} from './harness.js';

let session;
before(async () => {
  session = await openSession();
});
after(() => session?.close());

const state = (page) => page.evaluate(() => ({
  run: document.body.dataset.run,
  fullScreen: document.fullscreenElement?.id ?? null,
  status: document.getElementById('status').textContent,
}));

// Clicks Start and waits for full screen and a few frames.
async function startRun(query) {
  const page = await openPage(session, query);
  await page.click('#start');
  await page.waitForFunction(() => document.fullscreenElement?.id === 'stage' &&
      /^Frame ([3-9]|\d\d)/.test(document.getElementById('progress').textContent));
  return page;
}

// Lets the page take the events and run a few more frames.
const settle = (page) => page.evaluate(() => new Promise((done) => {
  requestAnimationFrame(() => requestAnimationFrame(done));
}));

describe('a full-screen run', () => {
  // Moves from (400, 300), each relative to the last; the run ends exactly
  // at the move marked true.
  const cases = [
    {threshold: 20, moves: [[20, 0, false], [0, 20, false], [-20, -20, false], [20, 20, false]]},
    {threshold: 20, moves: [[21, 0, true]]},
    {threshold: 20, moves: [[5, 5, false], [0, -21, true]]},
    {threshold: 20, moves: [[-20, 19, false], [-21, 21, true]]},
    {threshold: 0, moves: [[1, 0, true]]},
    {threshold: 300, moves: [[300, -300, false], [-301, 0, true]]},
  ];
  for (const {threshold, moves} of cases) {
    it(`threshold ${threshold}: moves ${moves.map(([dx, dy, ends]) => `(${dx}, ${dy})${ends ? ' ends' : ''}`).join(', ')}`, async () => {
      const page = await startRun(`?cycles=200&threshold=${threshold}`);
      let x = 400;
      let y = 300;
      await page.mouse.move(x, y);  // the first position is taken as it is
      await settle(page);
      assert.equal((await state(page)).run, 'running');
      for (const [dx, dy, ends] of moves) {
        x += dx;
        y += dy;
        await page.mouse.move(x, y);
        await settle(page);
        const now = await state(page);
        if (ends) {
          assert.equal(now.run, 'stopped', `move (${dx}, ${dy})`);
          await page.waitForFunction(() => document.fullscreenElement === null);
          assert.match((await state(page)).status, /^Stopped after \d+ frames\.$/);
        } else {
          assert.deepEqual([now.run, now.fullScreen], ['running', 'stage'], `move (${dx}, ${dy})`);
        }
      }
      await page.close();
    });
  }

  // Where full screen is refused, the melt runs in the page, and the click on
  // Start is the first position.
  const inPage = [
    {moves: [[21, 0, true]]},
    {moves: [[20, 0, false], [0, -20, false], [21, 0, true]]},
  ];
  for (const {moves} of inPage) {
    it(`in the page when full screen is refused: from the click, ${moves.map(([dx, dy, ends]) => `(${dx}, ${dy})${ends ? ' ends' : ''}`).join(', ')}`, async () => {
      const page = await openPage(session, '?cycles=200&threshold=20', () => {
        Element.prototype.requestFullscreen = () => Promise.reject(new DOMException('no', 'NotAllowedError'));
      });
      const start = await page.$eval('#start', (button) => {
        const box = button.getBoundingClientRect();
        return {x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2)};
      });
      await page.mouse.click(start.x, start.y);
      await page.waitForFunction(() => /^Frame ([3-9]|\d\d)/.test(document.getElementById('progress').textContent));
      assert.equal(await message(page), 'Full screen was refused (NotAllowedError); the melt runs in the page.');
      let {x, y} = start;
      for (const [dx, dy, ends] of moves) {
        x += dx;
        y += dy;
        await page.mouse.move(x, y);
        await settle(page);
        assert.equal((await state(page)).run, ends ? 'stopped' : 'running', `move (${dx}, ${dy})`);
      }
      await page.close();
    });
  }

  it('ends on Escape, and when full screen is left', async () => {
    let page = await startRun('?cycles=200');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.body.dataset.run === 'stopped', {timeout: 5000});
    assert.equal((await state(page)).fullScreen, null);
    await page.close();
    page = await startRun('?cycles=200');
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction(() => document.body.dataset.run === 'stopped', {timeout: 5000});
    assert.equal((await state(page)).fullScreen, null);
    await page.close();
  });

  it('stops after frames=N, with the title set to done, when started by hand too', async () => {
    const page = await openPage(session, '?cycles=200&frames=5');
    await page.waitForFunction(() => document.title === 'done');
    await page.evaluate(() => { document.title = 'again'; });
    await page.click('#start');
    await page.waitForFunction(() => document.title === 'done');
    assert.equal((await state(page)).status, 'Done after 5 frames.');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.close();
  });
});
